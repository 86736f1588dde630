/*
 * Tests the map tree file: the bytes of a one-map tree, a round trip of item fields including an
 * area node and encounters, and encounter troop defaults. It also checks what reloading an item
 * keeps, that refused files leave the tree empty, lookup errors, and loading $$$.f from a game
 * folder. File images are built from DefaultItem and Concat: header, the map items, tree order,
 * selected map, then start-location chunks. LoadTree feeds an image through a TMemoryStream, and
 * MessageOf turns a thrown exception into comparable text.
 */
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <filesystem>
#include <fstream>

#include "data/LD_MapTree.h"
#include "data/Messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Joins the byte groups in order into one file image.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A tree item at its defaults: the one-byte blocks, the music "(OFF)", the
// empty encounter list and the zero area are always written.
Bytes DefaultItem() {
  // Chunk 0x33 is the area: length 0x10, then sixteen zero bytes, four values of four bytes each.
  // The resize pads it to 18 bytes in all.
  Bytes area = {0x33, 0x10};
  area.resize(18, 0x00);
  return Concat({{0x04, 0x01, 0x00},
                 {0x0B, 0x01, 0x00},
                 {0x0C, 0x08, 0x01, 0x05, '(', 'O', 'F', 'F', ')', 0x00},
                 {0x15, 0x01, 0x00},
                 {0x1F, 0x01, 0x00, 0x20, 0x01, 0x00, 0x21, 0x01, 0x00},
                 {0x29, 0x01, 0x00},
                 area,
                 {0x00}});
}

// Header, one map with ID 1, tree order [1], selected map 1, party start (1, 5, 7).
Bytes SmallTreeFile() {
  // The second {0x01, 0x01} is the tree order as count and ID, and the lone 0x01 is the selected
  // map. The last group holds start chunks 1, 2 and 3 with values 1, 5 and 7, then 0x00.
  return Concat({{0x04, '$', '$', '$', 'f'},
                 {0x01, 0x01},
                 DefaultItem(),
                 {0x01, 0x01},
                 {0x01},
                 {0x01, 0x01, 0x01, 0x02, 0x01, 0x05, 0x03, 0x01, 0x07, 0x00}});
}

void LoadTree(TRuxMapTree& tree, Bytes bytes) {
  TMemoryStream stream(std::move(bytes));
  tree.LoadTreeFromStream(stream);
}

// Returns the exception text, or "no error" when nothing is thrown, so tests compare messages with
// EXPECT_EQ. Exceptions not derived from std::exception pass through.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no error";
}

}  // namespace

// AddNew gives the first map ID 1, and only the tree order, selected map and party start differ
// from defaults. After loading, EncounterSteps reads its default 25 and the music is off.
TEST(LD_MapTree, SmallTreeHasKnownBytes) {
  TRuxMapTree tree;
  tree.AddNew();
  tree.TreeOrder = {1};
  tree.SelectedMap = 1;
  tree.StartLocation.PartyMapID = 1;
  tree.StartLocation.PartyX = 5;
  tree.StartLocation.PartyY = 7;
  TMemoryStream stream;
  tree.SaveTreeToStream(stream);
  EXPECT_EQ(stream.Bytes(), SmallTreeFile());

  TRuxMapTree copy;
  LoadTree(copy, SmallTreeFile());
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_EQ(copy.TreeOrder, std::vector<int32_t>{1});
  EXPECT_EQ(copy.SelectedMap, 1);
  EXPECT_EQ(copy.StartLocation.PartyX, 5);
  EXPECT_EQ(copy.Get(1).EncounterSteps, 25);
  EXPECT_TRUE(copy.Get(1).Music.IsOff());
}

// The second item is an area. Its four Area values 3, 4, 6 and 8 bound x in [3, 6) and y in [4,
// 8). So (3, 4) and (5, 7) are inside, while x 6, y 8 and x 2 are outside. GetAt indexes by
// position, so GetAt(1) is the second item.
TEST(LD_MapTree, ItemFieldsRoundTrip) {
  TRuxMapTree tree;
  TRuxMapTreeItem* map = tree.AddNew();
  map->Name = "Town";
  map->MusicMode = 2;
  map->Music.Name = "Town1";
  map->BackgroundMode = 2;
  map->BackgroundName = "Grass";
  map->TeleportMode = TRuxMapTreeItem::kForbidden;
  map->EncounterSteps = 40;
  map->Encounters.AddNew()->TroopID = 4;
  TRuxMapTreeItem* area = tree.AddNew();
  area->ParentID = 1;
  area->NodeType = TRuxMapTreeItem::kArea;
  area->EditorFlag = 1;
  // std::begin on the braced list takes an initializer_list, giving four ints to copy into the
  // fixed array.
  std::copy_n(std::begin({3, 4, 6, 8}), 4, area->Area);
  tree.TreeOrder = {2, 1};
  tree.StartLocation.AirshipMapID = 2;

  TMemoryStream stream;
  tree.SaveTreeToStream(stream);
  stream.Seek(0);
  TRuxMapTree copy;
  copy.LoadTreeFromStream(stream);
  EXPECT_EQ(copy.Get(1).Name, "Town");
  EXPECT_EQ(copy.Get(1).Music.Name, "Town1");
  EXPECT_EQ(copy.Get(1).BackgroundName, "Grass");
  EXPECT_EQ(copy.Get(1).TeleportMode, TRuxMapTreeItem::kForbidden);
  EXPECT_EQ(copy.Get(1).EncounterSteps, 40);
  ASSERT_EQ(copy.Get(1).Encounters.Count(), 1);
  EXPECT_EQ(copy.Get(1).Encounters.Items(0)->TroopID, 4);
  const TRuxMapTreeItem& copied = copy.GetAt(1);
  EXPECT_EQ(copied.ParentID, 1);
  EXPECT_TRUE(copied.IsArea());
  EXPECT_EQ(copied.EditorFlag, 1);
  EXPECT_TRUE(copied.AreaContains(3, 4));
  EXPECT_TRUE(copied.AreaContains(5, 7));
  EXPECT_FALSE(copied.AreaContains(6, 4));
  EXPECT_FALSE(copied.AreaContains(3, 8));
  EXPECT_FALSE(copied.AreaContains(2, 4));
  EXPECT_EQ(copy.TreeOrder, (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(copy.StartLocation.AirshipMapID, 2);
}

// A TroopID of 0 is left out, leaving only the terminator. Loading that gives the default 1, so
// troop 0 does not round trip.
TEST(LD_MapTree, EncounterOfTroopZeroIsNotWrittenAndReadsBackAsOne) {
  TRuxEncountItem entry(1);
  EXPECT_EQ(entry.SaveToBytes(), (Bytes{0x01, 0x01, 0x01, 0x00}));
  entry.TroopID = 0;
  EXPECT_EQ(entry.SaveToBytes(), (Bytes{0x00}));
  TRuxEncountItem copy(1);
  copy.LoadFromBytes(entry.SaveToBytes());
  EXPECT_EQ(copy.TroopID, 1);
}

// The one record whose Clear leaves fields alone: reading an item again keeps
// the name, parent and area where the new record lacks their chunks, while the
// fields Clear resets return to their defaults.
TEST(LD_MapTree, ReadingAnItemAgainKeepsWhatClearLeaves) {
  // The second load has no chunks. Name and ParentID keep "A" and 5, but EncounterSteps falls from
  // 9 back to 25.
  TRuxMapTreeItem item(1);
  item.LoadFromBytes({0x01, 0x01, 'A', 0x02, 0x01, 0x05, 0x2C, 0x01, 0x09, 0x00});
  EXPECT_EQ(item.ParentID, 5);
  EXPECT_EQ(item.EncounterSteps, 9);
  item.LoadFromBytes({0x00});
  EXPECT_EQ(item.Name, "A");
  EXPECT_EQ(item.ParentID, 5);
  EXPECT_EQ(item.EncounterSteps, 25);
}

// Each case first loads a good tree, so the refusal has state to discard. Whatever fails, the tree
// must end with no items, no order and party map 0. An order naming a missing map gives
// kInvalidMap. A bad header, truncation or a bad order count gives kStreamReadError. wrongHeader
// changes 'f' to 'g'. The negative count 0x8F 0xFF 0xFF 0xFF 0x7F sets all 32 bits.
TEST(LD_MapTree, RefusedFilesLeaveAnEmptyTree) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string message;
  };
  Bytes wrongHeader = SmallTreeFile();
  wrongHeader[4] = 'g';
  Bytes missingMap = SmallTreeFile();
  missingMap[4 + 1 + 2 + DefaultItem().size() + 1] = 0x02;  // tree order names map 2
  Bytes truncated = SmallTreeFile();
  truncated.pop_back();
  // Tree order claims 2^28 IDs and holds one.
  Bytes hugeOrder = Concat(
      {{0x04, '$', '$', '$', 'f', 0x01, 0x01}, DefaultItem(), {0x81, 0x80, 0x80, 0x00, 0x01}});
  Bytes negativeOrder = Concat({{0x04, '$', '$', '$', 'f', 0x01, 0x01},
                                DefaultItem(),
                                {0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x01}});
  const Case cases[] = {
      {"wrong header", wrongHeader, Msg::kStreamReadError},
      {"short header", {0x03, '$', '$', '$'}, Msg::kStreamReadError},
      {"order names a missing map", missingMap, Msg::kInvalidMap},
      {"truncated", truncated, Msg::kStreamReadError},
      {"huge order count", hugeOrder, Msg::kStreamReadError},
      {"negative order count", negativeOrder, Msg::kStreamReadError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRuxMapTree tree;
    LoadTree(tree, SmallTreeFile());
    EXPECT_EQ(MessageOf([&] { LoadTree(tree, c.bytes); }), c.message);
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_TRUE(tree.TreeOrder.empty());
    EXPECT_EQ(tree.StartLocation.PartyMapID, 0);
  }
}

// GetOrCreate(3) makes a single item with ID 3 at position 0. Get looks up by ID and GetAt by
// position, both raising kInvalidMap on no match, and neither adds an item.
TEST(LD_MapTree, LookupsRaiseInvalidMap) {
  TRuxMapTree tree;
  tree.GetOrCreate(3);
  EXPECT_EQ(tree.Get(3).ID, 3);
  EXPECT_EQ(tree.GetAt(0).ID, 3);
  EXPECT_EQ(MessageOf([&] { tree.Get(1); }), Msg::kInvalidMap);
  EXPECT_EQ(MessageOf([&] { tree.GetAt(1); }), Msg::kInvalidMap);
  EXPECT_EQ(MessageOf([&] { tree.GetAt(-1); }), Msg::kInvalidMap);
  EXPECT_EQ(tree.Count(), 1);
}

// LoadTree reads data/$$$.f under the given folder. With the folder removed it raises
// std::runtime_error; once the small tree is written there, it loads.
TEST(LD_MapTree, LoadsTheGameFolderFile) {
  const std::filesystem::path folder =
      std::filesystem::path(TALMOR_BINARY_DIR) / "test-map-tree-folder";
  std::filesystem::remove_all(folder);
  TRuxMapTree tree;
  EXPECT_THROW(tree.LoadTree(folder.string()), std::runtime_error);

  std::filesystem::create_directories(folder / "data");
  const Bytes bytes = SmallTreeFile();
  std::ofstream(folder / "data" / "$$$.f", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  tree.LoadTree(folder.string());
  EXPECT_EQ(tree.StartLocation.PartyY, 7);
  std::filesystem::remove_all(folder);
}
