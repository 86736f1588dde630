#include "graphics/GR_ChipSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/GameFolders.h"
#include "data/DataBaseObj.h"
#include "data/LD_ChipSet.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "data/StreamUtils.h"
#include "device/OrlithBitmap.h"
#include "device/PngWriter.h"
#include "graphics/TileFixture.h"
#include "graphics/TileRules.h"

namespace {

using TileRules::ExpectedCellColours;
using TileRules::ExpectedQuarters;

class GR_ChipSet : public ::testing::Test {
protected:
  void SetUp() override {
    SetGameFolder(TileFixture::kFolder);
    m_chipSet.FileName = TileFixture::kChipSetName;
    m_graphic.SetChipSet(&m_chipSet);
    m_graphic.SetTransparent(true);
  }

  // Background of the board: no colour of the fixture palette.
  static constexpr uint16_t kBackground = 0xFFFF;

  TRuxChipSetItem m_chipSet{1};
  TRuxChipSetGraphic m_graphic;
};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

// The committed pictures, map, database and map tree are what the fixture's
// builders make. With TALMOR_WRITE_FIXTURES set, the files are written first.
TEST(GR_ChipSetFixture, FilesAreThoseOfTheirBuilders) {
  const std::string data = TileFixture::kFolder + "/data/";
  const std::pair<const char*, TileFixture::TPicture> pictures[] = {
      {TileFixture::kChipSetName, TileFixture::ChipSetPicture()},
      {TileFixture::kCharSetName, TileFixture::CharSetPicture()}};
  // Built as the streams hold them: saving through the files would count the save.
  std::vector<std::pair<std::string, TMemoryStream>> files;
  TRuxMap map;
  TileFixture::BuildMap(map);
  map.SaveMapToStream(files.emplace_back("0001.m", TMemoryStream()).second);
  TRuxDataBase dataBase;
  TileFixture::BuildDataBase(dataBase);
  dataBase.SaveSections(files.emplace_back("$$$.b", TMemoryStream()).second, false);
  TRuxMapTree tree;
  TileFixture::BuildMapTree(tree);
  tree.SaveTreeToStream(files.emplace_back("$$$.f", TMemoryStream()).second);

  if (std::getenv("TALMOR_WRITE_FIXTURES")) {
    std::filesystem::create_directories(data);
    for (const auto& [name, picture] : pictures)
      WritePalettePng(data + name + ".png", picture.Width, picture.Height, picture.Indices.data(),
                      picture.Palette);
    for (const auto& [name, stream] : files)
      std::ofstream(data + name, std::ios::binary)
          .write(reinterpret_cast<const char*>(stream.Bytes().data()),
                 static_cast<std::streamsize>(stream.Bytes().size()));
  }
  for (const auto& [name, picture] : pictures) {
    SCOPED_TRACE(name);
    const TOrlithBitmap bitmap = DecodePictureFile(data + name + ".png");
    ASSERT_EQ(bitmap.Width(), picture.Width);
    ASSERT_EQ(bitmap.Height(), picture.Height);
    EXPECT_EQ(bitmap.Pixels(), picture.Indices);
    EXPECT_EQ(bitmap.Palette, picture.Palette);
  }
  for (const auto& [name, stream] : files) EXPECT_EQ(ReadFile(data + name), stream.Bytes()) << name;

  // The game's own readers take them: the map's tile set is the fixture's.
  TRuxDataBase loaded;
  loaded.LoadFromFile(TileFixture::kFolder);
  TRuxMap loadedMap;
  loadedMap.LoadMap(TileFixture::kFolder, TileFixture::kMapId);
  EXPECT_EQ(loaded.ChipSet().Get(loadedMap.ChipSetID).FileName, TileFixture::kChipSetName);
  TRuxMapTree loadedTree;
  loadedTree.LoadTree(TileFixture::kFolder);
  EXPECT_EQ(loadedTree.StartLocation.PartyMapID, TileFixture::kMapId);
}

// Every cell of the fixture map, drawn tile by tile as the field draws both
// layers, shows the quarters the layout rules give for its number, at frame
// counts across both water orders and speeds and the animated tiles' frames.
TEST_F(GR_ChipSet, FixtureMapComposesEveryCellByTheRules) {
  TRuxMap map;
  map.LoadMap(TileFixture::kFolder, TileFixture::kMapId);
  ASSERT_EQ(map.Width, TileFixture::kMapWidth);
  ASSERT_EQ(map.Height, TileFixture::kMapHeight);
  struct Case {
    int order, speed, frameCount;
  };
  const Case cases[] = {{0, 0, 0},  {0, 0, 30}, {0, 0, 53}, {0, 0, 77}, {0, 0, 96},
                        {0, 1, 40}, {1, 0, 50}, {1, 1, 25}, {1, 1, 36}, {1, 0, 1000}};
  TOrlithBoard board(TileFixture::kMapWidth * 16, TileFixture::kMapHeight * 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "order " << c.order << " speed " << c.speed << " frame " << c.frameCount);
    m_chipSet.AnimationType = c.order;
    m_chipSet.AnimationSpeed = c.speed;
    board.FillColor(board.GetRect(), 255, 255, 255);
    for (int y = 0; y < map.Height; ++y)
      for (int x = 0; x < map.Width; ++x) {
        m_graphic.DrawTile(board, 16 * x, 16 * y, map.LowerLayer.Tile(x, y), c.frameCount);
        m_graphic.DrawTile(board, 16 * x, 16 * y, map.UpperLayer.Tile(x, y), c.frameCount);
      }
    int wrongCells = 0;
    for (int y = 0; y < map.Height; ++y)
      for (int x = 0; x < map.Width; ++x) {
        const int lower = map.LowerLayer.Tile(x, y), upper = map.UpperLayer.Tile(x, y);
        const TileRules::TWaterTiming timing{c.order, c.speed};
        const auto expected = ExpectedCellColours(m_graphic.Sheet, kBackground,
                                                  {ExpectedQuarters(lower, c.frameCount, timing),
                                                   ExpectedQuarters(upper, c.frameCount, timing)});
        const std::string what = "cell (" + std::to_string(x) + ", " + std::to_string(y) +
                                 ") lower " + std::to_string(lower) + " upper " +
                                 std::to_string(upper);
        if (TileRules::CompareCell(board, 16 * x, 16 * y, expected, what) > 0) ++wrongCells;
      }
    EXPECT_EQ(wrongCells, 0);
  }
}

TEST_F(GR_ChipSet, WaterStepsFollowOrderAndSpeed) {
  struct Case {
    int order, speed;
    std::vector<int> frameCounts, steps;
  };
  const Case cases[] = {
      {0, 0, {0, 23, 24, 48, 72, 96}, {0, 0, 2, 4, 2, 0}},
      {0, 1, {0, 12, 24, 36, 48}, {0, 2, 4, 2, 0}},
      {1, 0, {0, 24, 48, 72}, {0, 2, 4, 0}},
      {5, 3, {11, 12, 24, 36}, {0, 2, 4, 0}},
  };
  for (const Case& c : cases) {
    m_chipSet.AnimationType = c.order;
    m_chipSet.AnimationSpeed = c.speed;
    for (size_t i = 0; i < c.frameCounts.size(); ++i) {
      SCOPED_TRACE(testing::Message()
                   << "order " << c.order << " speed " << c.speed << " frame " << c.frameCounts[i]);
      const TRuxTilePieces pieces = m_graphic.TilePieces(0, c.frameCounts[i]);
      ASSERT_EQ(pieces.Count, 1);
      EXPECT_EQ(pieces.Sources[0], (TOrlithRect{8 * c.steps[i], 64, 8 * c.steps[i] + 16, 80}));
    }
  }
}

// Contiguous quarters are one 16 x 16 copy; a deep corner breaks them up.
TEST_F(GR_ChipSet, QuartersLyingTogetherAreOneCopy) {
  const TRuxTilePieces plain = m_graphic.TilePieces(0, 0);
  EXPECT_EQ(plain.Count, 1);
  const TRuxTilePieces corner = m_graphic.TilePieces(50, 0);
  ASSERT_EQ(corner.Count, 4);
  EXPECT_EQ(corner.Sources[0], (TOrlithRect{0, 80, 8, 88}));  // Deep top-left (0,10).
  EXPECT_EQ(corner.Sources[1], (TOrlithRect{8, 64, 16, 72}));
  const TRuxTilePieces kind1 = m_graphic.TilePieces(1003, 0);
  ASSERT_EQ(kind1.Count, 4);
  EXPECT_EQ(kind1.Sources[0], (TOrlithRect{48, 48, 56, 56}));  // (6,6)
  EXPECT_EQ(kind1.Sources[1], (TOrlithRect{56, 48, 64, 56}));  // (7,6)
  EXPECT_EQ(m_graphic.TilePieces(4049, 0).Count, 1);           // Sample tile of a block.
  EXPECT_EQ(m_graphic.TilePieces(5000, 0).Count, 1);
}

TEST_F(GR_ChipSet, AnimatedTileFramesLastSixCounts) {
  const int expectedFrame[] = {0, 0, 1, 1, 2, 3, 0, 0};
  const int frameCounts[] = {0, 5, 6, 11, 12, 18, 24, 29};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(frameCounts[i]);
    const TRuxTilePieces pieces = m_graphic.TilePieces(3100, frameCounts[i]);
    ASSERT_EQ(pieces.Count, 1);
    EXPECT_EQ(pieces.Sources[0].Top, 64 + 16 * expectedFrame[i]);
    EXPECT_EQ(pieces.Sources[0].Left, 80);
  }
}

TEST_F(GR_ChipSet, EntriesTellOpaqueAndEmptyTiles) {
  const auto& lower = m_graphic.LowerEntries;
  EXPECT_TRUE(m_graphic.IsOpaque(0));
  EXPECT_TRUE(m_graphic.IsOpaque(2999));
  EXPECT_TRUE(m_graphic.IsOpaque(3000));
  EXPECT_FALSE(m_graphic.IsOpaque(3100));  // Hole in its last frame.
  EXPECT_TRUE(m_graphic.IsOpaque(4100));
  EXPECT_FALSE(m_graphic.IsOpaque(4150));  // Hole in block 3.
  EXPECT_TRUE(m_graphic.IsOpaque(5000));
  EXPECT_FALSE(m_graphic.IsOpaque(5001));
  EXPECT_TRUE(lower[19].Empty);
  EXPECT_FALSE(m_graphic.IsOpaque(5002));
  EXPECT_FALSE(lower[20].Empty);
  EXPECT_TRUE(m_graphic.IsOpaque(5143));
  EXPECT_TRUE(m_graphic.UpperEntries[0].Empty);
  EXPECT_FALSE(m_graphic.UpperEntries[1].Empty);
  EXPECT_FALSE(m_graphic.UpperEntries[2].Empty);
  // Numbers no table describes are never opaque, whatever entry they would alias.
  for (int number : {-1, 3150, 3999, 4600, 4999, 5144, 9999, 10000})
    EXPECT_FALSE(m_graphic.IsOpaque(number)) << number;

  // Water counts as covered only when both of its regions are.
  m_graphic.Sheet.ScanLine(100)[50] = 0;  // Animated tile 0, outside the water.
  m_graphic.UpdateEntries();
  EXPECT_TRUE(m_graphic.IsOpaque(1000));
  EXPECT_FALSE(m_graphic.IsOpaque(3000));
  m_graphic.Sheet.ScanLine(127)[47] = 0;  // Last pixel of the narrow water region.
  m_graphic.UpdateEntries();
  EXPECT_FALSE(m_graphic.IsOpaque(0));
  EXPECT_FALSE(m_graphic.IsOpaque(2000));
}

// A blank tile is skipped while the sheet is transparent and drawn in colour
// 0 when it is not; numbers past the upper table clamp, those past 19999 draw nothing.
TEST_F(GR_ChipSet, BlankAndOutOfRangeTiles) {
  TOrlithBoard board(16, 16);
  auto drawn = [&](int number) {
    board.FillColor(board.GetRect(), 255, 255, 255);
    m_graphic.DrawTile(board, 0, 0, number, 0);
    return board.Pixel(3, 3);
  };
  EXPECT_EQ(drawn(10000), kBackground);
  EXPECT_EQ(drawn(5001), kBackground);
  m_graphic.SetTransparent(false);
  EXPECT_EQ(drawn(10000), m_graphic.Sheet.Colors()[0]);
  EXPECT_EQ(drawn(5001), m_graphic.Sheet.Colors()[0]);
  m_graphic.SetTransparent(true);

  const TRuxTilePieces clamped = m_graphic.TilePieces(10200, 0);
  ASSERT_EQ(clamped.Count, 1);
  EXPECT_EQ(clamped.Sources[0], (TOrlithRect{464, 240, 480, 256}));  // Upper tile 143.
  EXPECT_EQ(m_graphic.TilePieces(19999, 0).Sources[0], clamped.Sources[0]);
  for (int number : {-5, 3150, 3999, 4600, 4999, 5144, 9999, 20000, 65535}) {
    EXPECT_EQ(m_graphic.TilePieces(number, 0).Count, 0) << number;
    EXPECT_EQ(drawn(number), kBackground) << number;
  }
}

TEST_F(GR_ChipSet, TranslucencyBlendsTiles) {
  TOrlithBoard board(16, 16);
  board.FillColor(board.GetRect(), 0, 0, 0);
  m_graphic.SetTranslucency(7);  // Opacity 45.
  m_graphic.DrawTile(board, 0, 0, 5000, 0);
  const uint16_t source = m_graphic.Sheet.Colors()[m_graphic.Sheet.ScanLine(0)[192 + 2]];
  const int o = 46;  // Opacity + 1 weighs the source against a black board.
  const uint16_t expected =
      static_cast<uint16_t>((((source >> 11) * o >> 8) << 11) |
                            ((((source >> 5) & 63) * o >> 8) << 5) | ((source & 31) * o >> 8));
  EXPECT_EQ(board.Pixel(2, 0), expected);
  m_graphic.SetTranslucency(0);
  m_graphic.DrawTile(board, 0, 0, 5000, 0);
  EXPECT_EQ(board.Pixel(2, 0), source);
}

TEST_F(GR_ChipSet, LoadGraphicGoesThroughTheResourceLookupOnce) {
  EXPECT_EQ(m_graphic.FileName, TileFixture::kChipSetName);
  EXPECT_EQ(m_graphic.Sheet.ScanLine(0)[0], 1);
  // The same name again keeps the sheet as it is.
  m_graphic.Sheet.ScanLine(0)[0] = 77;
  m_graphic.LoadGraphic(TileFixture::kChipSetName);
  EXPECT_EQ(m_graphic.Sheet.ScanLine(0)[0], 77);

  // A missing picture is a warning: a blank sheet and blank entries.
  EXPECT_NO_THROW(m_graphic.LoadGraphic("NoSuchChips"));
  EXPECT_EQ(m_graphic.FileName, "NoSuchChips");
  EXPECT_TRUE(m_graphic.Sheet.IsEmptyRegion(m_graphic.Sheet.GetRect()));
  EXPECT_FALSE(m_graphic.IsOpaque(5000));
  EXPECT_TRUE(m_graphic.LowerEntries[18].Empty);
  EXPECT_NO_THROW(m_graphic.LoadGraphic("NoSuchChips"));

  // A name reaching out of the data folder loads nothing.
  EXPECT_NO_THROW(m_graphic.LoadGraphic("../data/ChipTest"));
  EXPECT_TRUE(m_graphic.Sheet.IsEmptyRegion(m_graphic.Sheet.GetRect()));
  EXPECT_EQ(m_graphic.Sheet.Width(), TRuxChipSetGraphic::kSheetWidth);

  // Names match whatever their case; no tile set clears the graphic.
  m_graphic.LoadGraphic("chiptest");
  EXPECT_EQ(m_graphic.Sheet.ScanLine(0)[0], 1);
  m_graphic.SetChipSet(nullptr);
  EXPECT_EQ(m_graphic.FileName, "");
  EXPECT_TRUE(m_graphic.Sheet.IsEmptyRegion(m_graphic.Sheet.GetRect()));
}
