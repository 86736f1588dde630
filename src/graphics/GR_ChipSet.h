// The tile-set picture of the current map and the drawing of one tile from it:
// water and automatic tiles composed from 8 x 8 quarters, animated water and tiles.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "device/OrlithSheet.h"

class TRuxChipSetItem;

// A cell of 8 x 8 pixels in the tile-set picture.
struct TRuxChipCell {
  int X = 0, Y = 0;
  bool operator==(const TRuxChipCell&) const = default;
};

struct TRuxLowerEntry {
  TRuxChipCell Origin;
  bool Empty = false;   // Every pixel of the tile is index 0 (ordinary tiles only).
  bool Opaque = false;  // No pixel of the tile's block is index 0.
};

struct TRuxUpperEntry {
  TRuxChipCell Origin;
  bool Empty = false;
};

// What one tile is drawn from: nothing, one 16 x 16 block, or four 8 x 8
// quarters in the order top-left, top-right, bottom-left, bottom-right.
struct TRuxTilePieces {
  int Count = 0;  // 0, 1 or 4.
  std::array<TOrlithRect, 4> Sources{};
};

class TRuxChipSetGraphic {
public:
  static constexpr int kSheetWidth = 480, kSheetHeight = 256;
  static constexpr int kLowerCount = 162, kUpperCount = 144;
  static constexpr int kTileSize = 16, kQuarterSize = 8;

  // A blank 480 x 256 sheet and no tile set.
  TRuxChipSetGraphic();
  TRuxChipSetGraphic(const TRuxChipSetGraphic&) = delete;
  TRuxChipSetGraphic& operator=(const TRuxChipSetGraphic&) = delete;

  // The tile set shown, owned by the database; null draws water unanimated
  // at the slow speed.
  const TRuxChipSetItem* ChipSet = nullptr;
  // The graphic now loaded; empty at first.
  std::string FileName;
  // Colour index 0 is skipped when Transparent is set; Opacity serves tile-graphic
  // characters. The field scene sets its screen tone before each frame.
  TOrlithSheet Sheet;
  std::array<TRuxLowerEntry, kLowerCount> LowerEntries{};
  std::array<TRuxUpperEntry, kUpperCount> UpperEntries{};

  // Takes the tile set and loads its graphic (no graphic for null).
  void SetChipSet(const TRuxChipSetItem* chipSet);
  // Nothing when the name is the one loaded. Otherwise the asset name goes
  // through the resource lookup and its picture is loaded, raising the
  // loader's error; the name is taken first, so a failed name is not retried.
  // The entries always describe the sheet as it is afterwards.
  void LoadGraphic(const std::string& name);
  // Recomputes Empty and Opaque of every entry from the sheet's pixels.
  void UpdateEntries();
  void SetTransparent(bool transparent) { Sheet.Transparent = transparent; }
  // 0..7: opacity 255 - 30 x level.
  void SetTranslucency(int level) { Sheet.Opacity = 255 - 30 * level; }
  // Whether a lower-layer tile covers its cell completely; false for numbers
  // that are no lower tile.
  bool IsOpaque(int number) const;

  // The pieces tile number is drawn from at that frame count; numbers that no
  // table describes give nothing.
  TRuxTilePieces TilePieces(int number, int frameCount) const;
  // Draws the tile with its top-left corner at (x, y).
  void DrawTile(TOrlithBoard& board, int x, int y, int number, int frameCount);

private:
  // The lower-table entry of a tile number; -1 when it has none.
  static int LowerEntryIndex(int number);
  int WaterStep(int frameCount) const;
};
