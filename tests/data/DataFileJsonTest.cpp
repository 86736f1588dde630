/*
 * Tests DumpDataFile, which turns the bytes of a database, map tree or map into JSON, and
 * BuildDataFile, which turns that JSON back into bytes. Files written by the program's own
 * writers, filled by TRecordFiller from a seed, must come back byte for byte through FormatJson
 * and a parse. Parts the readers skip, repeat or hold in a longer form than needed are kept as
 * {"bytes": "HEX"}, so the rebuilt file still matches. Truncated files raise the player's read
 * error, and JSON that does not fit raises a message naming the key.
 */
#include "data/DataFileJson.h"

#include <gtest/gtest.h>

#include <functional>

#include "data/DataBaseObj.h"
#include "data/DataVerbs.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "fixtures/RecordFiller.h"

namespace {

// Fills every catalog with 3 items and fills every record section, then writes with the save
// counter on.
std::vector<uint8_t> WrittenDatabase(uint32_t seed) {
  TRuxDataBase database;
  TRecordFiller filler(seed);
  for (const TRuxDataBase::TSection& section : database.Sections()) {
    if (section.Catalog) filler.Fill(*section.Catalog, 3);
    else filler.Fill(*section.Record);
  }
  TMemoryStream stream;
  database.SaveSections(stream, true);
  return stream.TakeBytes();
}

std::vector<uint8_t> WrittenMapTree(uint32_t seed) {
  TRuxMapTree tree;
  TRecordFiller filler(seed);
  filler.Fill(tree, 3);
  filler.Fill(tree.StartLocation);
  // The tree order and selected map are set by hand so the test can find them in the JSON.
  tree.TreeOrder = {1, 3, 2};
  tree.SelectedMap = 3;
  TMemoryStream stream;
  tree.SaveTreeToStream(stream);
  return stream.TakeBytes();
}

std::vector<uint8_t> WrittenMap(uint32_t seed) {
  TRuxMap map;
  TRecordFiller filler(seed);
  filler.Fill(map);
  TMemoryStream stream;
  map.SaveMapToStream(stream);
  return stream.TakeBytes();
}

// Number of keys named `key` anywhere in json.
int CountKeys(const TJson& json, const std::string& key) {
  int count = 0;
  // Counts matching keys at every depth of objects and arrays; a scalar counts 0.
  if (json.is_object()) {
    for (auto it = json.begin(); it != json.end(); ++it)
      count += (it.key() == key) + CountKeys(it.value(), key);
  } else if (json.is_array()) {
    for (const TJson& value : json) count += CountKeys(value, key);
  }
  return count;
}

// Returns the exception's message, or "no error" if building succeeds, so cases can compare
// strings.
std::string BuildError(const TJson& json) {
  try {
    BuildDataFile(json, TCodePage());
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

TEST(DataFileJson, DatabaseFromTheWriterComesBackByteForByte) {
  const TCodePage codePage;
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const std::vector<uint8_t> written = WrittenDatabase(seed);
    const TJson json = DumpDataFile(written, codePage);
    EXPECT_EQ(json["kind"], "database");
    // The default TCodePage is named CP932 in the JSON.
    EXPECT_EQ(json["encoding"], "CP932");
    TRuxDataBase names;
    for (const TRuxDataBase::TSection& section : names.Sections())
      EXPECT_TRUE(json.contains(section.Name)) << section.Name;
    // No command list or move route may be left as a raw block; every one must be shown as decoded
    // commands.
    EXPECT_EQ(CountKeys(json, "CommandBlock"), 0) << "every command list shown as commands";
    EXPECT_EQ(CountKeys(json, "RouteBlock"), 0) << "every move route shown as commands";
    // Through the JSON text, as the program does.
    EXPECT_EQ(BuildDataFile(TJson::parse(FormatJson(json)), codePage), written);
  }
}

TEST(DataFileJson, MapTreeAndMapFromTheWriterComeBackByteForByte) {
  const TCodePage codePage;
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const std::vector<uint8_t> tree = WrittenMapTree(seed);
    const TJson treeJson = DumpDataFile(tree, codePage);
    EXPECT_EQ(treeJson["kind"], "map tree");
    EXPECT_EQ(treeJson["TreeOrder"], TJson::parse("[1, 3, 2]"));
    EXPECT_EQ(treeJson["SelectedMap"], 3);
    EXPECT_EQ(BuildDataFile(TJson::parse(FormatJson(treeJson)), codePage), tree);

    const std::vector<uint8_t> map = WrittenMap(seed);
    const TJson mapJson = DumpDataFile(map, codePage);
    EXPECT_EQ(mapJson["kind"], "map");
    EXPECT_EQ(CountKeys(mapJson, "CommandBlock") + CountKeys(mapJson, "RouteBlock"), 0);
    TRuxMap read;
    TMemoryStream stream(map);
    read.LoadMapFromStream(stream);
    const TJson& lower = mapJson["Map"]["LowerLayer"];
    // The lower layer is shown as Height rows of Width tile codes, checked against a reading of
    // the same map.
    ASSERT_EQ(lower.size(), size_t(read.Height));
    EXPECT_EQ(lower[0].size(), size_t(read.Width));
    EXPECT_EQ(BuildDataFile(TJson::parse(FormatJson(mapJson)), codePage), map);
  }
}

TEST(DataFileJson, BytesAfterAMapOrTreeAreKept) {
  for (std::vector<uint8_t> bytes : {WrittenMap(9), WrittenMapTree(9)}) {
    // A byte after the end of the file's data is kept as TrailingBytes and written back.
    bytes.push_back(0xAB);
    const TJson json = DumpDataFile(bytes, TCodePage());
    EXPECT_EQ(json["TrailingBytes"], TJson::parse(R"({"bytes": "ab"})"));
    EXPECT_EQ(BuildDataFile(json, TCodePage()), bytes);
  }
}

TEST(DataFileJson, PartsInALongerFormThanNeededAreKeptAsBytes) {
  // A map tree: no maps, the tree order count 0 in two bytes, selected map 7,
  // an empty start record.
  const std::vector<uint8_t> bytes = {4, '$', '$', '$', 'f', 0, 0x80, 0, 7, 0};
  const TJson json = DumpDataFile(bytes, TCodePage());
  EXPECT_EQ(json["Maps"], TJson::array());
  // 0x80 0x00 is 0 in a two-byte BER form, so it becomes hex rather than an empty list and the
  // longer form is written again.
  EXPECT_EQ(json["TreeOrder"], TJson::parse(R"({"bytes": "8000"})"));
  EXPECT_EQ(json["SelectedMap"], 7);
  EXPECT_EQ(BuildDataFile(json, TCodePage()), bytes);
}

TEST(DataFileJson, SectionsTheReaderSkipsAreKept) {
  // "$$$b"; sections 0 and 30, unknown; the switch catalog with a byte after
  // its items, which the reader skips.
  const std::vector<uint8_t> bytes = {4, '$', '$', '$', 'b', 0, 1, 9, 30, 3, 1, 2, 3, 23, 2, 0, 7};
  const TJson json = DumpDataFile(bytes, TCodePage());
  // Section 0 holds 09 and section 30 holds 01 02 03. The switch section is 00 then 07, a count of
  // zero plus the extra byte, so it is kept whole as bytes.
  EXPECT_EQ(json["section 0"], TJson::parse(R"({"bytes": "09"})"));
  EXPECT_EQ(json["section 30"], TJson::parse(R"({"bytes": "010203"})"));
  EXPECT_EQ(json["section 23"], TJson::parse(R"({"bytes": "0007"})"));
  EXPECT_EQ(BuildDataFile(json, TCodePage()), bytes);
}

TEST(DataFileJson, RepeatedSectionsAndChunksReadAsTheyDid) {
  // The switch catalog twice: items 1 ("A") then 2 ("B"), of which the
  // reader keeps the last; then the system record with chunk 21 twice (2,
  // then 3), which the reader reads in turn.
  const std::vector<uint8_t> bytes = {4, '$', '$', '$', 'b', 23, 6,  1, 1,  1, 1, 'A', 0, 23, 6,
                                      1, 2,   1,   1,   'B', 0,  22, 7, 21, 1, 2, 21,  1, 3,  0};
  const TJson json = DumpDataFile(bytes, TCodePage());
  // Only the last switch catalog shows, the one the reader keeps; the rebuilt file holds a single
  // switch section.
  EXPECT_EQ(json["Switches"], TJson::parse(R"([{"ID": 2, "Name": "B"}])"));
  // The first chunk 21 becomes StartPartyCount and the second stays as bytes, so the rebuilt file
  // still sets 3 last, as the reader would.
  EXPECT_EQ(json["System"],
            TJson::parse(R"({"StartPartyCount": 2, "chunk 21 #2": {"bytes": "03"}})"));
  TRuxDataBase database;
  TMemoryStream stream(BuildDataFile(json, TCodePage()));
  database.LoadSections(stream);
  EXPECT_EQ(database.System().StartPartyCount, 3);
  EXPECT_EQ(database.Switch().Count(), 1);
}

TEST(DataFileJson, AChunkKeptAsBytesStillSizesTheLayersAfterIt) {
  // Width comes twice, 0 and then 3: the reader sizes the layers by the last
  // one. The converter keeps the second as bytes and must size them the same.
  TRuxMap map;
  map.Width = 3;
  map.Height = 2;
  TMemoryStream stream;
  map.SaveMapToStream(stream);
  std::vector<uint8_t> bytes = stream.TakeBytes();
  const std::vector<uint8_t> zeroWidth = {2, 1, 0};
  // The inserted bytes are chunk 2, length 1, value 0, placed ahead of the writer's own width
  // chunk of 3.
  bytes.insert(bytes.begin() + 5, zeroWidth.begin(), zeroWidth.end());  // After "$$$m".

  const TJson json = DumpDataFile(bytes, TCodePage());
  EXPECT_EQ(json["Map"]["chunk 2 #2"], TJson::parse(R"({"bytes": "03"})"));
  TRuxMap read;
  TMemoryStream rebuilt(BuildDataFile(json, TCodePage()));
  read.LoadMapFromStream(rebuilt);
  EXPECT_EQ(read.Width, 3);
  // The rebuilt layers are 3 wide, so the converter sized them by the later width even though it
  // kept that width as bytes.
  EXPECT_EQ(read.LowerLayer.Width(), 3);
}

TEST(DataFileJson, FilesThePlayerRefusesAreRefusedWithItsMessage) {
  const std::vector<uint8_t> written = WrittenDatabase(5);
  // Cuts the file at 0 bytes, 3 bytes, half its size and one short of the end; each must raise the
  // read error with its exact message.
  for (size_t size : {size_t(0), size_t(3), written.size() / 2, written.size() - 1}) {
    SCOPED_TRACE(size);
    try {
      DumpDataFile(std::vector<uint8_t>(written.begin(), written.begin() + long(size)),
                   TCodePage());
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Stream read error");
    }
  }
  std::vector<uint8_t> other = written;
  // Byte 4 is the header's last letter, and an unknown letter gives EUnknownDataFile rather than a
  // read error.
  other[4] = 'x';  // "$$$x"
  EXPECT_THROW(DumpDataFile(other, TCodePage()), EUnknownDataFile);
}

TEST(DataFileJson, JsonThatDoesNotFitNamesTheKey) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Each message starts with the path of the key, such as Switches[0].Nmae. Errors found only when
  // the built file is read back are reported at "(top level)" with the player's own message.
  const Case cases[] = {
      {R"({"encoding": "CP932"})", "kind: missing; one of \"database\", \"map tree\", \"map\""},
      {R"({"kind": "save"})", "kind: expected one of \"database\", \"map tree\", \"map\""},
      {R"({"kind": "database", "Switchs": []})", "Switchs: no such section"},
      {R"({"kind": "database", "Switches": [{"ID": 1, "Nmae": "a"}]})",
       "Switches[0].Nmae: no such field"},
      {R"({"kind": "database", "System": {"StartPartyCount": "one"}})",
       "System.StartPartyCount: expected an integer"},
      {R"({"kind": "database", "section 30": "0102"})",
       "section 30: expected {\"bytes\": \"HEX\"}"},
      {R"({"kind": "database", "Switches": [], "section 23": {"bytes": "00"}})",
       "section 23: section 23 given twice"},
      {R"({"kind": "map", "Map": {"Widht": 3}})", "Map.Widht: no such field"},
      {R"({"kind": "map"})", "Map: missing"},
      {R"({"kind": "map", "Map": {}, "Events": []})", "Events: no such field"},
      {R"({"kind": "map", "Map": {"Width": 2, "Height": 1, "LowerLayer": [[1, 2], 3]}})",
       "Map.LowerLayer[1]: expected a row of tile codes"},
      {R"({"kind": "map", "Map": {"Width": 2, "Height": 1, "LowerLayer": [[1, 2, 3]]}})",
       "Map.LowerLayer: expected 2 values"},
      {R"({"kind": "map", "Map": {"Width": 0, "LowerLayer": []}})",
       "Map.LowerLayer: the record cannot take it: Stream read error"},
      {R"({"kind": "map", "Map": {"Width": 0}})",
       "(top level): the player would refuse the file: Stream read error"},
      {R"({"kind": "map tree", "Maps": [{"ID": 1}], "TreeOrder": [1, 2], "SelectedMap": 0, "StartLocation": {}})",
       "(top level): the player would refuse the file: Invalid Map"},
      {R"({"kind": "map tree", "Maps": [], "TreeOrder": ["1"], "SelectedMap": 0, "StartLocation": {}})",
       "TreeOrder[0]: expected an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Parses each text and compares the full message.
    EXPECT_EQ(BuildError(TJson::parse(c.json)), c.message);
  }
}
