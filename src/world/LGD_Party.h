// The party on the map. For now it holds where the party stands and how it
// is drawn; walking, vehicles, triggers and encounters join it later.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"

class TRuxgParty final : public TCatalogBaseItem {
public:
  static constexpr int32_t kAlways = 2147483647;  // Default that keeps a chunk always written.

  TRuxgParty() { Clear(); }
  void Clear() override;
  // The character chunks it has so far: map, position, direction, facing, sheet.
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;

  // Places the party. On the same map the view follows it; another map is
  // loaded, and the map tree (the map, then its parents) decides the music,
  // the teleport, escape and save permissions and the battle background.
  void MoveTo(int32_t mapId, int32_t x, int32_t y);
  // The sheet of the party's leader (none for an empty party). The actor's
  // own sheet, until actors can change theirs.
  void RefreshGraphic();

  int32_t MapID, X, Y;
  uint8_t Direction;  // 0 up, 1 right, 2 down, 3 left.
  uint8_t Facing;
  std::string CharSetName;
  int32_t CharSetIndex;

private:
  void ApplyMapTree();
};

// The one instance, created by the save-data container.
extern TRuxgParty* RuxgParty;
