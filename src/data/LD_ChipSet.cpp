// Tile sets: the tile-set picture with the terrain and passage of every tile,
// and how map-layer tile codes map to their table entries.
#include "data/LD_ChipSet.h"

#include <algorithm>

#include "data/Messages.h"

namespace {

bool AllEqual(const auto& table, auto value) {
  return std::all_of(std::begin(table), std::end(table),
                     [value](auto entry) { return entry == value; });
}

}  // namespace

void TRuxChipSetItem::Clear() {
  Name.clear();
  FileName.clear();
  std::fill(std::begin(TerrainTable), std::end(TerrainTable), kDefaultTerrain);
  std::fill(std::begin(LowerPassageTable), std::end(LowerPassageTable), kDefaultPassage);
  std::fill(std::begin(UpperPassageTable), std::end(UpperPassageTable), kDefaultPassage);
  UpperPassageTable[0] = kDefaultUpperFirst;
  AnimationType = 0;
  AnimationSpeed = 0;
}

void TRuxChipSetItem::DescribeField(int id, TCatalogVarData& field, bool forReading) {
  switch (id) {
  case 1: field.DeclareString("Name", &Name, true); break;
  case 2: field.DeclareString("FileName", &FileName, true); break;
  case 3:
    if (forReading || !AllEqual(TerrainTable, kDefaultTerrain))
      field.DeclareBlock("TerrainTable", TerrainTable);
    break;
  case 4:
    if (forReading || !AllEqual(LowerPassageTable, kDefaultPassage))
      field.DeclareBlock("LowerPassageTable", LowerPassageTable);
    break;
  case 5:
    // Entry 0 counts too: a table left out reads back with entry 0 at its
    // default, so a changed entry 0 alone must still be written.
    if (forReading || UpperPassageTable[0] != kDefaultUpperFirst ||
        !std::all_of(std::begin(UpperPassageTable) + 1, std::end(UpperPassageTable),
                     [](uint8_t entry) { return entry == kDefaultPassage; }))
      field.DeclareBlock("UpperPassageTable", UpperPassageTable);
    break;
  case 11: field.DeclareInteger("AnimationType", &AnimationType, 0); break;
  case 12: field.DeclareInteger("AnimationSpeed", &AnimationSpeed, 0); break;
  }
}

int TRuxChipSetItem::TileIndex(int32_t code) {
  if (code < 3000) return code / 1000;
  if (code < 4000) return (code - 3000) / 50 + 3;
  if (code < 5000) return (code - 4000) / 50 + 6;
  if (code < 10000) return code - 4982;
  return std::clamp(code - 10000, 0, kUpperCount - 1);
}

int32_t TRuxChipSetItem::TileTerrain(int32_t code) const {
  const int index = TileIndex(code);
  return index >= 0 && index < kLowerCount ? TerrainTable[index] : 0;
}

uint8_t TRuxChipSetItem::LowerPassage(int32_t code) const {
  const int index = TileIndex(code);
  return index >= 0 && index < kLowerCount ? LowerPassageTable[index] : 0;
}

uint8_t TRuxChipSetItem::UpperPassage(int32_t code) const {
  const int index = TileIndex(code);
  return index >= 0 && index < kUpperCount ? UpperPassageTable[index] : 0;
}

TRuxChipSetItem& TRuxChipSet::Get(int32_t id) const {
  if (TRuxChipSetItem* chipSet = Find(id)) return *chipSet;
  throw ERuxError(Msg::kInvalidChipSetName);
}

namespace {

constexpr uint8_t kPassBits = 0x0F;

// Lower tiles whose automatic-tile shape has an edge on its top side: a wall
// edge there lets a star tile above it be passed.
bool IsWallShape(int lowerTile) {
  switch (lowerTile % 50) {
  case 20:
  case 21:
  case 22:
  case 23:
  case 33:
  case 34:
  case 35:
  case 36:
  case 37:
  case 42:
  case 43:
  case 45:
  case 46: return true;
  default: return false;
  }
}

}  // namespace

bool TRuxChipSetItem::IsPassable(int lower, int upper, int d) const {
  // The table follows the code, not the layer it came from.
  const auto flags = [&](int tile) -> uint8_t {
    if (tile < 0) return 0;
    return tile >= 10000 ? UpperPassage(tile) : LowerPassage(tile);
  };
  const uint8_t l = flags(lower), u = flags(upper);
  const bool wall = (l & kWallEdge) != 0 && lower >= 0 && IsWallShape(lower);
  const bool upperStar = (u & kAbove) != 0;
  if (d == 4) return (u & kPassBits) != 0 && (!upperStar || (l & kPassBits) != 0 || wall);
  if (d < 0 || d > 3) return false;
  if ((u & (1 << d)) == 0) return false;
  if (!upperStar) return true;
  return (l & (1 << d)) != 0 || wall;
}
