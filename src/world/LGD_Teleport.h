// The places a teleport skill or item can take the party to, and the one
// destination of the escape skill.
#pragma once

#include <cstdint>

#include "data/Catalog.h"

// Its ID is the destination's map ID; the escape destination has ID 0.
class TRuxgTeleportItem final : public TCatalogItem {
public:
  explicit TRuxgTeleportItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;

  // Takes the party there, on foot and facing down; an area's ID stands for
  // its parent map. Sounds, costs, the scene and the fade are the caller's.
  void UseDestination();

  int32_t MapID;
  int32_t X, Y;
  bool SetsSwitch;  // Turn SwitchID ON on arrival.
  int32_t SwitchID;
};

// Position 0 always holds the escape destination (ID 0); the teleport
// destinations follow in ascending map-ID order.
class TRuxgTeleport final : public TCatalogOf<TRuxgTeleportItem> {
public:
  TRuxgTeleport() { Clear(); }

  // Empty but for a zeroed escape destination.
  void Clear();
  // A save may hold any IDs: those below 0 are dropped so that the escape
  // destination stays first; a missing one is created.
  void LoadFromStream(TMemoryStream& stream) override;

  TRuxgTeleportItem& EscapeDestination() { return *Items(0); }
  // Null past the end.
  TRuxgTeleportItem* At(int position) const { return Items(position); }
  // Adding a map again overwrites its entry. A map ID below 0 is ignored: it
  // would take the escape destination's place at the front.
  void SetEntry(int32_t mapId, int32_t x, int32_t y, bool setsSwitch, int32_t switchId);
  // The later entries keep their IDs: the list is keyed by map ID.
  void RemoveEntry(int32_t mapId);

private:
  // Rebuilds the list from the items whose ID passes keep.
  template <class TKeep>
  void KeepOnly(TKeep keep);
};

// The one instance, created by the save-data container.
extern TRuxgTeleport* RuxgTeleport;
