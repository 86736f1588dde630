// Teleport destinations and the escape destination.
#include "world/LGD_Teleport.h"

#include "data/LD_MapTree.h"
#include "world/LGD_Map.h"
#include "world/LGD_Party.h"
#include "world/LGD_System.h"

// Set up by the save-data container; every use through RuxgTeleport assumes that has happened.
TRuxgTeleport* RuxgTeleport = nullptr;

void TRuxgTeleportItem::Clear() {
  MapID = X = Y = 0;
  SetsSwitch = false;
  SwitchID = 0;
}

void TRuxgTeleportItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareInteger("MapID", &MapID, 0); break;
  case 2: field.DeclareInteger("X", &X, 0); break;
  case 3: field.DeclareInteger("Y", &Y, 0); break;
  case 4: field.DeclareBool("SetsSwitch", &SetsSwitch, false); break;
  case 5: field.DeclareInteger("SwitchID", &SwitchID, 0); break;
  }
}

// The party leaves its vehicle before being placed, so it arrives on foot.
void TRuxgTeleportItem::UseDestination() {
  RuxgParty->LeaveVehicle();
  int32_t mapId = MapID;
  // When the map tree lists the ID as an area, the party goes to the parent map at X, Y; without a
  // map tree, MapID is used as it stands.
  if (const TRuxMapTreeItem* entry = MapTree ? MapTree->Find(MapID) : nullptr;
      entry && entry->IsArea())
    mapId = entry->ParentID;
  RuxgParty->PlaceAt(mapId, X, Y);
  RuxgParty->Direction = RuxgParty->Facing = TRuxgCharacter::kDown;
  if (SetsSwitch) RuxgSystem->SetSwitch(SwitchID, 1);
  // Runs after the switch is set, so the refresh sees its new value.
  RuxgMap->Events.RefreshAll();
}

void TRuxgTeleport::Clear() {
  TCatalog::Clear();
  // The base clear empties the list; the escape destination is then recreated as the only item.
  GetOrCreate(0);
}

template <class TKeep>
void TRuxgTeleport::KeepOnly(TKeep keep) {
  // The kept items are copied into a fresh catalog, which then replaces this one as a whole.
  TCatalogOf<TRuxgTeleportItem> kept;
  for (int i = 0; i < Count(); ++i)
    if (keep(Items(i)->ID)) kept.GetOrCreate(Items(i)->ID)->Assign(*Items(i));
  TCatalog::Assign(kept);
}

void TRuxgTeleport::LoadFromStream(TMemoryStream& stream) {
  TCatalog::LoadFromStream(stream);
  // The list is ordered by ascending ID, so a negative ID can only show up first. For example, IDs
  // -3, 0 and 5 become 0 and 5.
  if (Count() > 0 && Items(0)->ID < 0) KeepOnly([](int32_t id) { return id >= 0; });
  // Recreates the escape destination when the save had no ID 0.
  GetOrCreate(0);
}

void TRuxgTeleport::SetEntry(int32_t mapId, int32_t x, int32_t y, bool setsSwitch,
                             int32_t switchId) {
  // A map ID of 0 is accepted and overwrites the escape destination itself.
  if (mapId < 0) return;
  TRuxgTeleportItem& item = *GetOrCreate(mapId);
  item.MapID = mapId;
  item.X = x;
  item.Y = y;
  item.SetsSwitch = setsSwitch;
  item.SwitchID = switchId;
}

void TRuxgTeleport::RemoveEntry(int32_t mapId) {
  // The escape destination is not a teleport entry: it always stays.
  if (mapId == 0 || !Find(mapId)) return;
  KeepOnly([mapId](int32_t id) { return id != mapId; });
}
