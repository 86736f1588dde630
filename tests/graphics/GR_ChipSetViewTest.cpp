/*
 * Tests how the map view splits its tile drawing around the characters. TRuxMapOrigin::FromScroll
 * turns scroll and shake into a tile and pixel origin, and TRuxMapCells collects each cell's lower
 * and upper tile through two callbacks. DrawBottomPass draws the backdrop and the tiles without
 * the kAbove flag under the characters, and DrawTopPass draws only the flagged tiles over them.
 * The fixture builds a synthetic map, flags lower tile 5003 and upper tile 5, and CompareView
 * checks each fully visible cell against the colours the tile rules predict. Message-window rows
 * and character bands are checked with tables of boundary cases.
 */
#include "graphics/GR_ChipSetView.h"

#include <gtest/gtest.h>

#include "base/GameFolders.h"
#include "data/LD_ChipSet.h"
#include "graphics/TileFixture.h"
#include "graphics/TileRules.h"

namespace {

using TileRules::ExpectedCellColours;
using TileRules::ExpectedQuarters;

// Background CompareView expects when a cell's layers callback sets none, for example a cell
// outside the map.
constexpr uint16_t kBlack = 0;
constexpr uint16_t kBackdrop = 0xF800;   // Red: the panorama's cells.
constexpr uint16_t kCharacter = 0x07E0;  // Green: everything drawn between the passes.

// A 25 x 20 map of ordinary tiles 5000..5005 (5001 blank, 5002 with a hole),
// water at its right edge, and upper tile 5 (star) or 1 (holed, no star) in
// every third column; lower tile 5003 is a star tile.
class GR_ChipSetView : public ::testing::Test {
protected:
  // CompareView walks columns -1..20 and rows -1..15, so with these sizes and the shifted origins
  // some visited cells fall outside the map and get -1 from LowerAt and UpperAt.
  static constexpr int kWidth = 25, kHeight = 20;

  // The kAbove bits set here are the only star tiles, and LowerStar and UpperStar below must name
  // the same numbers, or the expected passes disagree with the drawn ones.
  void SetUp() override {
    SetGameFolder(TileFixture::kFolder);
    m_chipSet.FileName = TileFixture::kChipSetName;
    m_chipSet.LowerPassageTable[TRuxChipSetItem::TileIndex(5003)] |= TRuxChipSetItem::kAbove;
    m_chipSet.UpperPassageTable[5] |= TRuxChipSetItem::kAbove;
    m_graphic.SetChipSet(&m_chipSet);
    m_graphic.SetTransparent(true);
  }

  // The last column holds water with a different layout each row, for example y = 3 gives 1000 +
  // 150 + 3 = 1153. Elsewhere the tiles cycle diagonally through 5000..5005, for example x = 2, y
  // = 5 gives 5001, the blank tile.
  static int LowerAt(int x, int y) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return -1;
    return x == kWidth - 1 ? 1000 + 50 * (y % 16) + y : 5000 + (x + y) % 6;
  }
  // Tile 10000 is upper entry 0, which is empty, so only every third column carries an upper tile,
  // alternating by row between the holed 10001 and the star 10005.
  static int UpperAt(int x, int y) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return -1;
    if (x % 3 != 0) return 10000;
    return y % 2 ? 10005 : 10001;
  }
  bool LowerStar(int number) const { return number == 5003; }
  bool UpperStar(int number) const { return number == 10005; }

  // The static LowerAt and UpperAt serve as the lookups, so cells beyond the map edge come back as
  // -1.
  TRuxMapCells Collect(const TRuxMapOrigin& origin) {
    TRuxMapCells cells;
    cells.Collect(origin, &m_chipSet, LowerAt, UpperAt);
    return cells;
  }

  // Compares every cell that lies wholly on the board.
  template <class TLayers>
  int CompareView(const TOrlithBoard& board, const TRuxMapCells& cells, TLayers layersOf) {
    // Partly visible cells are skipped, because their expected colours would have to be clipped.
    // The layersOf callback decides the background and the stack of expected layers for each cell,
    // given the cell and its screen y.
    int wrongCells = 0;
    for (int row = -1; row < 16; ++row)
      for (int column = -1; column < 21; ++column) {
        const int x = cells.ScreenX(column), y = cells.ScreenY(row);
        if (x < 0 || y < 0 || x + 16 > board.Width() || y + 16 > board.Height()) continue;
        const TRuxMapCells::TCell& cell = cells.At(column, row);
        uint16_t background = kBlack;
        std::vector<std::optional<TileRules::TQuarters>> layers;
        layersOf(cell, y, background, layers);
        const auto expected = ExpectedCellColours(m_graphic.Sheet, background, layers);
        const std::string what = "column " + std::to_string(column) + " row " +
                                 std::to_string(row) + " lower " + std::to_string(cell.Lower);
        if (TileRules::CompareCell(board, x, y, expected, what) > 0) ++wrongCells;
      }
    return wrongCells;
  }

  TRuxChipSetItem m_chipSet{1};
  TRuxChipSetGraphic m_graphic;
};

// Clipped to the board because a cell's screen position is negative when the origin is shifted by
// a pixel offset or tile -1.
void FillCell(TOrlithBoard& board, int x, int y, uint16_t colour) {
  for (int j = std::max(y, 0); j < std::min(y + 16, board.Height()); ++j)
    for (int i = std::max(x, 0); i < std::min(x + 16, board.Width()); ++i)
      board.ScanLine(j)[i] = colour;
}

}  // namespace

TEST(GR_ChipSetViewOrigin, ScrollAndShakeTruncateTowardZero) {
  struct Case {
    int scrollX, scrollY, shakeX, shakeY;
    TRuxMapOrigin origin;
  };
  // Scroll values are in sixteenths of a pixel and shake is subtracted. For example, 4808 / 16 =
  // 300 pixels gives tile 18 and pixel 12, and with shake 3 it becomes 297, so tile 18 and pixel
  // 9. Division truncates toward zero, so -20 gives tile -1 and pixel -4 rather than tile -2 and
  // pixel 12.
  const Case cases[] = {
      {0, 0, 0, 0, {0, 0, 0, 0}},
      {4808, 3840 + 40, 0, 0, {18, 15, 12, 2}},
      {4808, 256, 3, -2, {18, 1, 9, 2}},
      {0, 0, 5, 5, {0, 0, -5, -5}},   // Shaken past the corner: the map moves right.
      {0, 0, 20, 0, {-1, 0, -4, 0}},  // -320: cell -1 starts 4 pixels in.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.scrollX << ", " << c.scrollY << " shake " << c.shakeX << ", " << c.shakeY);
    const TRuxMapOrigin origin =
        TRuxMapOrigin::FromScroll(c.scrollX, c.scrollY, c.shakeX, c.shakeY);
    EXPECT_EQ(origin.TileX, c.origin.TileX);
    EXPECT_EQ(origin.TileY, c.origin.TileY);
    EXPECT_EQ(origin.PixelX, c.origin.PixelX);
    EXPECT_EQ(origin.PixelY, c.origin.PixelY);
  }
}

// Under the characters: the backdrop where the lower tile leaves gaps, then the
// tiles without the star; over them: the star tiles only. Outside the map
// nothing is drawn, not even the backdrop.
TEST_F(GR_ChipSetView, PassesDrawTilesUnderAndOverTheCharacters) {
  // The second and third origins put column or row -1 and partial cells on the board, which tests
  // the edges of the passes.
  for (const TRuxMapOrigin origin :
       {TRuxMapOrigin{0, 0, 0, 0}, TRuxMapOrigin{-1, -1, 5, 9}, TRuxMapOrigin{7, 6, 15, 1}}) {
    SCOPED_TRACE(testing::Message() << "origin " << origin.TileX << ", " << origin.TileY << " + "
                                    << origin.PixelX << ", " << origin.PixelY);
    const int frameCount = 30;
    const TRuxMapCells cells = Collect(origin);
    TOrlithBoard board;
    int backdrops = 0;
    // Each call of the backdrop callback paints a red cell. The count must equal the number of
    // in-map cells whose lower tile is not opaque, including partly visible ones, so the backdrop
    // goes only where the lower tile leaves gaps.
    DrawBottomPass(board, m_graphic, cells, frameCount, TRuxCoveredRows::None, [&](int x, int y) {
      ++backdrops;
      FillCell(board, x, y, kBackdrop);
    });
    int gaps = 0;
    for (int row = -1; row < 16; ++row)
      for (int column = -1; column < 21; ++column) {
        const int lower = cells.At(column, row).Lower;
        if (lower >= 0 && !m_graphic.IsOpaque(lower)) ++gaps;
      }
    EXPECT_EQ(backdrops, gaps);
    EXPECT_GT(gaps, 0);
    // Expected bottom pass: red behind any non-opaque lower tile, then every layer except the star
    // ones.
    EXPECT_EQ(CompareView(board, cells,
                          [&](const TRuxMapCells::TCell& cell, int, uint16_t& background,
                              std::vector<std::optional<TileRules::TQuarters>>& layers) {
                            if (cell.Lower < 0) return;
                            if (!m_graphic.IsOpaque(cell.Lower)) background = kBackdrop;
                            if (!LowerStar(cell.Lower))
                              layers.push_back(ExpectedQuarters(cell.Lower, frameCount, {}));
                            if (!UpperStar(cell.Upper))
                              layers.push_back(ExpectedQuarters(cell.Upper, frameCount, {}));
                          }),
              0);

    // Refilled green so that every pixel the top pass leaves alone reads as the character colour
    // 0x07E0.
    board.FillColor(board.GetRect(), 0, 255, 0);
    DrawTopPass(board, m_graphic, cells, frameCount);
    EXPECT_EQ(CompareView(board, cells,
                          [&](const TRuxMapCells::TCell& cell, int, uint16_t& background,
                              std::vector<std::optional<TileRules::TQuarters>>& layers) {
                            background = kCharacter;
                            if (LowerStar(cell.Lower))
                              layers.push_back(ExpectedQuarters(cell.Lower, frameCount, {}));
                            if (UpperStar(cell.Upper))
                              layers.push_back(ExpectedQuarters(cell.Upper, frameCount, {}));
                          }),
              0);
  }
}

// Covered bottom rows lose their bottom-pass tiles and backdrop, but the top pass still draws star
// tiles there. PixelY 4 shifts the rows so that cells straddle the cover line at 160.
TEST_F(GR_ChipSetView, MessageWindowRowsSkipOnlyTheBottomPass) {
  const TRuxMapOrigin origin{0, 0, 0, 4};
  const TRuxMapCells cells = Collect(origin);
  TOrlithBoard board;
  int backdropsBelow = 0;
  DrawBottomPass(board, m_graphic, cells, 0, TRuxCoveredRows::Bottom, [&](int, int y) {
    if (y >= 160) ++backdropsBelow;
  });
  DrawTopPass(board, m_graphic, cells, 0);
  EXPECT_EQ(backdropsBelow, 0);
  EXPECT_EQ(CompareView(board, cells,
                        [&](const TRuxMapCells::TCell& cell, int y, uint16_t&,
                            std::vector<std::optional<TileRules::TQuarters>>& layers) {
                          // The cover is judged by each cell's top screen y, matching
                          // IsRowCovered, so a cell starting at 156 still expects its bottom
                          // layers.
                          const bool covered = y >= 160;
                          if (!covered && !LowerStar(cell.Lower))
                            layers.push_back(ExpectedQuarters(cell.Lower, 0, {}));
                          if (!covered && !UpperStar(cell.Upper))
                            layers.push_back(ExpectedQuarters(cell.Upper, 0, {}));
                          if (LowerStar(cell.Lower))
                            layers.push_back(ExpectedQuarters(cell.Lower, 0, {}));
                          if (UpperStar(cell.Upper))
                            layers.push_back(ExpectedQuarters(cell.Upper, 0, {}));
                        }),
            0);
}

TEST(GR_ChipSetViewRows, MessageWindowBands) {
  struct Case {
    TRuxCoveredRows covered;
    int y;
    bool hidden;
  };
  // Boundary cases: Top covers y up to 64, Middle covers 80 to 144, and Bottom covers 160 and
  // below. Each band is checked on both sides of its edge, and None covers nothing.
  const Case cases[] = {
      {TRuxCoveredRows::None, 0, false},     {TRuxCoveredRows::None, 200, false},
      {TRuxCoveredRows::Top, -16, true},     {TRuxCoveredRows::Top, 64, true},
      {TRuxCoveredRows::Top, 65, false},     {TRuxCoveredRows::Middle, 79, false},
      {TRuxCoveredRows::Middle, 80, true},   {TRuxCoveredRows::Middle, 144, true},
      {TRuxCoveredRows::Middle, 145, false}, {TRuxCoveredRows::Bottom, 159, false},
      {TRuxCoveredRows::Bottom, 160, true},  {TRuxCoveredRows::Bottom, 240, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsRowCovered(c.covered, c.y), c.hidden) << static_cast<int>(c.covered) << " " << c.y;
}

TEST(GR_ChipSetViewBands, CharactersFallInTheBandOfTheirBottomEdge) {
  struct Case {
    int pixelY, screenY, band;
  };
  // Every case fits band = floor((screenY + PixelY - 1) / 16). Bands run from -1 to 16, and
  // anything outside is kNoBand. For example, PixelY 5 and screenY 12 give 16 / 16 rounded down
  // after subtracting one, which is 1.
  const Case cases[] = {
      {0, -16, TRuxMapCells::kNoBand},
      {0, -15, -1},
      {0, 0, -1},
      {0, 1, 0},
      {0, 16, 0},
      {0, 17, 1},
      {0, 272, 16},
      {0, 273, TRuxMapCells::kNoBand},
      {5, -5, -1},
      {5, -4, 0},
      {5, 11, 0},
      {5, 12, 1},
      {-5, 5, -1},
      {-5, 6, 0},
  };
  for (const Case& c : cases) {
    TRuxMapCells cells;
    cells.Origin.PixelY = c.pixelY;
    EXPECT_EQ(cells.CharacterBand(c.screenY), c.band) << c.pixelY << " " << c.screenY;
  }
}
