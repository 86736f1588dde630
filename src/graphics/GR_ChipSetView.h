// The map as the field scene draws it each frame: the cells on screen, the
// bottom pass of tiles under the characters and the top pass of star tiles over them.
#pragma once

#include <array>
#include <functional>

#include "graphics/GR_ChipSet.h"

class TOrlithBoard;
class TRuxChipSetItem;

// Which map cell lies at the screen's corner and how far it starts left of
// and above it.
struct TRuxMapOrigin {
  int TileX = 0, TileY = 0;
  int PixelX = 0, PixelY = 0;

  // Scroll in 1/16 pixel, shake in pixels. Divisions and remainders truncate
  // toward zero, so a shake past the map's top-left corner moves the map right
  // or down with a negative pixel offset.
  static TRuxMapOrigin FromScroll(int scrollX, int scrollY, int shakeX, int shakeY);
};

// The message window's band that hides the rows of the bottom pass behind it.
enum class TRuxCoveredRows { None, Top, Middle, Bottom };

// The 22 x 17 cells of one frame (columns -1..20, rows -1..15) with their
// tile numbers and whether each tile is drawn above the characters.
class TRuxMapCells {
public:
  static constexpr int kFirst = -1, kColumns = 22, kRows = 17;
  // A character's band outside -1..16 is drawn in no band.
  static constexpr int kNoBand = 1000;

  struct TCell {
    int Lower = -1, Upper = -1;  // Negative: outside the map, nothing drawn.
    bool LowerStar = false, UpperStar = false;
  };

  TRuxMapOrigin Origin;

  // lowerAt and upperAt give the tile number at map (x, y) as the game map
  // reads it for play (wrapped on looping maps, substituted, negative outside);
  // the star flags come from the tile set's passage tables (none for null).
  template <class TLowerAt, class TUpperAt>
  void Collect(const TRuxMapOrigin& origin, const TRuxChipSetItem* chipSet, TLowerAt&& lowerAt,
               TUpperAt&& upperAt) {
    Origin = origin;
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column) {
        TCell& cell = m_cells[row * kColumns + column];
        cell.Lower = lowerAt(origin.TileX + column + kFirst, origin.TileY + row + kFirst);
        cell.Upper = upperAt(origin.TileX + column + kFirst, origin.TileY + row + kFirst);
        SetStars(cell, chipSet);
      }
  }

  // column -1..20, row -1..15.
  const TCell& At(int column, int row) const {
    return m_cells[(row - kFirst) * kColumns + (column - kFirst)];
  }
  // Screen position of a cell's top-left corner.
  int ScreenX(int column) const { return column * 16 - Origin.PixelX; }
  int ScreenY(int row) const { return row * 16 - Origin.PixelY; }

  // The band -1..16 in which a character of the middle layer whose anchor is
  // at screen y is drawn: band b holds b x 16 - oy < y <= b x 16 - oy + 16.
  // kNoBand for a character below or above every band.
  int CharacterBand(int screenY) const;

private:
  static void SetStars(TCell& cell, const TRuxChipSetItem* chipSet);

  std::array<TCell, kColumns * kRows> m_cells{};
};

// Whether the bottom pass skips a row whose top is at screen y.
bool IsRowCovered(TRuxCoveredRows covered, int y);

// Under the characters, row by row: where the lower tile does not cover its
// cell, the backdrop (the panorama's cell, may be empty) at the cell's screen
// position; then the lower and the upper tile unless they are star tiles.
// Cells outside the map and rows behind the message window are left alone.
void DrawBottomPass(TOrlithBoard& board, TRuxChipSetGraphic& graphic, const TRuxMapCells& cells,
                    int frameCount, TRuxCoveredRows covered,
                    const std::function<void(int x, int y)>& drawBackdrop);
// Over the characters: every star tile of both layers, in no row skipped.
void DrawTopPass(TOrlithBoard& board, TRuxChipSetGraphic& graphic, const TRuxMapCells& cells,
                 int frameCount);
