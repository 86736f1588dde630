/*
 * Tests the readable views that AddRecordViews registers on a TRecordJson. Common-event command
 * lists and event-page move routes dump as arrays of command objects, and those arrays build back
 * to the same bytes. Build passes the path "Event", so every error message starts there. Further
 * cases check command blocks the array form cannot express, and errors that name the offending
 * key.
 */
#include "data/RecordJsonViews.h"

#include <gtest/gtest.h>

#include "data/LD_CmnEvent.h"
#include "data/LD_Event.h"

namespace {

class RecordJsonViews : public ::testing::Test {
protected:
  // The views must be registered before any dump or build, since they change the JSON both ways.
  RecordJsonViews() { AddRecordViews(m_mapping); }

  template <class TRecord>
  TJson Dump(const std::vector<uint8_t>& bytes) {
    TRecord record(1);
    TMemoryStream stream(bytes);
    return m_mapping.DumpRecord(record, stream);
  }
  template <class TRecord>
  std::vector<uint8_t> Build(const TJson& json) {
    TRecord record(1);
    TMemoryStream out;
    // Error messages are prefixed with this path, as the "Event." messages below show.
    m_mapping.BuildRecord(record, json, "Event", out);
    return out.TakeBytes();
  }
  template <class TRecord>
  std::string BuildError(const char* json) {
    try {
      Build<TRecord>(TJson::parse(json));
    } catch (const ERecordJsonError& e) {
      return e.what();
    }
    return "no error";
  }

  TCodePage m_codePage;
  TRecordJson m_mapping{m_codePage};
};

}  // namespace

TEST_F(RecordJsonViews, EventCommandsAreShownAsCommands) {
  TRuxCommonEventItem event(1);
  event.Name = "Door";
  event.Commands.Clear();
  TRuxEventScriptLine& message = event.Commands.Add();
  message.Code = 10110;
  message.Indent = 1;
  message.Text = "\x82\xa0";  // Hiragana a.
  message.Params = {0, -1};
  event.Commands.Add().Text = "\x82";  // Does not decode.
  event.Commands.Add();

  // A command shows only the keys it needs: Indent and Params are absent where unset. Text that
  // does not decode stays as {"bytes": hex}.
  const TJson expected = TJson::parse(R"({"Name": "Door", "Trigger": 5, "Commands": [
      {"Code": 10110, "Indent": 1, "Text": "あ", "Params": [0, -1]},
      {"Code": 0, "Text": {"bytes": "82"}},
      {"Code": 0}]})");
  const std::vector<uint8_t> written = event.SaveToBytes();
  const TJson json = Dump<TRuxCommonEventItem>(written);
  EXPECT_EQ(json, expected);
  EXPECT_EQ(Build<TRuxCommonEventItem>(json), written);
}

TEST_F(RecordJsonViews, MoveRoutesAreShownAsCommands) {
  TRuxEventPageItem page(1);
  page.MoveRoute.Repeat = false;
  page.MoveRoute.Commands = {
      {.Code = 1},
      {.Code = 32, .SwitchId = 4},
      {.Code = 34, .CharSetName = "AB", .CharSetIndex = 5},
      {.Code = 35, .SoundName = "Bell", .Volume = 90, .Tempo = 100, .Balance = 50}};
  const TJson expected = TJson::parse(R"({"Commands": [
      {"Code": 1}, {"Code": 32, "SwitchId": 4}, {"Code": 34, "CharSetName": "AB", "CharSetIndex": 5},
      {"Code": 35, "SoundName": "Bell", "Volume": 90, "Tempo": 100, "Balance": 50}],
      "Repeat": false})");
  const std::vector<uint8_t> written = page.SaveToBytes();
  const TJson json = Dump<TRuxEventPageItem>(written);
  // Move-route commands show only the fields their Code uses: code 32 carries SwitchId, and code
  // 35 carries the sound fields.
  EXPECT_EQ(json["MoveRoute"], expected);
  EXPECT_EQ(Build<TRuxEventPageItem>(json), written);
}

TEST_F(RecordJsonViews, WrittenCommandsGiveTheWritersBytes) {
  // What an author writes by hand: the size chunk follows from the commands.
  TRuxCommonEventItem event(1);
  event.Commands.Clear();
  event.Commands.Add().Code = 10;
  event.Commands.Add();
  EXPECT_EQ(Build<TRuxCommonEventItem>(
                TJson::parse(R"({"Trigger": 5, "Commands": [{"Code": 10}, {"Code": 0}]})")),
            event.SaveToBytes());
}

TEST_F(RecordJsonViews, UnusualBlocksComeBackToo) {
  // A size chunk that disagrees with its block stays beside the commands; a
  // block that ends inside a command stays bytes. The player reads both.
  struct Case {
    std::vector<uint8_t> bytes;
    const char* json;
  };
  const Case cases[] = {
      {{21, 1, 9, 22, 4, 0, 0, 0, 0, 0}, R"({"CommandBlockSize": 9, "Commands": [{"Code": 0}]})"},
      {{21, 1, 2, 22, 2, 10, 0, 0}, R"({"CommandBlockSize": 2, "CommandBlock": [10, 0]})"},
  };
  for (const Case& c : cases) {
    const TJson json = Dump<TRuxCommonEventItem>(c.bytes);
    EXPECT_EQ(json, TJson::parse(c.json));
    EXPECT_EQ(Build<TRuxCommonEventItem>(json), c.bytes);
  }
}

TEST_F(RecordJsonViews, CommandMismatchesNameTheKey) {
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {R"({"Commands": {}})", "Event.Commands: expected an array"},
      {R"({"Commands": [{"Code": 0}, 5]})", "Event.Commands[1]: expected an object"},
      {R"({"Commands": [{"Indent": 1}]})", "Event.Commands[0]: missing \"Code\""},
      {R"({"Commands": [{"Code": 1, "Param": [1]}]})", "Event.Commands[0].Param: no such field"},
      {R"({"Commands": [{"Code": 1, "Params": [1, "x"]}]})",
       "Event.Commands[0].Params[1]: expected an integer"},
      {R"({"Commands": [{"Code": 1, "Text": 3}]})",
       "Event.Commands[0].Text: expected a string or {\"bytes\": \"HEX\"}"},
      {R"({"Commands": [], "CommandBlock": []})",
       "Event.CommandBlock: given together with Commands"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(BuildError<TRuxCommonEventItem>(c.json), c.message);
  }
  // A move-route command with Code 1 has no SwitchId field, although code 32 does.
  EXPECT_EQ(
      BuildError<TRuxEventPageItem>(R"({"MoveRoute": {"Commands": [{"Code": 1, "SwitchId": 3}]}})"),
      "Event.MoveRoute.Commands[0].SwitchId: no such field");
}
