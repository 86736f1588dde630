// The tile-set picture of the current map and the drawing of one tile from it:
// water and automatic tiles composed from 8 x 8 quarters, animated water and tiles.
#include "graphics/GR_ChipSet.h"

#include <algorithm>

#include "base/GameFolders.h"
#include "base/GamePictures.h"
#include "data/LD_ChipSet.h"

namespace {

using TQuarters = std::array<TRuxChipCell, 4>;

// The quarters of each shape (0..49), top-left, top-right, bottom-left,
// bottom-right, as cells relative to the block's origin.
constexpr std::array<TQuarters, 50> kWaterShapes{{
    {{{0, 8}, {1, 8}, {0, 9}, {1, 9}}},  // 0
    {{{0, 6}, {1, 8}, {0, 9}, {1, 9}}},  // 1
    {{{0, 8}, {1, 6}, {0, 9}, {1, 9}}},  // 2
    {{{0, 6}, {1, 6}, {0, 9}, {1, 9}}},  // 3
    {{{0, 8}, {1, 8}, {0, 9}, {1, 7}}},  // 4
    {{{0, 6}, {1, 8}, {0, 9}, {1, 7}}},  // 5
    {{{0, 8}, {1, 6}, {0, 9}, {1, 7}}},  // 6
    {{{0, 6}, {1, 6}, {0, 9}, {1, 7}}},  // 7
    {{{0, 8}, {1, 8}, {0, 7}, {1, 9}}},  // 8
    {{{0, 6}, {1, 8}, {0, 7}, {1, 9}}},  // 9
    {{{0, 8}, {1, 6}, {0, 7}, {1, 9}}},  // 10
    {{{0, 6}, {1, 6}, {0, 7}, {1, 9}}},  // 11
    {{{0, 8}, {1, 8}, {0, 7}, {1, 7}}},  // 12
    {{{0, 6}, {1, 8}, {0, 7}, {1, 7}}},  // 13
    {{{0, 8}, {1, 6}, {0, 7}, {1, 7}}},  // 14
    {{{0, 6}, {1, 6}, {0, 7}, {1, 7}}},  // 15
    {{{0, 2}, {1, 8}, {0, 3}, {1, 9}}},  // 16
    {{{0, 2}, {1, 6}, {0, 3}, {1, 9}}},  // 17
    {{{0, 2}, {1, 8}, {0, 3}, {1, 7}}},  // 18
    {{{0, 2}, {1, 6}, {0, 3}, {1, 7}}},  // 19
    {{{0, 4}, {1, 4}, {0, 9}, {1, 9}}},  // 20
    {{{0, 4}, {1, 4}, {0, 9}, {1, 7}}},  // 21
    {{{0, 4}, {1, 4}, {0, 7}, {1, 9}}},  // 22
    {{{0, 4}, {1, 4}, {0, 7}, {1, 7}}},  // 23
    {{{0, 8}, {1, 2}, {0, 9}, {1, 3}}},  // 24
    {{{0, 8}, {1, 2}, {0, 7}, {1, 3}}},  // 25
    {{{0, 6}, {1, 2}, {0, 9}, {1, 3}}},  // 26
    {{{0, 6}, {1, 2}, {0, 7}, {1, 3}}},  // 27
    {{{0, 8}, {1, 8}, {0, 5}, {1, 5}}},  // 28
    {{{0, 6}, {1, 8}, {0, 5}, {1, 5}}},  // 29
    {{{0, 8}, {1, 6}, {0, 5}, {1, 5}}},  // 30
    {{{0, 6}, {1, 6}, {0, 5}, {1, 5}}},  // 31
    {{{0, 2}, {1, 2}, {0, 3}, {1, 3}}},  // 32
    {{{0, 4}, {1, 4}, {0, 5}, {1, 5}}},  // 33
    {{{0, 0}, {1, 4}, {0, 3}, {1, 9}}},  // 34
    {{{0, 0}, {1, 4}, {0, 3}, {1, 7}}},  // 35
    {{{0, 4}, {1, 0}, {0, 9}, {1, 3}}},  // 36
    {{{0, 4}, {1, 0}, {0, 7}, {1, 3}}},  // 37
    {{{0, 8}, {1, 2}, {0, 5}, {1, 1}}},  // 38
    {{{0, 6}, {1, 2}, {0, 5}, {1, 1}}},  // 39
    {{{0, 2}, {1, 8}, {0, 1}, {1, 5}}},  // 40
    {{{0, 2}, {1, 6}, {0, 1}, {1, 5}}},  // 41
    {{{0, 0}, {1, 0}, {0, 3}, {1, 3}}},  // 42
    {{{0, 0}, {1, 4}, {0, 1}, {1, 5}}},  // 43
    {{{0, 2}, {1, 2}, {0, 1}, {1, 1}}},  // 44
    {{{0, 4}, {1, 0}, {0, 5}, {1, 1}}},  // 45
    {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},  // 46
    {{{0, 8}, {1, 8}, {0, 9}, {1, 9}}},  // 47
    {{{0, 8}, {1, 8}, {0, 9}, {1, 9}}},  // 48
    {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},  // 49
}};

// Quarters of the automatic tiles, relative to a block of 6 x 8 cells; shape 49 is that block's
// top-left 2 x 2, drawn as one copy.
constexpr std::array<TQuarters, 50> kAutoShapes{{
    {{{2, 4}, {3, 4}, {2, 5}, {3, 5}}},  // 0
    {{{4, 0}, {3, 4}, {2, 5}, {3, 5}}},  // 1
    {{{2, 4}, {5, 0}, {2, 5}, {3, 5}}},  // 2
    {{{4, 0}, {5, 0}, {2, 5}, {3, 5}}},  // 3
    {{{2, 4}, {3, 4}, {2, 5}, {5, 1}}},  // 4
    {{{4, 0}, {3, 4}, {2, 5}, {5, 1}}},  // 5
    {{{2, 4}, {5, 0}, {2, 5}, {5, 1}}},  // 6
    {{{4, 0}, {5, 0}, {2, 5}, {5, 1}}},  // 7
    {{{2, 4}, {3, 4}, {4, 1}, {3, 5}}},  // 8
    {{{4, 0}, {3, 4}, {4, 1}, {3, 5}}},  // 9
    {{{2, 4}, {5, 0}, {4, 1}, {3, 5}}},  // 10
    {{{4, 0}, {5, 0}, {4, 1}, {3, 5}}},  // 11
    {{{2, 4}, {3, 4}, {4, 1}, {5, 1}}},  // 12
    {{{4, 0}, {3, 4}, {4, 1}, {5, 1}}},  // 13
    {{{2, 4}, {5, 0}, {4, 1}, {5, 1}}},  // 14
    {{{4, 0}, {5, 0}, {4, 1}, {5, 1}}},  // 15
    {{{0, 4}, {1, 4}, {0, 5}, {1, 5}}},  // 16
    {{{0, 4}, {5, 0}, {0, 5}, {1, 5}}},  // 17
    {{{0, 4}, {1, 4}, {0, 5}, {5, 1}}},  // 18
    {{{0, 4}, {5, 0}, {0, 5}, {5, 1}}},  // 19
    {{{2, 2}, {3, 2}, {2, 3}, {3, 3}}},  // 20
    {{{2, 2}, {3, 2}, {2, 3}, {5, 1}}},  // 21
    {{{2, 2}, {3, 2}, {4, 1}, {3, 3}}},  // 22
    {{{2, 2}, {3, 2}, {4, 1}, {5, 1}}},  // 23
    {{{4, 4}, {5, 4}, {4, 5}, {5, 5}}},  // 24
    {{{4, 4}, {5, 4}, {4, 1}, {5, 5}}},  // 25
    {{{4, 0}, {5, 4}, {4, 5}, {5, 5}}},  // 26
    {{{4, 0}, {5, 4}, {4, 1}, {5, 5}}},  // 27
    {{{2, 6}, {3, 6}, {2, 7}, {3, 7}}},  // 28
    {{{4, 0}, {3, 6}, {2, 7}, {3, 7}}},  // 29
    {{{2, 6}, {5, 0}, {2, 7}, {3, 7}}},  // 30
    {{{4, 0}, {5, 0}, {2, 7}, {3, 7}}},  // 31
    {{{0, 4}, {5, 4}, {0, 5}, {5, 5}}},  // 32
    {{{2, 2}, {3, 2}, {2, 7}, {3, 7}}},  // 33
    {{{0, 2}, {1, 2}, {0, 3}, {1, 3}}},  // 34
    {{{0, 2}, {1, 2}, {0, 3}, {5, 1}}},  // 35
    {{{4, 2}, {5, 2}, {4, 3}, {5, 3}}},  // 36
    {{{4, 2}, {5, 2}, {4, 1}, {5, 3}}},  // 37
    {{{4, 6}, {5, 6}, {4, 7}, {5, 7}}},  // 38
    {{{4, 0}, {5, 6}, {4, 7}, {5, 7}}},  // 39
    {{{0, 6}, {1, 6}, {0, 7}, {1, 7}}},  // 40
    {{{0, 6}, {5, 0}, {0, 7}, {1, 7}}},  // 41
    {{{0, 2}, {5, 2}, {0, 3}, {5, 3}}},  // 42
    {{{0, 2}, {1, 2}, {0, 7}, {1, 7}}},  // 43
    {{{0, 6}, {5, 6}, {0, 7}, {5, 7}}},  // 44
    {{{4, 2}, {5, 2}, {4, 7}, {5, 7}}},  // 45
    {{{0, 2}, {5, 2}, {0, 7}, {5, 7}}},  // 46
    {{{2, 4}, {3, 4}, {2, 5}, {3, 5}}},  // 47
    {{{2, 4}, {3, 4}, {2, 5}, {3, 5}}},  // 48
    {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},  // 49
}};

// The deep-water pieces that replace a quarter whose bit is set in the corner mask.
constexpr TQuarters kDeepCorners{{{0, 10}, {1, 10}, {0, 11}, {1, 11}}};
// Kind 2's corner pieces; they also replace the whole of shape 49 for kind 2.
constexpr TQuarters kDeepCornersKind2{{{0, 12}, {1, 12}, {0, 13}, {1, 13}}};

// Each animated tile is a column of 2 x 8 cells holding four 2 x 2 frames; (6, 8) is pixel (48,
// 64).
constexpr std::array<TRuxChipCell, 3> kAnimatedOrigins{{{6, 8}, {8, 8}, {10, 8}}};
// The origin of each automatic tile's 6 x 8 cell block.
constexpr std::array<TRuxChipCell, 12> kAutoOrigins{{{0, 16},
                                                     {6, 16},
                                                     {0, 24},
                                                     {6, 24},
                                                     {12, 0},
                                                     {18, 0},
                                                     {12, 8},
                                                     {18, 8},
                                                     {12, 16},
                                                     {18, 16},
                                                     {12, 24},
                                                     {18, 24}}};

// Layout of LowerEntries: 0..2 water kinds, 3..5 animated, 6..17 automatic, 18..161 ordinary; 18 +
// 144 equals kLowerCount.
constexpr int kWaterEntries = 3, kAnimatedFirst = 3, kAutoFirst = 6, kOrdinaryFirst = 18;
constexpr int kAnimatedCount = 3, kAutoCount = 12, kOrdinaryCount = 144;

// Six tiles to a row and 96 to a group of 16 rows, the second group 12 cells further right. Tile 7
// is cell (26, 2); tile 100 is cell (44, 0).
TRuxChipCell OrdinaryOrigin(int i) {
  return {24 + 12 * (i / 96) + 2 * (i % 6), 2 * ((i % 96) / 6)};
}

// Shifted by 48 tiles, so upper tile 0 is cell (36, 16), under the ordinary tiles of the second
// group, and tile 48 starts the next group at (48, 0).
TRuxChipCell UpperOrigin(int i) {
  return {36 + 12 * ((i + 48) / 96) + 2 * (i % 6), 2 * (((i + 48) % 96) / 6)};
}

// A rectangle of cells (origin plus offset) in pixels.
TOrlithRect CellRect(TRuxChipCell origin, int dx, int dy, int cellsWide, int cellsHigh) {
  // Origin (6, 8), offset 0, 2 x 8 cells gives {48, 64, 64, 128}.
  const int left = (origin.X + dx) * TRuxChipSetGraphic::kQuarterSize;
  const int top = (origin.Y + dy) * TRuxChipSetGraphic::kQuarterSize;
  return {left, top, left + cellsWide * TRuxChipSetGraphic::kQuarterSize,
          top + cellsHigh * TRuxChipSetGraphic::kQuarterSize};
}

TRuxTilePieces Block(TRuxChipCell origin) {
  TRuxTilePieces pieces;
  pieces.Count = 1;
  pieces.Sources[0] = CellRect(origin, 0, 0, 2, 2);
  return pieces;
}

// Four quarters that lie as one 2 x 2 block are one copy.
TRuxTilePieces Compose(TRuxChipCell origin, const TQuarters& q) {
  // Water shape 0 is (0, 8), (1, 8), (0, 9), (1, 9), one block at (0, 8). Shape 1's top-left (0,
  // 6) breaks the run, so it takes four copies.
  const bool contiguous = q[1].X == q[0].X + 1 && q[1].Y == q[0].Y && q[2].X == q[0].X &&
                          q[2].Y == q[0].Y + 1 && q[3].X == q[0].X + 1 && q[3].Y == q[0].Y + 1;
  if (contiguous) return Block({origin.X + q[0].X, origin.Y + q[0].Y});
  TRuxTilePieces pieces;
  pieces.Count = 4;
  for (int i = 0; i < 4; ++i) pieces.Sources[i] = CellRect(origin, q[i].X, q[i].Y, 1, 1);
  return pieces;
}

}  // namespace

TRuxChipSetGraphic::TRuxChipSetGraphic() {
  // The sheet is sized before UpdateEntries so that every entry describes this blank sheet.
  Sheet.SetSize(kSheetWidth, kSheetHeight);
  UpdateEntries();
}

void TRuxChipSetGraphic::SetChipSet(const TRuxChipSetItem* chipSet) {
  ChipSet = chipSet;
  // Null gives the empty name, which loads nothing.
  LoadGraphic(chipSet ? chipSet->FileName : std::string());
}

void TRuxChipSetGraphic::LoadGraphic(const std::string& name) {
  if (name == FileName) return;
  // FileName is taken before the load so that a throwing load is not retried with the same name.
  // Clear comes first so a failed load leaves no trace of the previous picture.
  FileName = name;
  Sheet.Clear();
  // An empty name (or one that would leave the data folders) resolves to no path,
  // which leaves the sheet blank; so does a picture that cannot be read.
  LoadGamePicture(Sheet, name);
  UpdateEntries();
}

void TRuxChipSetGraphic::UpdateEntries() {
  const TRuxChipCell waterOrigin{0, 0};
  // All three water kinds share one flag, set only if the whole water area has no index-0 pixel.
  const bool waterOpaque =
      Sheet.IsFullRegion({0, 0, 96, 64}) && Sheet.IsFullRegion({0, 64, 48, 128});
  for (int k = 0; k < kWaterEntries; ++k) LowerEntries[k] = {waterOrigin, false, waterOpaque};
  for (int a = 0; a < kAnimatedCount; ++a) {
    const TRuxChipCell origin = kAnimatedOrigins[a];
    // The four frames lie one under the other.
    LowerEntries[kAnimatedFirst + a] = {origin, false,
                                        Sheet.IsFullRegion(CellRect(origin, 0, 0, 2, 8))};
  }
  for (int a = 0; a < kAutoCount; ++a) {
    const TRuxChipCell origin = kAutoOrigins[a];
    // Opaque only when every frame or shape of the automatic tile's 6 x 8 block is full.
    LowerEntries[kAutoFirst + a] = {origin, false,
                                    Sheet.IsFullRegion(CellRect(origin, 0, 0, 6, 8))};
  }
  for (int i = 0; i < kOrdinaryCount; ++i) {
    const TRuxChipCell origin = OrdinaryOrigin(i);
    const TOrlithRect rect = CellRect(origin, 0, 0, 2, 2);
    LowerEntries[kOrdinaryFirst + i] = {origin, Sheet.IsEmptyRegion(rect),
                                        Sheet.IsFullRegion(rect)};
  }
  for (int i = 0; i < kUpperCount; ++i) {
    const TRuxChipCell origin = UpperOrigin(i);
    // Upper entries keep only Empty: an upper tile never decides whether a backdrop is drawn.
    UpperEntries[i] = {origin, Sheet.IsEmptyRegion(CellRect(origin, 0, 0, 2, 2))};
  }
}

int TRuxChipSetGraphic::LowerEntryIndex(int number) {
  if (number < 0) return -1;
  // 2500 gives entry 2 (water kind 2).
  if (number < 3000) return number / 1000;
  if (number < 4000) {
    const int a = (number - 3000) / 50;
    // 3120 gives entry 5; 3150 names a fourth animated tile and gives -1.
    return a < kAnimatedCount ? kAnimatedFirst + a : -1;
  }
  if (number < 5000) {
    const int a = (number - 4000) / 50;
    // (number - 4000) / 50 runs to 19, but only 0..11 have entries: 4599 gives 17, 4600 gives -1.
    return a < kAutoCount ? kAutoFirst + a : -1;
  }
  // 5000 gives 18 and 5143 gives 161; 5144 and above give -1.
  if (number < 5000 + kOrdinaryCount) return kOrdinaryFirst + (number - 5000);
  return -1;
}

bool TRuxChipSetGraphic::IsOpaque(int number) const {
  const int index = LowerEntryIndex(number);
  return index >= 0 && LowerEntries[index].Opaque;
}

int TRuxChipSetGraphic::WaterStep(int frameCount) const {
  const bool fast = ChipSet && ChipSet->AnimationSpeed != 0;
  // A new water frame every 12 frame counts when the speed is nonzero, else every 24.
  const int n = frameCount / (fast ? 12 : 24);
  if (!ChipSet || ChipSet->AnimationType == 0) {
    const int s = 2 * (n % 4);  // Frames 0, 1, 2, 1, ...
    // n % 4 = 0, 1, 2, 3 gives 0, 2, 4, 6, and 6 becomes 2. At frame count 75, slow: n is 3 and
    // the step is 2. Steps are in cells, 2 cells (16 pixels) per frame.
    return s == 6 ? 2 : s;
  }
  return 2 * (n % 3);  // Frames 0, 1, 2, ...
}

TRuxTilePieces TRuxChipSetGraphic::TilePieces(int number, int frameCount) const {
  if (number < 0) return {};
  if (number < 3000) {
    // 1234 is kind 1, shape 34 and mask 234 / 50 = 4, so bit 2 replaces the bottom-left quarter
    // with corner (0, 11).
    const int kind = number / 1000, shape = number % 50, mask = (number % 1000) / 50;
    TQuarters q = kWaterShapes[shape];
    if (kind == 1) {
      for (TRuxChipCell& cell : q)
        if (cell.Y < 8) cell.X += 6;
    } else if (kind == 2) {
      if (shape == 49) {
        q = kDeepCornersKind2;
      } else {
        for (TRuxChipCell& cell : q)
          if (cell.Y == 8 || cell.Y == 9) cell.Y += 6;
      }
    }
    // Only the four low bits name corners.
    const TQuarters& deep = kind == 2 ? kDeepCornersKind2 : kDeepCorners;
    // Corners are applied after the kind's shift, so deep pieces keep their own columns; the frame
    // step below moves every quarter, corners included.
    for (int i = 0; i < 4; ++i)
      if (mask & (1 << i)) q[i] = deep[i];
    const int step = WaterStep(frameCount);
    for (TRuxChipCell& cell : q) cell.X += step;
    // Water positions are absolute in the sheet, hence origin (0, 0).
    return Compose({0, 0}, q);
  }
  if (number < 4000) {
    const int index = LowerEntryIndex(number);
    if (index < 0) return {};
    TRuxChipCell origin = LowerEntries[index].Origin;
    // A new frame every 6 counts, four frames stacked 2 cells apart. At frame count 20, 20 / 6 = 3
    // moves the origin 6 cells (48 pixels) down.
    origin.Y += ((frameCount / 6) % 4) * 2;
    return Block(origin);
  }
  if (number < 5000) {
    const int index = LowerEntryIndex(number);
    if (index < 0) return {};
    return Compose(LowerEntries[index].Origin, kAutoShapes[number % 50]);
  }
  if (number < 10000) {
    const int index = LowerEntryIndex(number);
    if (index < 0) return {};
    const TRuxLowerEntry& entry = LowerEntries[index];
    // Without transparency an empty tile is still drawn, because index 0 then shows as a colour.
    if (entry.Empty && Sheet.Transparent) return {};
    return Block(entry.Origin);
  }
  if (number < 20000) {
    // Numbers from 10143 up to 19999 clamp to the last upper entry; 10500 uses entry 143.
    const TRuxUpperEntry& entry = UpperEntries[std::min(number - 10000, kUpperCount - 1)];
    if (entry.Empty && Sheet.Transparent) return {};
    return Block(entry.Origin);
  }
  return {};
}

void TRuxChipSetGraphic::DrawTile(TOrlithBoard& board, int x, int y, int number, int frameCount) {
  const TRuxTilePieces pieces = TilePieces(number, frameCount);
  // Equal source and destination sizes: the scaled draw is the plain one.
  if (pieces.Count == 1) {
    board.Draw(x, y, pieces.Sources[0], Sheet);
  } else if (pieces.Count == 4) {
    // Quarters go to 8-pixel offsets in the order TRuxTilePieces keeps: top-left, top-right,
    // bottom-left, bottom-right.
    board.Draw(x, y, pieces.Sources[0], Sheet);
    board.Draw(x + kQuarterSize, y, pieces.Sources[1], Sheet);
    board.Draw(x, y + kQuarterSize, pieces.Sources[2], Sheet);
    board.Draw(x + kQuarterSize, y + kQuarterSize, pieces.Sources[3], Sheet);
  }
}
