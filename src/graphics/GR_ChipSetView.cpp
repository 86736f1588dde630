// The map as the field scene draws it each frame: the cells on screen, the
// bottom pass of tiles under the characters and the top pass of star tiles over them.
#include "graphics/GR_ChipSetView.h"

#include "data/LD_ChipSet.h"
#include "device/OrlithSheet.h"

TRuxMapOrigin TRuxMapOrigin::FromScroll(int scrollX, int scrollY, int shakeX, int shakeY) {
  // Scroll counts 16 units per pixel and 256 per tile. Scroll x 4000 with no shake gives tile 15
  // and pixel 250 % 16 = 10.
  const int x = scrollX - shakeX * 16, y = scrollY - shakeY * 16;
  return {x / 256, y / 256, (x / 16) % 16, (y / 16) % 16};
}

void TRuxMapCells::SetStars(TCell& cell, const TRuxChipSetItem* chipSet) {
  // A tile is a star tile when the tile set's passage value has the kAbove bit. No tile set, or a
  // negative number, gives no star.
  cell.LowerStar = chipSet && cell.Lower >= 0 &&
                   (chipSet->LowerPassage(cell.Lower) & TRuxChipSetItem::kAbove) != 0;
  cell.UpperStar = chipSet && cell.Upper >= 0 &&
                   (chipSet->UpperPassage(cell.Upper) & TRuxChipSetItem::kAbove) != 0;
}

int TRuxMapCells::CharacterBand(int screenY) const {
  // Floor division: band b covers b x 16 < y + oy <= b x 16 + 16.
  const int shifted = screenY + Origin.PixelY - 1;
  // Integer division truncates toward zero, so negatives are rounded down by hand. With
  // Origin.PixelY 5, screen y 12 is band 1 and 11 is band 0; with PixelY 0, y -5 is band -1 and y
  // -20 is band -2, hence kNoBand.
  const int band = shifted >= 0 ? shifted / 16 : -((15 - shifted) / 16);
  return band >= -1 && band <= 16 ? band : kNoBand;
}

bool IsRowCovered(TRuxCoveredRows covered, int y) {
  switch (covered) {
  // Rows are 16 apart, offset by the pixel origin; each band's range catches the rows whose tops
  // fall behind that window position.
  case TRuxCoveredRows::Top: return y <= 64;
  case TRuxCoveredRows::Middle: return y >= 80 && y <= 144;
  case TRuxCoveredRows::Bottom: return y >= 160;
  case TRuxCoveredRows::None: break;
  }
  return false;
}

void DrawBottomPass(TOrlithBoard& board, TRuxChipSetGraphic& graphic, const TRuxMapCells& cells,
                    int frameCount, TRuxCoveredRows covered,
                    const std::function<void(int x, int y)>& drawBackdrop) {
  for (int row = TRuxMapCells::kFirst; row < TRuxMapCells::kFirst + TRuxMapCells::kRows; ++row) {
    const int y = cells.ScreenY(row);
    if (IsRowCovered(covered, y)) continue;
    for (int column = TRuxMapCells::kFirst; column < TRuxMapCells::kFirst + TRuxMapCells::kColumns;
         ++column) {
      const TRuxMapCells::TCell& cell = cells.At(column, row);
      // A negative lower tile skips the upper tile too.
      if (cell.Lower < 0) continue;
      const int x = cells.ScreenX(column);
      // The backdrop goes first so that the tile's own pixels cover it.
      if (drawBackdrop && !graphic.IsOpaque(cell.Lower)) drawBackdrop(x, y);
      // Star tiles are left for DrawTopPass, which must run after the characters are drawn for
      // them to appear above.
      if (!cell.LowerStar) graphic.DrawTile(board, x, y, cell.Lower, frameCount);
      if (cell.Upper >= 0 && !cell.UpperStar) graphic.DrawTile(board, x, y, cell.Upper, frameCount);
    }
  }
}

void DrawTopPass(TOrlithBoard& board, TRuxChipSetGraphic& graphic, const TRuxMapCells& cells,
                 int frameCount) {
  // No row is skipped for the message window here, and outside cells need no test: SetStars never
  // marks a negative tile as a star.
  for (int row = TRuxMapCells::kFirst; row < TRuxMapCells::kFirst + TRuxMapCells::kRows; ++row)
    for (int column = TRuxMapCells::kFirst; column < TRuxMapCells::kFirst + TRuxMapCells::kColumns;
         ++column) {
      const TRuxMapCells::TCell& cell = cells.At(column, row);
      const int x = cells.ScreenX(column), y = cells.ScreenY(row);
      if (cell.LowerStar) graphic.DrawTile(board, x, y, cell.Lower, frameCount);
      if (cell.UpperStar) graphic.DrawTile(board, x, y, cell.Upper, frameCount);
    }
}
