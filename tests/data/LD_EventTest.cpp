/*
 * Tests map events, their pages, their conditions and their command lists. Command lists are
 * checked against exact bytes in both directions. Broken blocks must fail with the stream read
 * error, keeping the commands decoded before the fault. A page's block size is recomputed on save
 * from the block itself, not trusted from its chunk. Line builds a script line from its four
 * fields. ErrorOf returns a runtime error's text, or "no error" if the action returns normally.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "data/LD_Event.h"
#include "data/Messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

TRuxEventScriptLine Line(int32_t code, int32_t indent, std::string text,
                         std::vector<int32_t> params) {
  TRuxEventScriptLine line;
  line.Code = code;
  line.Indent = indent;
  line.Text = std::move(text);
  line.Params = std::move(params);
  return line;
}

// Only std::runtime_error is caught, so any other exception still fails the test.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no error";
}

}  // namespace

TEST(LD_Event, CommandListsHaveTheirKnownBytes) {
  struct Case {
    const char* name;
    std::vector<TRuxEventScriptLine> lines;
    Bytes bytes;
  };
  const Case cases[] = {
      {"end command only", {Line(0, 0, "", {})}, {0x00, 0x00, 0x00, 0x00}},
      // 10110 = 78 * 128 + 126; -1 takes five bytes.
      {"text and a negative parameter",
       {Line(10110, 1, "abc", {0, -1})},
       {0xCE, 0x7E, 0x01, 0x03, 'a', 'b', 'c', 0x02, 0x00, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
      // 12010 = 93 * 128 + 106; 300 = 2 * 128 + 44.
      {"indented branch and end",
       {Line(10110, 0, "Hi", {}), Line(12010, 1, "", {5, 300}), Line(0, 0, "", {})},
       {0xCE, 0x7E, 0x00, 0x02, 'H', 'i', 0x00, 0xDD, 0x6A, 0x01, 0x00, 0x02, 0x05, 0x82, 0x2C,
        0x00, 0x00, 0x00, 0x00}},
      {"no terminating end command", {Line(1, 2, "", {7})}, {0x01, 0x02, 0x00, 0x01, 0x07}},
      {"empty block", {}, {}},
  };
  // Each case both encodes the lines and decodes the bytes, so a mismatch shows in either
  // direction. An empty block gives no bytes and no lines, and encoding adds no end command to a
  // list that lacks one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRuxEventScriptList list;
    for (const TRuxEventScriptLine& line : c.lines) list.Add(line);
    EXPECT_EQ(list.EncodeCommands(), c.bytes);
    TRuxEventScriptList decoded;
    decoded.Add(Line(99, 9, "stale", {1}));  // Decoding replaces the list.
    decoded.DecodeCommands(c.bytes);
    ASSERT_EQ(decoded.Count(), int(c.lines.size()));
    for (int i = 0; i < decoded.Count(); ++i) EXPECT_EQ(decoded.Lines(i), c.lines[size_t(i)]);
  }
}

TEST(LD_Event, BrokenCommandBlocksRaiseStreamReadErrorWithoutOverreading) {
  struct Case {
    const char* name;
    Bytes bytes;
    int decodedBefore;  // Complete commands that stay in the list.
  };
  const Case cases[] = {
      {"stray byte after two commands", {0, 0, 0, 0, 1, 0, 0, 1, 5, 0x07}, 2},
      {"block ends in the text", {0x01, 0x00, 0x05, 'a', 'b'}, 0},
      {"block ends before the count", {0, 0, 0, 0, 0x01, 0x00, 0x00}, 1},
      {"count past the block", {0x01, 0x00, 0x00, 0x05, 0x01, 0x02}, 0},
      {"huge count", {0x01, 0x00, 0x00, 0x87, 0xFF, 0xFF, 0xFF, 0x7F}, 0},
      {"negative count", {0x01, 0x00, 0x00, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 0},
      {"count fits, last parameter cut", {0x01, 0x00, 0x00, 0x02, 0x01, 0x81}, 0},
      {"text length past the block", {0x01, 0x00, 0x87, 0xFF, 0xFF, 0xFF, 0x7F}, 0},
  };
  // Decoding stops at the first broken command and keeps what came before. The two whole commands
  // before the stray byte remain, and nothing is added for a cut command.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRuxEventScriptList list;
    EXPECT_EQ(ErrorOf([&] { list.DecodeCommands(c.bytes); }), Msg::kStreamReadError);
    EXPECT_EQ(list.Count(), c.decodedBefore);
  }
}

TEST(LD_Event, LineParametersOutsideTheCountAreZeroAndIgnored) {
  TRuxEventScriptLine line = Line(1, 0, "", {4, 5});
  EXPECT_EQ(line.Param(1), 5);
  EXPECT_EQ(line.Param(2), 0);
  EXPECT_EQ(line.Param(-1), 0);
  // Parameters past the count read as 0 and writes to them are dropped. Only SetParamCount grows
  // the list, and a negative count leaves it empty.
  line.SetParam(2, 9);
  line.SetParam(-1, 9);
  EXPECT_EQ(line.Params, (std::vector<int32_t>{4, 5}));
  line.SetParamCount(3);
  line.SetParam(2, 9);
  EXPECT_EQ(line.Params, (std::vector<int32_t>{4, 5, 9}));
  line.SetParamCount(-2);
  EXPECT_EQ(line.ParamCount(), 0);
}

TEST(LD_Event, DefaultPageHasItsKnownBytes) {
  TRuxEventPageItem page(1);
  const Bytes expected = {
      0x02, 0x07, 0x01, 0x01, 0x00, 0x07, 0x01, 0x01, 0x00,  // Condition: flags, actor 1.
      0x17, 0x01, 0x02,                                      // Direction 2.
      0x19, 0x01, 0x00,                                      // Translucent.
      0x1F, 0x01, 0x00,                                      // Move type.
      0x21, 0x01, 0x00, 0x22, 0x01, 0x00, 0x23, 0x01, 0x00,
      0x24, 0x01, 0x00, 0x29, 0x03, 0x0C, 0x00, 0x00,  // Empty route: its block chunk.
      0x33, 0x01, 0x04,                                // Command block size 4.
      0x34, 0x04, 0x00, 0x00, 0x00, 0x00,              // The end command.
      0x00};
  EXPECT_EQ(page.SaveToBytes(), expected);

  // This page is first moved away from its defaults. The chunkless load below then shows that an
  // empty record resets its fields and gives back the single end command.
  TRuxEventPageItem empty(1);
  empty.Direction = 0;
  empty.Commands.Clear();
  empty.LoadFromBytes({0x00});  // No chunk at all: the defaults.
  EXPECT_EQ(empty.Direction, 2);
  EXPECT_EQ(empty.Pattern, 1);
  EXPECT_EQ(empty.MoveFrequency, 3);
  EXPECT_EQ(empty.MoveSpeed, 3);
  EXPECT_EQ(empty.Condition.ActorId, 1);
  EXPECT_TRUE(empty.MoveRoute.Repeat);
  ASSERT_EQ(empty.Commands.Count(), 1);
  // This is the line the end-command case above encodes as four zero bytes.
  EXPECT_EQ(empty.Commands.Lines(0), Line(0, 0, "", {}));
}

TEST(LD_Event, ConditionHasItsKnownBytes) {
  TRuxEventCondition condition;
  condition.Flags = TRuxEventCondition::kSwitchA | TRuxEventCondition::kVariable;
  condition.SwitchAId = 3;
  condition.VariableValue = 300;
  condition.ActorId = 0;  // Equal to the declared default: not written.
  EXPECT_EQ(condition.SaveToBytes(),
            (Bytes{0x01, 0x01, 0x05, 0x02, 0x01, 0x03, 0x05, 0x02, 0x82, 0x2C, 0x00}));
}

TEST(LD_Event, PageWithConditionsRouteAndCommandsRoundTrips) {
  TRuxEventPageItem page(3);
  page.Condition.Flags = 0x3F;
  page.Condition.SwitchAId = 10;
  page.Condition.SwitchBId = 11;
  page.Condition.VariableId = 12;
  page.Condition.VariableValue = -7;
  page.Condition.ItemId = 13;
  page.Condition.ActorId = 14;
  page.Condition.TimerSeconds = 90;
  page.CharSetName = "People1";
  page.CharSetIndex = 5;
  page.Direction = 3;
  page.Pattern = 0;
  page.Translucent = 1;
  page.MoveType = 6;
  page.MoveFrequency = 8;
  page.Trigger = 4;
  page.Layer = 1;
  page.NoOverlap = 1;
  page.AnimationType = 2;
  page.MoveSpeed = 6;
  page.MoveRoute.Repeat = false;
  page.MoveRoute.Skippable = true;
  page.MoveRoute.Commands = {{.Code = 1}, {.Code = 32, .SwitchId = 4}};
  page.Commands.Clear();
  page.Commands.Add(Line(10110, 0, "Hello", {}));
  page.Commands.Add(Line(0, 0, "", {}));

  const Bytes bytes = page.SaveToBytes();
  // Saving refreshes CommandBlockSize to the length of the encoded block.
  EXPECT_EQ(page.CommandBlockSize, int32_t(page.CommandBlock.size()));
  TRuxEventPageItem copy(3);
  copy.LoadFromBytes(bytes);
  EXPECT_EQ(copy.Condition.Flags, 0x3F);
  EXPECT_EQ(copy.Condition.SwitchAId, 10);
  EXPECT_EQ(copy.Condition.SwitchBId, 11);
  EXPECT_EQ(copy.Condition.VariableId, 12);
  EXPECT_EQ(copy.Condition.VariableValue, -7);
  EXPECT_EQ(copy.Condition.ItemId, 13);
  EXPECT_EQ(copy.Condition.ActorId, 14);
  EXPECT_EQ(copy.Condition.TimerSeconds, 90);
  EXPECT_EQ(copy.CharSetName, "People1");
  EXPECT_EQ(copy.CharSetIndex, 5);
  EXPECT_EQ(copy.Direction, 3);
  EXPECT_EQ(copy.Pattern, 0);
  EXPECT_EQ(copy.Translucent, 1);
  EXPECT_EQ(copy.MoveType, 6);
  EXPECT_EQ(copy.MoveFrequency, 8);
  EXPECT_EQ(copy.Trigger, 4);
  EXPECT_EQ(copy.Layer, 1);
  EXPECT_EQ(copy.NoOverlap, 1);
  EXPECT_EQ(copy.AnimationType, 2);
  EXPECT_EQ(copy.MoveSpeed, 6);
  EXPECT_FALSE(copy.MoveRoute.Repeat);
  EXPECT_TRUE(copy.MoveRoute.Skippable);
  EXPECT_EQ(copy.MoveRoute.Commands, page.MoveRoute.Commands);
  EXPECT_EQ(copy.Commands, page.Commands);
  // Re-saving the copy must give the same bytes, so every page field, the route and the commands
  // round trip unchanged.
  EXPECT_EQ(copy.SaveToBytes(), bytes);

  // Assign copies everything, the commands included.
  TRuxEventPageItem assigned(3);
  assigned.Assign(page);
  EXPECT_EQ(assigned.SaveToBytes(), bytes);
}

TEST(LD_Event, CommandsComeFromTheBlockReadNotFromItsLengthChunk) {
  struct Case {
    const char* name;
    uint8_t claimedSize;
  };
  // Whether chunk 51 claims 100, 1 or 0 bytes against the true 9, the commands decode from chunk
  // 52 alone. Saving then puts the size back to 9.
  for (const Case& c : {Case{"claims more", 100}, Case{"claims less", 1}, Case{"claims none", 0}}) {
    SCOPED_TRACE(c.name);
    TRuxEventPageItem page(1);
    // Chunk 51 claims a size; chunk 52 holds two commands in 9 bytes.
    page.LoadFromBytes({0x33, 0x01, c.claimedSize, 0x34, 0x09, 0x01, 0x00, 0x00, 0x01, 0x07, 0x00,
                        0x00, 0x00, 0x00, 0x00});
    ASSERT_EQ(page.Commands.Count(), 2);
    EXPECT_EQ(page.Commands.Lines(0), Line(1, 0, "", {7}));
    page.SaveToBytes();
    EXPECT_EQ(page.CommandBlockSize, 9);
  }
}

TEST(LD_Event, BrokenCommandBlockInAMapEventFailsTheWholeList) {
  TRuxEvent events;
  // Event 4 exists before the load. The count of 0 after the failure shows the list is emptied,
  // not left with its earlier items or a partial load.
  events.GetOrCreate(4)->Name = "kept?";
  // One event (ID 1) with one page (ID 1) whose block's count passes its end.
  const Bytes bytes = {0x01, 0x01, 0x05, 0x09, 0x01, 0x01, 0x34,
                       0x04, 0x01, 0x00, 0x00, 0x09, 0x00, 0x00};
  TMemoryStream stream(bytes);
  EXPECT_EQ(ErrorOf([&] { events.LoadFromStream(stream); }), Msg::kStreamReadError);
  EXPECT_EQ(events.Count(), 0);
}

TEST(LD_Event, EventRoundTripsWithItsPages) {
  TRuxEvent events;
  TRuxEventItem& event = *events.GetOrCreate(2);
  EXPECT_EQ(event.Pages.Count(), 1);  // A new event has one default page.
  event.Name = "Door";
  event.X = 17;
  event.Y = 250;
  // Adding page 2 beside the default page 1 gives two pages, and the loaded list keeps page 1
  // first.
  event.Pages.GetOrCreate(2)->Trigger = 1;
  TMemoryStream stream;
  events.SaveToStream(stream);

  TRuxEvent copy;
  // Saving left the position at the end, so the stream is rewound before loading.
  stream.Seek(0);
  copy.LoadFromStream(stream);
  // The catalog holds only this event, and Get finds it by its ID 2, not by position.
  const TRuxEventItem& loaded = copy.Get(2);
  EXPECT_EQ(loaded.Name, "Door");
  EXPECT_EQ(loaded.X, 17);
  EXPECT_EQ(loaded.Y, 250);
  ASSERT_EQ(loaded.Pages.Count(), 2);
  EXPECT_EQ(loaded.Pages.Get(2).Trigger, 1);
  EXPECT_EQ(loaded.Pages.GetAt(0).ID, 1);
}

TEST(LD_Event, LookupsRaiseTheirMessages) {
  TRuxEvent events;
  events.GetOrCreate(1);
  const TRuxEventPage& pages = events.Get(1).Pages;
  struct Case {
    const char* name;
    std::function<void()> lookup;
    const char* message;
  };
  // Page IDs start at 1, so page 0 is as missing as position 1 in a one-page list. The check after
  // the loop shows page 1 of event 1 is found.
  const Case cases[] = {
      {"event by ID", [&] { events.Get(2); }, Msg::kInvalidEventName},
      {"event by position", [&] { events.GetAt(1); }, Msg::kInvalidEventName},
      {"event at -1", [&] { events.GetAt(-1); }, Msg::kInvalidEventName},
      {"page by ID", [&] { pages.Get(0); }, Msg::kInvalidEventPage},
      {"page by position", [&] { pages.GetAt(1); }, Msg::kInvalidEventPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.lookup), c.message);
  }
  EXPECT_EQ(ErrorOf([&] { events.Get(1).Pages.Get(1); }), "no error");
}
