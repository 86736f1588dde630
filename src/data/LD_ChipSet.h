// Tile sets: the tile-set picture with the terrain and passage of every tile,
// and how map-layer tile codes map to their table entries.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"

class TRuxChipSetItem : public TCatalogItem {
public:
  // The lower table: 3 water kinds, 3 animated tiles, 12 auto-tile blocks and
  // 144 plain tiles; the upper table: 144 tiles.
  static constexpr int kLowerCount = 162, kUpperCount = 144;
  static constexpr uint16_t kDefaultTerrain = 1;
  static constexpr uint8_t kDefaultPassage = 15;     // Passable in all four directions.
  static constexpr uint8_t kDefaultUpperFirst = 31;  // Upper tile 0: passable, drawn above.

  // Passage bits: 1 down, 2 left, 4 right, 8 up, then these.
  enum : uint8_t { kAbove = 16, kWallEdge = 32, kCounter = 64 };

  std::string Name;
  std::string FileName;
  uint16_t TerrainTable[kLowerCount];
  uint8_t LowerPassageTable[kLowerCount];
  uint8_t UpperPassageTable[kUpperCount];
  int32_t AnimationType;
  int32_t AnimationSpeed;

  explicit TRuxChipSetItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override;
  // A table that holds only its defaults is not written.
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;

  // The table index of a map-layer tile code: lower codes give 0..161 (codes
  // past the plain tiles give indexes past the table), upper codes from 10000
  // on give 0..143.
  static int TileIndex(int32_t code);
  // The entries of a tile code; 0 when its index is outside the table.
  int32_t TileTerrain(int32_t code) const;
  uint8_t LowerPassage(int32_t code) const;
  uint8_t UpperPassage(int32_t code) const;
  // Whether a character may cross edge d (0 down, 1 left, 2 right, 3 up) of a cell
  // with these lower and upper tile codes, or for d = 4 enter the cell at all. An
  // upper tile with the star bit passes the question to the lower tile, except
  // over the top of an automatic-tile wall. Negative codes lie outside the map.
  bool IsPassable(int lower, int upper, int d) const;
};

// Database section 20.
class TRuxChipSet : public TCatalogOf<TRuxChipSetItem> {
public:
  // Raises "Invalid ChipSet Name" when there is no such tile set.
  TRuxChipSetItem& Get(int32_t id) const;
};
