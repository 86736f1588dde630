/*
 * Tests map files: the exact bytes of a small map and its reload, and layer chunks of the wrong
 * size. It also covers refused dimensions, header checks, wrap modes, tile lookup with wrapping,
 * layer resizing, and a round trip of events and panorama with Clear restoring defaults. The last
 * test covers file naming and loading through symlinks. Helpers build file images by joining byte
 * groups, and Load feeds an image to LoadMapFromStream through a TMemoryStream. Width and Height
 * belong to the map, while each TRuxMapLayer keeps its own size and cells.
 */
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <filesystem>
#include <fstream>

#include "data/LD_Map.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Joins the byte groups in order into one file image.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A length-prefixed header: the byte 0x04, then its four characters.
const Bytes kHeader = {0x04, '$', '$', '$', 'm'};

// A 3 x 2 map: lower cells 1..6, upper cells at their fill 10000 (10 27).
Bytes SmallMapFile() {
  // Chunk 0x47 holds the lower layer as 12 bytes, two per cell with the low byte first, so 1 0 is
  // tile 1. Chunk 0x48 holds the upper layer with every cell 0x10 0x27 = 0x2710 = 10000.
  return Concat(
      {kHeader,
       {0x02, 0x01, 0x03, 0x03, 0x01, 0x02},  // width 3, height 2
       {0x0B, 0x01, 0x00},                    // no wrap
       {0x47, 0x0C, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0},
       {0x48, 0x0C, 0x10, 0x27, 0x10, 0x27, 0x10, 0x27, 0x10, 0x27, 0x10, 0x27, 0x10, 0x27},
       {0x51, 0x01, 0x00},  // no events
       {0x00}});
}

// Takes the bytes by value and moves them into the stream, so callers can pass temporaries.
void Load(TRuxMap& map, Bytes bytes) {
  TMemoryStream stream(std::move(bytes));
  map.LoadMapFromStream(stream);
}

}  // namespace

// Both layers are resized to 3 x 2 before writing. Cells are set row by row, with i % 3 as the
// column and i / 3 as the row, so i = 3 puts tile 4 at (0, 1). The upper layer is never set and
// keeps its fill of 10000. The file has no chip set chunk, so ChipSetID reads back as its default
// 1.
TEST(LD_Map, SmallMapHasKnownBytes) {
  TRuxMap map;
  map.Width = 3;
  map.Height = 2;
  map.LowerLayer.Resize(3, 2);
  map.UpperLayer.Resize(3, 2);
  for (int i = 0; i < 6; ++i) map.LowerLayer.SetTile(i % 3, i / 3, uint16_t(i + 1));
  TMemoryStream stream;
  map.SaveMapToStream(stream);
  EXPECT_EQ(stream.Bytes(), SmallMapFile());

  TRuxMap copy;
  Load(copy, SmallMapFile());
  EXPECT_EQ(copy.LowerLayer.Width(), 3);
  EXPECT_EQ(copy.LowerLayer.Height(), 2);
  EXPECT_EQ(copy.LowerLayer.Tile(0, 0), 1);
  EXPECT_EQ(copy.LowerLayer.Tile(2, 0), 3);
  EXPECT_EQ(copy.LowerLayer.Tile(0, 1), 4);
  EXPECT_EQ(copy.UpperLayer.Tile(2, 1), 10000);
  EXPECT_EQ(copy.ChipSetID, 1);
}

// The lower chunk holds 10 bytes, five cells, but a 3 x 2 map needs 12. The chunk is not used: the
// layer is sized 3 x 2 with all six cells 0.
TEST(LD_Map, LayerChunkOfAnotherSizeKeepsTheFill) {
  Bytes bytes = Concat({kHeader,
                        {0x02, 0x01, 0x03, 0x03, 0x01, 0x02},
                        {0x47, 0x0A, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0},
                        {0x00}});
  TRuxMap map;
  Load(map, bytes);
  EXPECT_EQ(map.LowerLayer.Width(), 3);
  EXPECT_EQ(map.LowerLayer.Cells(), (std::vector<uint16_t>(6, 0)));
  // The upper layer had no chunk: it keeps the 20 x 15 of Clear.
  EXPECT_EQ(map.UpperLayer.Width(), 20);
  EXPECT_EQ(map.UpperLayer.Tile(19, 14), 10000);
}

// Width and height come from the file: sizes that are absurd, or whose cell
// count overflows 32 bits, are refused before any layer is sized by them.
TEST(LD_Map, SizesOutsideTheLimitsAreRefused) {
  // Each case gives only the size chunks; the dimension it omits is left at its default.
  struct Case {
    const char* name;
    Bytes size;  // chunks 2 and 3
    bool accepted;
  };
  // Sizes use seven bits per byte, with the high bit set on every byte but the last. So 0xA7 0x0A
  // is 39 * 128 + 10 = 5002, and 0xA7 0x08 is 39 * 128 + 8 = 5000. 0x84 0x80 0x00 is 4 * 128 * 128
  // = 65536. The five bytes 0x8F 0xFF 0xFF 0xFF 0x7F set all 32 bits, which is -1 as a signed
  // width.
  const Case cases[] = {
      {"width 0", {0x02, 0x01, 0x00}, false},
      {"height 0", {0x03, 0x01, 0x00}, false},
      {"negative width", {0x02, 0x05, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, false},
      {"width above the limit", {0x02, 0x02, 0xA7, 0x0A}, false},  // 5002
      // 65536 x 65536 cells: 2^32, zero in 32-bit arithmetic.
      {"overflowing area", {0x02, 0x03, 0x84, 0x80, 0x00, 0x03, 0x03, 0x84, 0x80, 0x00}, false},
      {"largest width", {0x02, 0x02, 0xA7, 0x08, 0x03, 0x01, 0x02}, true},  // 5000 x 2
      {"one cell", {0x02, 0x01, 0x01, 0x03, 0x01, 0x01}, true},
  };
  for (const Case& c : cases) {
    // Each size is run without and then with a one-cell lower layer chunk. A refused size must
    // throw even when the layer chunk follows. For an accepted size, the layer still takes Width x
    // Height whether the chunk fits (1 x 1) or not (5000 x 2).
    for (bool withLayer : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (withLayer ? " with layer" : ""));
      Bytes bytes = Concat({kHeader, c.size});
      if (withLayer) bytes = Concat({bytes, {0x47, 0x02, 0x07, 0x00}});
      // The closing 0x00 ends the chunk list.
      bytes.push_back(0x00);
      TRuxMap map;
      if (c.accepted) {
        Load(map, bytes);
        if (withLayer) {
          EXPECT_EQ(map.LowerLayer.Width(), map.Width);
          EXPECT_EQ(map.LowerLayer.Cells().size(), size_t(map.Width) * size_t(map.Height));
        }
      } else {
        EXPECT_THROW(Load(map, bytes), EStreamReadError);
      }
    }
  }
  // Resize refuses 65536 x 65536 by itself and leaves the layer at the 20 x 15 a new layer starts
  // with.
  TRuxMapLayer layer(0);
  EXPECT_THROW(layer.Resize(65536, 65536), EStreamReadError);
  EXPECT_EQ(layer.Width(), 20);  // unchanged
}

// Only the header $$$m is accepted. A ten-character header is refused, and so is a file whose last
// header character is changed to 'f'. A file cut short by four bytes also fails, and each case
// raises EStreamReadError.
TEST(LD_Map, OnlyTheHeaderOfOurWriterIsRead) {
  TRuxMap map;
  Bytes unit = Concat({{0x0A}, {'R', 'u', 'x', 'M', 'a', 'p', 'U', 'n', 'i', 't'}, {0x00}});
  EXPECT_THROW(Load(map, unit), EStreamReadError);
  Bytes other = SmallMapFile();
  other[4] = 'f';
  EXPECT_THROW(Load(map, other), EStreamReadError);
  Bytes truncated = SmallMapFile();
  truncated.resize(truncated.size() - 4);
  EXPECT_THROW(Load(map, truncated), EStreamReadError);
}

// Mode 0 wraps nothing, 1 wraps vertically, 2 horizontally and 3 both; mode 4 wraps nothing. Both
// layers get the same flags.
TEST(LD_Map, WrapModeSetsTheLayerFlags) {
  struct Case {
    uint8_t mode;
    bool horizontal, vertical;
  };
  const Case cases[] = {
      {0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}, {4, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    TRuxMap map;
    Load(map, Concat({kHeader, {0x0B, 0x01, c.mode, 0x00}}));
    EXPECT_EQ(map.LowerLayer.HorizontalWrap, c.horizontal);
    EXPECT_EQ(map.UpperLayer.HorizontalWrap, c.horizontal);
    EXPECT_EQ(map.LowerLayer.VerticalWrap, c.vertical);
    EXPECT_EQ(map.UpperLayer.VerticalWrap, c.vertical);
  }
}

// A new layer is 20 x 15, and Tile returns -1 outside it. Horizontal wrap shifts x by one width
// only: -1 and 39 both read column 19, but -21 stays outside. y = -1 stays outside until
// VerticalWrap is set. After that, (20, -1) wraps both ways to (0, 14).
TEST(LD_Map, TileWrapsOnceAndIsMinusOneOutside) {
  TRuxMapLayer layer(0);
  layer.SetTile(19, 0, 77);
  layer.SetTile(0, 14, 55);
  EXPECT_EQ(layer.Tile(-1, 0), -1);
  EXPECT_EQ(layer.Tile(0, 15), -1);
  layer.HorizontalWrap = true;
  EXPECT_EQ(layer.Tile(-1, 0), 77);
  EXPECT_EQ(layer.Tile(39, 0), 77);
  EXPECT_EQ(layer.Tile(-21, 0), -1);  // one width only
  EXPECT_EQ(layer.Tile(0, -1), -1);
  layer.VerticalWrap = true;
  EXPECT_EQ(layer.Tile(20, -1), 55);
}

// The layer starts filled with 10000. After Resize to 2 x 3, cell (1, 1) = 5 lies inside both
// sizes and lands at index 1 * 2 + 1 = 3. Cell (2, 0) = 6 is past the new width and is dropped,
// and new cells take the fill.
TEST(LD_Map, ResizeKeepsTheCellsInsideBothSizes) {
  TRuxMapLayer layer(10000);
  layer.Resize(3, 2);
  layer.SetTile(1, 1, 5);
  layer.SetTile(2, 0, 6);
  layer.Resize(2, 3);
  EXPECT_EQ(layer.Cells(), (std::vector<uint16_t>{10000, 10000, 10000, 5, 10000, 10000}));
}

// The event gets one AddNew page yet loads back with two pages. Events.Get looks events up by ID,
// starting from 1.
TEST(LD_Map, EventsAndPanoramaRoundTripAndClearRestoresDefaults) {
  TRuxMap map;
  map.ChipSetID = 4;
  map.PanoramaUsed = true;
  map.PanoramaName = "Sky";
  map.PanoramaAutoH = true;
  map.PanoramaSpeedH = -3;
  map.FileSaveCount = 12;
  TRuxEventItem* event = map.Events.AddNew();
  event->Name = "Door";
  event->X = 2;
  event->Pages.AddNew();

  TMemoryStream stream;
  map.SaveMapToStream(stream);
  EXPECT_EQ(map.FileSaveCount, 12);  // Writing a stream does not count a save.
  // Rewinds the stream so the load starts at the header just written.
  stream.Seek(0);
  TRuxMap copy;
  copy.LoadMapFromStream(stream);
  EXPECT_EQ(copy.ChipSetID, 4);
  EXPECT_TRUE(copy.PanoramaUsed);
  EXPECT_EQ(copy.PanoramaName, "Sky");
  EXPECT_EQ(copy.PanoramaSpeedH, -3);
  EXPECT_EQ(copy.FileSaveCount, 12);
  ASSERT_EQ(copy.Events.Count(), 1);
  EXPECT_EQ(copy.Events.Get(1).Name, "Door");
  EXPECT_EQ(copy.Events.Get(1).Pages.Count(), 2);

  // Modified is set first so the test shows that Clear resets it. Clear also restores 20 x 15
  // layers (300 cells), ChipSetID 1, a save count of 0, no events and the upper fill 10000.
  copy.Modified = true;
  copy.Clear();
  EXPECT_EQ(copy.ChipSetID, 1);
  EXPECT_EQ(copy.Width, 20);
  EXPECT_EQ(copy.Height, 15);
  EXPECT_EQ(copy.Events.Count(), 0);
  EXPECT_EQ(copy.FileSaveCount, 0);
  EXPECT_FALSE(copy.Modified);
  EXPECT_EQ(copy.LowerLayer.Cells().size(), 300u);
  EXPECT_EQ(copy.UpperLayer.Tile(0, 0), 10000);
}

// MapFileName pads the ID to four digits under data/ and leaves longer IDs as they are. Unlike
// SaveMapToStream, SaveMapFile counts a save and clears Modified. LoadMap takes a game folder and
// an ID, and a missing file raises std::runtime_error.
TEST(LD_Map, FilesAreNamedByMapIDAndSavedWithTheReadableHeader) {
  EXPECT_EQ(TRuxBaseMapUnit::MapFileName(1), "data/0001.m");
  EXPECT_EQ(TRuxBaseMapUnit::MapFileName(12345), "data/12345.m");

  const std::filesystem::path folder = std::filesystem::path(TALMOR_BINARY_DIR) / "test-map-folder";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "data");
  TRuxMap map;
  map.Width = 4;
  map.Modified = true;
  map.SaveMapFile((folder / "data" / "12345.m").string());
  EXPECT_EQ(map.FileSaveCount, 1);
  EXPECT_FALSE(map.Modified);

  TRuxMap copy;
  copy.LoadMap(folder.string(), 12345);
  EXPECT_EQ(copy.ID, 12345);
  EXPECT_EQ(copy.Width, 4);
  EXPECT_EQ(copy.FileSaveCount, 1);
  EXPECT_THROW(copy.LoadMap(folder.string(), 2), std::runtime_error);

  // A map that is a link out of the game folder is not played, however good it is; a
  // link that stays inside is.
  std::filesystem::create_directories(folder / "elsewhere");
  map.SaveMapFile((folder / "elsewhere" / "0001.m").string());
  const std::filesystem::path game = folder / "game";
  std::filesystem::create_directories(game / "data");
  // The game folder's data/0001.m points into a sibling folder. data/0003.m in the first folder is
  // a relative link to 12345.m in the same directory. Only the first is refused, and its message
  // names the file.
  std::filesystem::create_symlink(folder / "elsewhere" / "0001.m", game / "data" / "0001.m");
  std::filesystem::create_symlink("12345.m", folder / "data" / "0003.m");
  std::string message;
  try {
    copy.LoadMap(game.string(), 1);
  } catch (const std::exception& error) {
    message = error.what();
  }
  EXPECT_NE(message.find("0001.m: leads outside the game folder"), std::string::npos) << message;
  copy.LoadMap(folder.string(), 3);
  EXPECT_EQ(copy.Width, 4);
  std::filesystem::remove_all(folder);
}
