/*
 * Checks how the chip set maps tile codes to table indexes and how it looks up its terrain and
 * passage tables. It also checks that each table is saved as its own chunk only when it differs
 * from its default. ChunkIds walks a record's chunks, reading each ID and length and skipping the
 * payload, to show which tables were written.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "data/LD_ChipSet.h"
#include "data/Messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The chunk IDs of a record's bytes, in order.
std::vector<int> ChunkIds(const Bytes& bytes) {
  TMemoryStream stream(bytes);
  std::vector<int> ids;
  // An ID of 0 ends the record, so the loop stops there without reading a length.
  for (int32_t id; (id = ReadBer(stream)) != 0;) {
    ids.push_back(id);
    const size_t length = ReadBerLength(stream);
    stream.Seek(stream.Position() + length);
  }
  return ids;
}

}  // namespace

TEST(LD_ChipSet, TileIndexMapsEveryCodeRange) {
  struct Case {
    int32_t code;
    int index;
  };
  // Per these cases, several codes in one band share an index. Codes from 10000 give their offset
  // from 10000, capped at 143, so 10200 gives 143.
  const Case cases[] = {
      {0, 0},     {999, 0},    {1000, 1},    {2999, 2},  // Water kinds.
      {3000, 3},  {3049, 3},   {3050, 4},    {3100, 5},  // Animated tiles.
      {4000, 6},  {4050, 7},   {4599, 17},               // Auto-tile blocks.
      {5000, 18}, {5143, 161}, {5144, 162},              // Plain lower tiles, and past them.
      {10000, 0}, {10005, 5},  {10143, 143}, {10200, 143},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(TRuxChipSetItem::TileIndex(c.code), c.index);
  }
}

TEST(LD_ChipSet, TileLookupsGiveZeroOutsideTheTables) {
  TRuxChipSetItem chipSet(1);
  chipSet.TerrainTable[161] = 7;
  chipSet.LowerPassageTable[161] = 0x4F;
  chipSet.UpperPassageTable[143] = 0x10;
  EXPECT_EQ(chipSet.TileTerrain(5143), 7);
  EXPECT_EQ(chipSet.LowerPassage(5143), 0x4F);
  EXPECT_EQ(chipSet.UpperPassage(10200), 0x10);
  // Code 10000 maps to entry 0 of the upper table, whose default is 31.
  EXPECT_EQ(chipSet.UpperPassage(10000), 31);
  // These codes fall outside the tables and give 0 rather than reading past them.
  for (int32_t code : {5144, 9999, -1000}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(chipSet.TileTerrain(code), 0);
    EXPECT_EQ(chipSet.LowerPassage(code), 0);
  }
  EXPECT_EQ(chipSet.UpperPassage(5143), 0);  // Index 161 is past the upper table.
}

TEST(LD_ChipSet, TablesAreWrittenOnlyWhenTheyDifferFromTheirDefaults) {
  struct Case {
    const char* name;
    void (*change)(TRuxChipSetItem&);
    std::vector<int> chunks;
  };
  const Case cases[] = {
      {"all default", [](TRuxChipSetItem&) {}, {}},
      {"one terrain", [](TRuxChipSetItem& c) { c.TerrainTable[100] = 3; }, {3}},
      {"one lower passage", [](TRuxChipSetItem& c) { c.LowerPassageTable[0] = 0; }, {4}},
      {"one upper passage", [](TRuxChipSetItem& c) { c.UpperPassageTable[143] = 0; }, {5}},
      // A table left out would read back with entry 0 at 31 and lose the change.
      {"upper entry 0 alone", [](TRuxChipSetItem& c) { c.UpperPassageTable[0] = 15; }, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRuxChipSetItem chipSet(1);
    c.change(chipSet);
    const Bytes bytes = chipSet.SaveToBytes();
    EXPECT_EQ(ChunkIds(bytes), c.chunks);
    TRuxChipSetItem copy(1);
    copy.LoadFromBytes(bytes);
    EXPECT_TRUE(std::equal(std::begin(copy.TerrainTable), std::end(copy.TerrainTable),
                           std::begin(chipSet.TerrainTable)));
    EXPECT_TRUE(std::equal(std::begin(copy.LowerPassageTable), std::end(copy.LowerPassageTable),
                           std::begin(chipSet.LowerPassageTable)));
    EXPECT_TRUE(std::equal(std::begin(copy.UpperPassageTable), std::end(copy.UpperPassageTable),
                           std::begin(chipSet.UpperPassageTable)));
  }
}

TEST(LD_ChipSet, TableOfTheWrongSizeKeepsItsDefault) {
  // The terrain chunk (3) carries 100 bytes, not the table's length, so the whole table keeps its
  // default of 1. The chunk after it still reads, setting the animation type to 2.
  Bytes bytes = {0x03, 100};
  bytes.insert(bytes.end(), 100, 0x09);
  bytes.insert(bytes.end(), {0x0B, 0x01, 0x02, 0x00});
  TRuxChipSetItem chipSet(1);
  chipSet.LoadFromBytes(bytes);
  EXPECT_EQ(chipSet.TerrainTable[0], 1);
  EXPECT_EQ(chipSet.TerrainTable[161], 1);
  EXPECT_EQ(chipSet.AnimationType, 2);
}

TEST(LD_ChipSet, GetRaisesInvalidChipSetName) {
  TRuxChipSet chipSets;
  chipSets.GetOrCreate(1);
  EXPECT_EQ(chipSets.Get(1).ID, 1);
  try {
    chipSets.Get(2);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), Msg::kInvalidChipSetName);
  }
}
