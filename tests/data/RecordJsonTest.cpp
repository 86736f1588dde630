/*
 * Tests the two-way mapping between a record's chunked bytes and JSON. DumpRecord reads a stream
 * into a JSON object keyed by field name, and BuildRecord writes such an object back to bytes.
 * Most cases use the fixture's TSample, which has one field of every kind, and require that a dump
 * followed by a build gives back the exact input bytes. Chunks that no field can hold appear as
 * {"bytes": hex}, either under the field's name or under "chunk N". Other cases cover repeated
 * chunks, chunk order, error messages naming the JSON path, another code page, truncated input and
 * a view that rewrites the JSON.
 */
#include "data/RecordJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Catalog item with one integer at chunk 1, used as the element type of TSample's Leaves. A leaf
// whose Value equals the declared default 0 dumps as its ID alone, as the leaf with ID 2 shows
// below.
class TLeaf final : public TCatalogItem {
public:
  explicit TLeaf(int32_t id) : TCatalogItem(id) { Clear(); }
  int32_t Value;
  void Clear() override { Value = 0; }
  void DescribeField(int id, TCatalogVarData& field, bool) override {
    if (id == 1) field.DeclareInteger("Value", &Value, 0);
  }
};

// Record nested in TSample's chunk 12. Only chunk IDs 1 and 3 are declared.
class TSub final : public TCatalogBaseItem {
public:
  TSub() { Clear(); }
  std::string File;
  int32_t Volume;
  void Clear() override {
    File = "(OFF)";
    Volume = 100;
  }
  void DescribeField(int id, TCatalogVarData& field, bool) override {
    switch (id) {
    case 1: field.DeclareString("File", &File, false); break;
    case 3: field.DeclareInteger("Volume", &Volume, 100); break;
    }
  }
};

// One field of every kind and element; Clear puts 1 in Counted while its
// declared default is 0, and every save raises SaveCount, as some real records
// do: loading and saving such a record does not give its bytes back.
class TSample final : public TCatalogItem {
public:
  explicit TSample(int32_t id) : TCatalogItem(id) { Clear(); }
  int32_t Number, Counted, SaveCount;
  uint8_t Byte;
  bool Flag;
  double Real;
  std::string Name;
  int16_t Words[3];
  bool Switches[2];
  char Label[8];
  std::vector<int32_t> List;
  std::vector<uint8_t> Raw;
  TSub Sub;
  TCatalogOf<TLeaf> Leaves;
  uint8_t Mode;

  void Clear() override {
    Number = 7;
    Counted = 1;
    SaveCount = 0;
    Byte = 0;
    Flag = false;
    Real = 0.5;
    Name.clear();
    std::memset(Words, 0, sizeof Words);
    std::memset(Switches, 0, sizeof Switches);
    std::memset(Label, 0, sizeof Label);
    List.clear();
    Raw.clear();
    Sub.Clear();
    Leaves.Clear();
    Mode = 0;
  }
  // Maps chunk IDs to fields. An ID with no case here, such as 500 in the tests, is an undeclared
  // chunk that the dump keeps as raw bytes.
  void DescribeField(int id, TCatalogVarData& field, bool) override {
    switch (id) {
    case 1: field.DeclareString("Name", &Name, true); break;
    case 2: field.DeclareInteger("Number", &Number, 7); break;
    case 3: field.DeclareInteger("Counted", &Counted, 0); break;
    case 4: field.DeclareByte("Byte", &Byte, 0); break;
    case 5: field.DeclareBool("Flag", &Flag, false); break;
    case 6: field.DeclareDouble("Real", &Real, 0.5); break;
    case 7: field.DeclareBlock("Words", Words); break;
    case 8: field.DeclareBlock("Switches", Switches); break;
    // An 8-byte text block. It dumps as a string that ends at the first zero byte, and a build
    // rejects text longer than 8 bytes.
    case 9: field.DeclareField("Label", fkBlock, Label, 8, TFieldElement::Text); break;
    case 10: field.DeclareDynBlock("List", &List); break;
    case 11: field.DeclareDynBlock("Raw", &Raw); break;
    case 12: field.DeclareRecord("Sub", &Sub); break;
    case 13: field.DeclareCatalog("Leaves", &Leaves); break;
    // A one-byte block, so its JSON is a single number rather than an array of one.
    case 14: field.DeclareField("Mode", fkBlock, &Mode, 1); break;
    case 91: field.DeclareInteger("SaveCount", &SaveCount, 0); break;
    }
  }
  // SaveCount rises before every write, so one SaveToBytes gives a dump with "SaveCount": 1 and a
  // second save of the same object writes 2.
  void SaveToStream(TMemoryStream& stream) override {
    ++SaveCount;
    TCatalogItem::SaveToStream(stream);
  }
};

// Each int is narrowed to one byte, so a value outside 0..255 wraps modulo 256.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  for (int v : values) bytes.push_back(uint8_t(v));
  return bytes;
}

// Lays out one chunk as the record format does: the ID in BER, the payload length in BER, then the
// payload. The caller adds the terminating 0.
void AppendChunk(std::vector<uint8_t>& out, int id, const std::vector<uint8_t>& payload) {
  TMemoryStream stream;
  WriteBer(stream, id, false);
  WriteBer(stream, int32_t(payload.size()), false);
  stream.Write(payload.data(), payload.size());
  out.insert(out.end(), stream.Bytes().begin(), stream.Bytes().end());
}

class RecordJson : public ::testing::Test {
protected:
  // Fails the test unless the mapping consumed every byte, so trailing bytes left unread cannot
  // pass unnoticed.
  TJson Dump(const std::vector<uint8_t>& bytes) {
    TMemoryStream stream(bytes);
    TSample record(1);
    TJson json = m_mapping.DumpRecord(record, stream);
    EXPECT_EQ(stream.Position(), bytes.size());
    return json;
  }
  // Passes an empty path, so error messages begin with the bare key, or with "(top level)" when
  // the JSON is not an object.
  std::vector<uint8_t> Build(const TJson& json) {
    TSample record(1);
    TMemoryStream out;
    m_mapping.BuildRecord(record, json, "", out);
    return out.TakeBytes();
  }
  // Returns "no error" when the build succeeds, so a case that should fail shows up as a
  // mismatched message.
  std::string BuildError(const TJson& json) {
    try {
      Build(json);
    } catch (const ERecordJsonError& e) {
      return e.what();
    }
    return "no error";
  }

  // Must stay declared above m_mapping: members are initialised in declaration order, and
  // m_mapping is built from it.
  TCodePage m_codePage;
  TRecordJson m_mapping{m_codePage};
};

}  // namespace

TEST_F(RecordJson, DumpsEveryKindByName) {
  TSample record(1);
  record.Name = "\x83\x6e\x83\x8b";  // "Haru" in katakana.
  record.Counted = 5;
  record.Byte = 200;
  record.Flag = true;
  record.Real = -2.25;
  record.Words[0] = -1;
  record.Words[2] = 10000;
  record.Switches[1] = true;
  std::memcpy(record.Label, "Gate", 4);
  record.List = {1, -70000};
  record.Raw = {0xff};
  record.Sub.Volume = 80;
  record.Leaves.GetOrCreate(4)->Value = 9;
  record.Leaves.GetOrCreate(2);
  record.Mode = 3;

  // Number is absent because it equals its declared default 7, while Counted is present because 5
  // differs from 0. Leaves are listed in ascending ID order even though ID 4 was created first.
  const TJson expected = TJson::parse(R"json({
    "Name": "ハル", "Counted": 5, "Byte": 200, "Flag": true, "Real": -2.25,
    "Words": [-1, 0, 10000], "Switches": [false, true], "Label": "Gate",
    "List": [1, -70000], "Raw": [255], "Sub": {"File": "(OFF)", "Volume": 80},
    "Leaves": [{"ID": 2}, {"ID": 4, "Value": 9}], "Mode": 3, "SaveCount": 1})json");
  EXPECT_EQ(Dump(record.SaveToBytes()), expected);
}

TEST_F(RecordJson, WriterOutputComesBackByteForByte) {
  // Counted = 0 is not written and reads back as 1; the save counter moves on
  // every save: a load and save would change both files.
  TSample zero(1);
  zero.Counted = 0;
  TSample counted(1);
  counted.Counted = 1;
  counted.Name = "\x82\xa0";
  counted.Leaves.GetOrCreate(1)->Value = -1;
  for (TSample* record : {&zero, &counted}) {
    const std::vector<uint8_t> written = record->SaveToBytes();
    // The dump then the build must reproduce the written bytes, even though loading and saving the
    // record would not.
    EXPECT_EQ(Build(Dump(written)), written);

    TSample reloaded(1);
    reloaded.LoadFromBytes(written);
    EXPECT_NE(reloaded.SaveToBytes(), written);  // What the dump must not do.
  }
}

TEST_F(RecordJson, ChunksTheFieldsCannotHoldAreKeptAsBytes) {
  // The NaN's eight bytes form a double payload that JSON cannot hold.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  uint8_t nanBytes[8];
  std::memcpy(nanBytes, &nan, 8);
  // With raw set, the expected value sits under "chunk N". Otherwise it sits under the declared
  // field's own name, either as a plain value or as {"bytes": hex}.
  struct Case {
    const char* what;
    int id;
    std::vector<uint8_t> payload;
    TJson json;  // Expected value, under the field's name or under "chunk N".
    bool raw;
  };
  const Case cases[] = {
      {"undeclared chunk", 500, Bytes({1, 2, 3}), TJson::parse(R"({"bytes":"010203"})"), true},
      {"negative chunk ID", -3, Bytes({1}), TJson::parse(R"({"bytes":"01"})"), true},
      {"block of another size", 7, Bytes({1, 0}), TJson::parse(R"({"bytes":"0100"})"), true},
      {"integer with bytes after it", 2, Bytes({5, 0}), TJson::parse(R"({"bytes":"0500"})"), true},
      {"integer in a long form", 2, Bytes({0x80, 5}), TJson::parse(R"({"bytes":"8005"})"), true},
      {"dyn block not whole elements", 10, Bytes({1, 2, 3}), TJson::parse(R"({"bytes":"010203"})"),
       true},
      {"nested record with bytes after it", 12, Bytes({0, 9}), TJson::parse(R"({"bytes":"0009"})"),
       true},
      {"bool byte other than 0 or 1", 5, Bytes({2}), 2, false},
      {"bool block byte other than 0 or 1", 8, Bytes({1, 7}), TJson::parse("[true, 7]"), false},
      {"string that does not decode", 1, Bytes({0x82}), TJson::parse(R"({"bytes":"82"})"), false},
      {"string with two byte forms", 1, Bytes({0xed, 0x40}), TJson::parse(R"({"bytes":"ed40"})"),
       false},
      {"text block with bytes after its end", 9, Bytes({'A', 0, 'B', 0, 0, 0, 0, 0}),
       TJson::parse(R"({"bytes":"4100420000000000"})"), false},
      {"double JSON cannot hold", 6, std::vector<uint8_t>(nanBytes, nanBytes + 8),
       TRecordJson::BytesJson(nanBytes, 8), false},
  };
  // Indexed by chunk ID for the cases that are not raw. An empty string marks an ID that no case
  // looks up by name.
  const char* names[] = {"",      "Name",     "Number", "",     "", "Flag", "Real",
                         "Words", "Switches", "Label",  "List", "", "Sub"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes;
    AppendChunk(bytes, c.id, c.payload);
    // The terminator after the single chunk.
    bytes.push_back(0);
    const TJson json = Dump(bytes);
    // Example: the "integer in a long form" case has payload {0x80, 5}, which would read as 5.
    // Writing 5 gives the single byte 5, so only the raw form can rebuild the original.
    const std::string key = c.raw ? "chunk " + std::to_string(c.id) : names[c.id];
    ASSERT_TRUE(json.contains(key)) << json.dump();
    EXPECT_EQ(json[key], c.json);
    // The fallback form must keep every byte, so the build returns the input exactly.
    EXPECT_EQ(Build(json), bytes);
  }
}

TEST_F(RecordJson, BuildingLeavesTheValuesTheReaderWouldRead) {
  // Holds values the reader changes. Flag 2 reads back as true, and 65535 in a signed 16-bit block
  // reads as -1. The built record must already hold what a reader of its bytes would get.
  const TJson json = TJson::parse(R"({
    "Number": 300, "Flag": 2, "Words": [1, 65535, -2], "Label": "AB",
    "List": [3], "Sub": {"Volume": 5}, "Leaves": [{"ID": 3, "Value": 1}, {"ID": 1}]})");
  TSample built(1);
  TMemoryStream out;
  m_mapping.BuildRecord(built, json, "", out);
  TSample read(1);
  read.LoadFromBytes(out.Bytes());
  EXPECT_EQ(built.Number, 300);
  EXPECT_EQ(read.Number, 300);
  EXPECT_EQ(built.Flag, read.Flag);
  EXPECT_TRUE(read.Flag);
  EXPECT_EQ(std::memcmp(built.Words, read.Words, sizeof read.Words), 0);
  EXPECT_EQ(read.Words[1], -1);
  EXPECT_STREQ(read.Label, "AB");
  EXPECT_EQ(built.List, read.List);
  EXPECT_EQ(read.Sub.Volume, 5);
  EXPECT_EQ(read.Sub.File, "(OFF)");
  ASSERT_EQ(built.Leaves.Count(), 2);
  EXPECT_EQ(built.Leaves.Items(0)->ID, 1);
  EXPECT_EQ(built.Leaves.Find(3)->Value, 1);
  // Items are written in the JSON's order; the reader sorts them.
  EXPECT_EQ(read.Leaves.Items(0)->ID, 1);
  EXPECT_EQ(read.Leaves.Find(3)->Value, 1);
  TJson dumped = json;
  dumped["Words"][1] = -1;  // Words are shown signed.
  EXPECT_EQ(Dump(out.Bytes()), dumped);
}

TEST_F(RecordJson, RepeatedChunksStayWhereTheyAre) {
  // Number, Name, Number again, Name again: the reader reads all four in turn.
  const std::vector<uint8_t> bytes = {2, 1, 5, 1, 1, 'A', 2, 1, 6, 1, 1, 'B', 0};
  const TJson json = Dump(bytes);
  EXPECT_EQ(json, TJson::parse(R"({"Number": 5, "Name": "A", "chunk 2 #2": {"bytes": "06"},
                                   "chunk 1 #2": {"bytes": "42"}})"));
  EXPECT_EQ(Build(json), bytes);
}

TEST_F(RecordJson, ChunksAreWrittenInTheJsonsOrder) {
  // The reader takes chunks in file order: a short integer chunk reads on
  // into the next chunk, so moving chunks would change what it reads.
  const std::vector<uint8_t> bytes = {3, 0, 1, 1, 'A', 0};  // Counted reads 1, the next ID.
  const TJson json = Dump(bytes);
  EXPECT_EQ(json, TJson::parse(R"({"chunk 3": {"bytes": ""}, "Name": "A"})"));
  EXPECT_EQ(Build(json), bytes);
  // Counted 1 differs from its declared default 0, so it is written as ID 3, length 1, value 1.
  EXPECT_EQ(Build(TJson::parse(R"({"Counted": 1, "Name": "A"})")), Bytes({3, 1, 1, 1, 1, 'A', 0}));
  // A key absent from the JSON writes nothing, even for Counted, whose cleared value 1 differs
  // from its default. The result is the terminator alone.
  EXPECT_EQ(Build(TJson::object()), Bytes({0}));
}

TEST_F(RecordJson, MismatchesNameTheOffendingKey) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Each message is the path to the bad value followed by the reason. Nested keys are joined by
  // dots, and array positions appear in brackets.
  const Case cases[] = {
      {R"([1])", "(top level): expected an object"},
      {R"({"Nmae": "x"})", "Nmae: no such field"},
      {R"({"Number": "7"})", "Number: expected an integer"},
      {R"({"Number": 1.5})", "Number: expected an integer"},
      {R"({"Number": 2147483648})", "Number: expected an integer from -2147483648 to 2147483647"},
      {R"({"Byte": 256})", "Byte: expected an integer from 0 to 255"},
      {R"({"Byte": true})", "Byte: expected an integer"},
      {R"({"Flag": "yes"})", "Flag: expected true or false"},
      {R"({"Real": "x"})", "Real: expected a number"},
      {R"({"Name": 5})", "Name: expected a string or {\"bytes\": \"HEX\"}"},
      {R"({"Name": "€"})", "Name: text cannot be written in CP932"},
      {R"({"Name": {"bytes": "8"}})", "Name.bytes: expected an even number of hexadecimal digits"},
      {R"({"Name": {"bytes": "zz"}})", "Name.bytes: expected hexadecimal digits"},
      {R"({"Words": [1, 2]})", "Words: expected 3 values"},
      {R"({"Words": [1, 2, 70000]})", "Words[2]: expected an integer from -32768 to 65535"},
      {R"({"Label": "ABCDEFGHI"})", "Label: text longer than 8 bytes"},
      {R"({"Mode": [1]})", "Mode: expected one value, not an array"},
      {R"({"Mode": 256})", "Mode: expected an integer from 0 to 255"},
      {R"({"List": 3})", "List: expected an array"},
      {R"({"Raw": [1, -1]})", "Raw[1]: expected an integer from 0 to 255"},
      {R"({"Sub": {"Volume": 1, "Tempo": 2}})", "Sub.Tempo: no such field"},
      {R"({"Leaves": [{"ID": 1}, {"Value": 2}]})", "Leaves[1]: missing \"ID\""},
      {R"({"Leaves": [{"ID": 1, "Value": []}]})", "Leaves[0].Value: expected an integer"},
      {R"({"Leaves": {"ID": 1}})", "Leaves: expected an array"},
      {R"({"chunk 1 #1": {"bytes": ""}})", "chunk 1 #1: no such field"},
      {R"({"chunk 40": "00"})", "chunk 40: expected {\"bytes\": \"HEX\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(BuildError(TJson::parse(c.json)), c.message);
  }
}

TEST_F(RecordJson, AnotherCodePage) {
  const TCodePage cp1252("WINDOWS-1252");
  TRecordJson mapping(cp1252);
  TSample record(1);
  // Windows-1252 holds é as the single byte 0xE9, so the mapping's code page decides how string
  // chunks dump.
  record.Name = "Caf\xe9";
  TMemoryStream stream(record.SaveToBytes());
  EXPECT_EQ(mapping.DumpRecord(record, stream)["Name"], "Café");
}

TEST_F(RecordJson, TruncatedRecordIsAStreamReadError) {
  TSample record(1);
  record.Name = "long enough";
  std::vector<uint8_t> bytes = record.SaveToBytes();
  // Five bytes leave the record unfinished, so the failure comes from the stream read rather than
  // from the JSON mapping.
  bytes.resize(5);
  TMemoryStream stream(bytes);
  EXPECT_THROW(m_mapping.DumpRecord(record, stream), EStreamReadError);
}

namespace {

// Shows the Raw block of TSample as a hex string under "RawHex". With
// `lossy` it drops a byte, which the mapping must notice.
class THexView final : public TRecordJsonView {
public:
  explicit THexView(bool lossy) : m_lossy(lossy) {}
  // Chooses the records it applies to by their dynamic type.
  bool Matches(const TCatalogBaseItem& record) const override {
    return dynamic_cast<const TSample*>(&record) != nullptr;
  }
  // Copies every key unchanged except Raw, whose byte array becomes a hex string under RawHex.
  TJson ToReadable(TCatalogBaseItem&, const TJson& generic, const TRecordJson&) const override {
    TJson out = TJson::object();
    for (auto it = generic.begin(); it != generic.end(); ++it) {
      if (it.key() != "Raw") {
        out[it.key()] = it.value();
        continue;
      }
      std::vector<uint8_t> bytes = it.value().get<std::vector<uint8_t>>();
      if (m_lossy && !bytes.empty()) bytes.pop_back();
      out["RawHex"] = TRecordJson::ToHex(bytes.data(), bytes.size());
    }
    return out;
  }
  // Reverses ToReadable. Errors are prefixed with the caller's path, so nested records report the
  // full key.
  TJson FromReadable(TCatalogBaseItem&, const TJson& readable, const std::string& path,
                     const TRecordJson&) const override {
    TJson out = TJson::object();
    for (auto it = readable.begin(); it != readable.end(); ++it) {
      if (it.key() != "RawHex") out[it.key()] = it.value();
      else if (!it.value().is_string())
        throw ERecordJsonError(path + ".RawHex", "expected a string");
      else out["Raw"] = TRecordJson::FromHex(it.value().get<std::string>(), path + ".RawHex");
    }
    return out;
  }

private:
  bool m_lossy;
};

}  // namespace

TEST_F(RecordJson, ReadableViewsAreKeptOnlyWhenLossless) {
  TSample record(1);
  record.Raw = {0xab, 0xcd};
  const std::vector<uint8_t> written = record.SaveToBytes();
  // The dump keeps the view's form only when it converts back without loss. The lossy view leaves
  // the plain "Raw" form, and both variants build the written bytes.
  for (bool lossy : {false, true}) {
    SCOPED_TRACE(lossy);
    TRecordJson mapping(m_codePage);
    mapping.AddView(std::make_unique<THexView>(lossy));
    TMemoryStream stream(written);
    const TJson json = mapping.DumpRecord(record, stream);
    EXPECT_EQ(json.contains("RawHex"), !lossy);
    EXPECT_EQ(json.contains("Raw"), lossy);
    TMemoryStream out;
    mapping.BuildRecord(record, json, "", out);
    EXPECT_EQ(out.Bytes(), written);
  }
  TRecordJson mapping(m_codePage);
  mapping.AddView(std::make_unique<THexView>(false));
  TMemoryStream out;
  try {
    // The path given to BuildRecord prefixes the view's error message.
    mapping.BuildRecord(record, TJson::parse(R"({"RawHex": 1})"), "Top", out);
    ADD_FAILURE() << "no error";
  } catch (const ERecordJsonError& e) {
    EXPECT_STREQ(e.what(), "Top.RawHex: expected a string");
  }
}
