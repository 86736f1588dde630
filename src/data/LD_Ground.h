// Terrains: what stepping on a tile costs, how often monsters appear there,
// and which vehicles may enter it.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"

class TRuxGroundItem : public TCatalogItem {
public:
  std::string Name;
  // HP change per step for each party member: positive is damage, negative heals.
  int32_t Damage;
  int32_t EncounterRate;  // Percent, added to the random-encounter step counter.
  std::string BattleBackground;
  bool BoatPass;
  bool ShipPass;
  bool AirshipPass;  // The airship may fly over.
  bool AirshipLand;
  uint8_t BushDepth;  // How characters standing on it are drawn.

  explicit TRuxGroundItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

// Database section 16.
class TRuxGround : public TCatalogOf<TRuxGroundItem> {
public:
  // Raises "Invalid Terrain" when there is no such terrain.
  TRuxGroundItem& Get(int32_t id) const;
};
