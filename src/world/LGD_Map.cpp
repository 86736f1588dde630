// The game map: loading the party's map, scrolling, tile lookups, passability.
#include "world/LGD_Map.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/GameFolders.h"
#include "data/DataBaseObj.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "data/Messages.h"
#include "world/LGD_Panorama.h"
#include "world/LGD_Party.h"
#include "world/LGD_Picture.h"
#include "world/LGD_Screen.h"

TRuxgMap* RuxgMap = nullptr;

// True when no map file is loaded; otherwise compares the map save count recorded by the party
// with the loaded map file's.
bool SavedOnLoadedMap() { return !MapData || RuxgParty->MapSaveCount == MapData->FileSaveCount; }

TRuxgMap::TRuxgMap() { Clear(); }

TRuxMap& TRuxgMap::MapFile() { return *MapData; }

void TRuxgMap::Clear() {
  ScrollX = ScrollY = 0;
  // -1 means the count comes from the map tree; see GetEncounterSteps.
  EncounterSteps = -1;
  // 0 means the map file's own chipset; see GetChipSetID.
  ChipSetID = 0;
  // Identity tables: every tile stands for itself until SubstituteTile changes an entry.
  for (int i = 0; i < kSubstitutions; ++i) {
    LowerSubstitution[i] = uint8_t(i);
    UpperSubstitution[i] = uint8_t(i);
  }
  PanoramaName.clear();
  PanoramaHScroll = PanoramaVScroll = PanoramaHAuto = PanoramaVAuto = false;
  PanoramaHSpeed = PanoramaVSpeed = 0;
}

void TRuxgMap::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareInteger("ScrollX", &ScrollX, 0); break;
  case 2: field.DeclareInteger("ScrollY", &ScrollY, 0); break;
  case 3: field.DeclareInteger("EncounterSteps", &EncounterSteps, -1); break;
  case 5: field.DeclareInteger("ChipSetID", &ChipSetID, 0); break;
  case 11: field.DeclareCatalog("Events", &Events); break;
  case 21: field.DeclareBlock("LowerSubstitution", LowerSubstitution); break;
  case 22: field.DeclareBlock("UpperSubstitution", UpperSubstitution); break;
  case 32: field.DeclareString("PanoramaName", &PanoramaName, true); break;
  case 33: field.DeclareBool("PanoramaHScroll", &PanoramaHScroll, false); break;
  case 34: field.DeclareBool("PanoramaVScroll", &PanoramaVScroll, false); break;
  case 35: field.DeclareBool("PanoramaHAuto", &PanoramaHAuto, false); break;
  case 36: field.DeclareInteger("PanoramaHSpeed", &PanoramaHSpeed, 0); break;
  case 37: field.DeclareBool("PanoramaVAuto", &PanoramaVAuto, false); break;
  case 38: field.DeclareInteger("PanoramaVSpeed", &PanoramaVSpeed, 0); break;
  }
}

void TRuxgMap::Load(bool clear) {
  if (clear) Clear();
  // Map ID 0 is rejected before anything is loaded.
  if (RuxgParty->MapID == 0) throw ERuxError(Msg::kInvalidMap);
  // The events point into the map file that is about to be replaced.
  Events.Clear();
  MapFile().LoadMap(ExeFolder, RuxgParty->MapID);
  // Must follow LoadMap, because a ChipSetID of 0 falls back to the map file's chipset.
  SetChipSet(ChipSetID);
  // Every sheet the map's pages name is read now, not when first drawn.
  m_charSetGraphic.BeginUse();
  for (int i = 0; i < MapFile().Events.Count(); ++i) {
    const TRuxEventItem& event = *MapFile().Events.Items(i);
    for (int p = 0; p < event.Pages.Count(); ++p) {
      const std::string& name = event.Pages.Items(p)->CharSetName;
      if (!name.empty()) m_charSetGraphic.Use(name);
    }
  }
  m_charSetGraphic.EndUse();
  m_charSetGraphic.Transparent = true;
  m_chipSetGraphic.SetTransparent(true);
  RuxgParty->RefreshGraphic();
  // Scrolling is set after the load so that the clamping and wrapping use the new map's size and
  // looping flags.
  ScrollToParty(true);
  // Events come last: each one binds to the loaded map file and chooses its page from the current
  // switches.
  Events.CreateFromMap();
}

int32_t TRuxgMap::TileScroll(int32_t tile, int32_t offset) {
  // Computed in 64 bits and clamped, so a large tile times kCellUnits cannot overflow int32. Far
  // positions saturate at the int32 limits.
  const int64_t units = int64_t{tile} * kCellUnits - int64_t{offset};
  return int32_t(std::clamp<int64_t>(units, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

void TRuxgMap::ScrollToParty(bool reloadPanorama) {
  SetScrollX(TileScroll(RuxgParty->X, kPartyOffsetX));
  SetScrollY(TileScroll(RuxgParty->Y, kPartyOffsetY));
  if (reloadPanorama) RuxgPanorama->LoadGraphic();
  RuxgPanorama->SetOffsetX(ScrollX);
  RuxgPanorama->SetOffsetY(ScrollY);
  RuxgPanorama->FixedPosition();
}

namespace {

// Position and wrap count on a looping axis: (v + size) mod size and
// (v + size) div size, floored, so that a position more than one map size
// off still lands inside the map.
int32_t WrapScroll(int32_t value, int32_t size, int32_t& stored) {
  // For example, with size 640 and value -700: shifted is -60, division truncates to 0, the
  // negative remainder makes wraps -1, and stored becomes 580. With value 1300, wraps is 3 and
  // stored is 20.
  const int64_t shifted = int64_t{value} + size;
  int64_t wraps = shifted / size;
  if (shifted % size < 0) --wraps;
  stored = int32_t(shifted - wraps * size);
  return int32_t(wraps);
}

}  // namespace

int32_t TRuxgMap::SetScrollX(int32_t x) {
  const int32_t size = Width() * kCellUnits;
  // On a looping axis the return value is the wrap count, not the new scroll position.
  if (LoopsHorizontally()) return WrapScroll(x, size, ScrollX);
  // Upper bound first: a map narrower than the screen stays at 0.
  ScrollX = std::max(0, std::min(x, size - kScreenUnitsX));
  return ScrollX;
}

int32_t TRuxgMap::SetScrollY(int32_t y) {
  const int32_t size = Height() * kCellUnits;
  if (LoopsVertically()) return WrapScroll(y, size, ScrollY);
  ScrollY = std::max(0, std::min(y, size - kScreenUnitsY));
  return ScrollY;
}

bool TRuxgMap::ScrollDown(int32_t amount) {
  const int32_t before = ScrollY;
  SetScrollY(ScrollY + amount);
  // When clamping left the scroll unchanged, the panorama, pictures and screen do not move either.
  if (ScrollY == before) return false;
  RuxgPanorama->ScrollDown(amount);
  RuxgPicture->ScrollWithMap(0, amount);
  RuxgScreen->ScrollDown(amount);
  return true;
}

bool TRuxgMap::ScrollLeft(int32_t amount) {
  const int32_t before = ScrollX;
  SetScrollX(ScrollX - amount);
  if (ScrollX == before) return false;
  RuxgPanorama->ScrollLeft(amount);
  // The amount is negated in 64 bits so that the int32 minimum cannot overflow.
  RuxgPicture->ScrollWithMap(-int64_t{amount}, 0);
  RuxgScreen->ScrollLeft(amount);
  return true;
}

bool TRuxgMap::ScrollRight(int32_t amount) {
  const int32_t before = ScrollX;
  SetScrollX(ScrollX + amount);
  if (ScrollX == before) return false;
  RuxgPanorama->ScrollRight(amount);
  RuxgPicture->ScrollWithMap(amount, 0);
  RuxgScreen->ScrollRight(amount);
  return true;
}

bool TRuxgMap::ScrollUp(int32_t amount) {
  const int32_t before = ScrollY;
  SetScrollY(ScrollY - amount);
  if (ScrollY == before) return false;
  RuxgPanorama->ScrollUp(amount);
  RuxgPicture->ScrollWithMap(0, -int64_t{amount});
  RuxgScreen->ScrollUp(amount);
  return true;
}

int32_t TRuxgMap::GetEncounterSteps() const {
  // An explicit count wins. -1 falls back to the map tree's entry, or 0 when the map is missing
  // from the tree. Without a map tree, -1 itself is returned.
  if (EncounterSteps != -1 || !MapTree) return EncounterSteps;
  const TRuxMapTreeItem* item = MapTree->Find(RuxgParty->MapID);
  return item ? item->EncounterSteps : 0;
}

int32_t TRuxgMap::GetChipSetID() const { return ChipSetID != 0 ? ChipSetID : MapFile().ChipSetID; }

void TRuxgMap::SetChipSet(int32_t id) {
  ChipSetID = id;
  // ChipSet is resolved from the effective ID and handed to the chipset graphic as well.
  ChipSet = &DataBase->ChipSet().Get(GetChipSetID());
  m_chipSetGraphic.SetChipSet(ChipSet);
}

// A panorama shows when an override name is set or the map file uses one.
bool TRuxgMap::UsesPanorama() const { return !PanoramaName.empty() || MapFile().PanoramaUsed; }

std::string TRuxgMap::GetPanoramaName() const {
  // This and the getters below take the map file's settings while no override name is set; the
  // override flags and speeds count only together with an override name.
  return PanoramaName.empty() ? MapFile().PanoramaName : PanoramaName;
}

bool TRuxgMap::GetPanoramaHScroll() const {
  return PanoramaName.empty() ? MapFile().PanoramaScrollH : PanoramaHScroll;
}

bool TRuxgMap::GetPanoramaVScroll() const {
  return PanoramaName.empty() ? MapFile().PanoramaScrollV : PanoramaVScroll;
}

bool TRuxgMap::GetPanoramaHAuto() const {
  return PanoramaName.empty() ? MapFile().PanoramaAutoH : PanoramaHAuto;
}

int32_t TRuxgMap::GetPanoramaHSpeed() const {
  return PanoramaName.empty() ? MapFile().PanoramaSpeedH : PanoramaHSpeed;
}

bool TRuxgMap::GetPanoramaVAuto() const {
  return PanoramaName.empty() ? MapFile().PanoramaAutoV : PanoramaVAuto;
}

int32_t TRuxgMap::GetPanoramaVSpeed() const {
  return PanoramaName.empty() ? MapFile().PanoramaSpeedV : PanoramaVSpeed;
}

void TRuxgMap::SetPanorama(const std::string& name) {
  // The name is compared with the effective name before it is stored. Naming the map file's own
  // panorama stores it as an override without reloading.
  const bool changed = name != GetPanoramaName();
  PanoramaName = name;
  if (!changed) return;
  RuxgPanorama->LoadGraphic();
  // The current offsets are applied again to the newly loaded graphic.
  RuxgPanorama->SetOffsetX(RuxgPanorama->OffsetX);
  RuxgPanorama->SetOffsetY(RuxgPanorama->OffsetY);
}

bool TRuxgMap::LoopsHorizontally() const { return MapFile().LowerLayer.HorizontalWrap; }
bool TRuxgMap::LoopsVertically() const { return MapFile().LowerLayer.VerticalWrap; }
int32_t TRuxgMap::Width() const { return MapFile().LowerLayer.Width(); }
int32_t TRuxgMap::Height() const { return MapFile().LowerLayer.Height(); }

int TRuxgMap::LowerTileAt(int x, int y) const {
  const int tile = MapFile().LowerLayer.Tile(x, y);
  // Only tiles from kLowerPlain up to kLowerPlain + kSubstitutions - 1 go through the table; every
  // other tile is returned as is.
  if (tile >= kLowerPlain && tile < kLowerPlain + kSubstitutions)
    return kLowerPlain + LowerSubstitution[tile - kLowerPlain];
  return tile;
}

int TRuxgMap::UpperTileAt(int x, int y) const {
  const int tile = MapFile().UpperLayer.Tile(x, y);
  if (tile >= kUpper && tile < kUpper + kSubstitutions)
    return kUpper + UpperSubstitution[tile - kUpper];
  return tile;
}

bool TRuxgMap::InBounds(int x, int y) const {
  // A looping axis is always in bounds; a fixed axis requires 0 <= v < size.
  return (LoopsHorizontally() || (x >= 0 && x < Width())) &&
         (LoopsVertically() || (y >= 0 && y < Height()));
}

int TRuxgMap::WrapX(int x) const {
  if (!LoopsHorizontally()) return x;
  const int size = Width();
  // The double modulo handles negative values. For example, with size 20 and x = -3: -3 % 20 is
  // -3, plus 20 gives 17, and 17 % 20 stays 17.
  return ((x % size) + size) % size;
}

int TRuxgMap::WrapY(int y) const {
  if (!LoopsVertically()) return y;
  const int size = Height();
  return ((y % size) + size) % size;
}

uint8_t TRuxgMap::Flags(int tile) const {
  // No chipset or a negative tile gives no flags. Tiles from kUpper on read the upper passage
  // table.
  if (!ChipSet || tile < 0) return 0;
  return tile >= kUpper ? ChipSet->UpperPassage(tile) : ChipSet->LowerPassage(tile);
}

void TRuxgMap::RebuildEventCells() const {
  m_eventCells.clear();
  m_indexed.clear();
  for (int i = 0; i < Events.Count(); ++i) {
    TRuxgEventItem& event = *Events.Items(i);
    // Because events are filed in list order, each cell's slot list is built in ascending order.
    // m_indexed records where each event was filed.
    event.CellSlot = i;
    m_indexed.push_back({&event, event.X, event.Y});
    m_eventCells[CellKey(event.X, event.Y)].push_back(i);
  }
}

void TRuxgMap::SyncEventCells() const {
  // A rebuild is needed when the count, any event pointer, a filed position or a CellSlot differs.
  bool same = int(m_indexed.size()) == Events.Count();
  for (int i = 0; same && i < Events.Count(); ++i) {
    const TRuxgEventItem* event = Events.Items(i);
    same = m_indexed[i].Event == event && m_indexed[i].X == event->X &&
           m_indexed[i].Y == event->Y && event->CellSlot == i;
  }
  if (!same) RebuildEventCells();
}

void TRuxgMap::EventMoved(const TRuxgCharacter& event) const {
  const int slot = event.CellSlot;
  // Characters outside the index (CellSlot -1, such as the party) and stale slots are ignored.
  if (slot < 0 || slot >= int(m_indexed.size()) || m_indexed[slot].Event != &event) return;
  TIndexed& indexed = m_indexed[slot];
  if (indexed.X == event.X && indexed.Y == event.Y) return;
  std::vector<int>& from = m_eventCells[CellKey(indexed.X, indexed.Y)];
  // The slot lists stay sorted, so lower_bound finds the slot and the insertion below keeps the
  // order.
  const auto filed = std::lower_bound(from.begin(), from.end(), slot);
  if (filed != from.end() && *filed == slot) from.erase(filed);
  std::vector<int>& to = m_eventCells[CellKey(event.X, event.Y)];
  to.insert(std::lower_bound(to.begin(), to.end(), slot), slot);
  indexed.X = event.X;
  indexed.Y = event.Y;
}

const std::vector<int>& TRuxgMap::EventsAt(int x, int y) const {
  static const std::vector<int> kNone;
  // This only checks the count and the first pointer; position changes rely on EventMoved or
  // SyncEventCells.
  if (int(m_indexed.size()) != Events.Count() ||
      (!m_indexed.empty() && m_indexed.front().Event != Events.Items(0)))
    RebuildEventCells();
  const auto found = m_eventCells.find(CellKey(x, y));
  return found == m_eventCells.end() ? kNone : found->second;
}

int32_t TRuxgMap::EventIDAt(int x, int y) const {
  const std::vector<int>& here = EventsAt(x, y);
  // Searched from the highest slot down, with the position checked again; 0 when no event stands
  // there.
  for (auto i = here.rbegin(); i != here.rend(); ++i) {
    const TRuxgEventItem& event = *Events.Items(*i);
    if (event.X == x && event.Y == y) return event.ID;
  }
  return 0;
}

int TRuxgMap::TileEventAt(int x, int y, int32_t excludedId) const {
  const std::vector<int>& here = EventsAt(x, y);
  for (auto i = here.rbegin(); i != here.rend(); ++i) {
    const TRuxgEventItem& event = *Events.Items(*i);
    // A tile event is active, not Through, on the below layer and without a charset name, so it is
    // drawn as upper tile CharSetIndex; the character being moved is excluded.
    if (event.Active && !event.Through && event.X == x && event.Y == y &&
        event.Layer == TRuxgCharacter::kBelow && event.CharSetName.empty() &&
        event.ID != excludedId)
      return kUpper + event.CharSetIndex;
  }
  return 0;
}

bool TRuxgMap::IsPassable(int x, int y, int characterId, int d) const {
  const int lower = LowerTileAt(x, y);
  int upper = UpperTileAt(x, y);
  const int tileEvent = TileEventAt(x, y, characterId);
  // A tile event replaces the upper tile for passability unless its flags carry kAbove.
  if (tileEvent > 0 && (Flags(tileEvent) & TRuxChipSetItem::kAbove) == 0) upper = tileEvent;
  // Without a chipset nothing is passable.
  return ChipSet != nullptr && ChipSet->IsPassable(lower, upper, d);
}

void TRuxgMap::SubstituteTile(int layer, int from, int to) {
  // Layer 0 picks the lower table and any other value the upper one. Every entry currently equal
  // to from changes, so after 5→7 a later 7→9 also moves tile 5 to 9.
  uint8_t* table = layer == 0 ? LowerSubstitution : UpperSubstitution;
  for (int i = 0; i < kSubstitutions; ++i)
    if (table[i] == from) table[i] = uint8_t(to);
}
