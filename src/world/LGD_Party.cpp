// The party: player control, camera, vehicles, steps and random encounters.
#include "world/LGD_Party.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "base/GameRandom.h"
#include "base/ProgramFlags.h"
#include "data/DataBaseObj.h"
#include "data/LD_ChipSet.h"
#include "data/LD_Ground.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "device/Devices.h"
#include "device/Extended.h"
#include "device/MultiInput.h"
#include "world/FieldControl.h"
#include "world/LGD_CmnEvent.h"
#include "world/LGD_Event.h"
#include "world/LGD_Map.h"
#include "world/LGD_Panorama.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_Screen.h"
#include "world/LGD_Ship.h"
#include "world/LGD_System.h"
#include "world/SaveData.h"

// TExtended must carry a 64-bit mantissa, because EncounterRollWins computes in that precision; a
// build where it differs stops here rather than rolling encounters differently.
static_assert(kExtendedDigits == 64, "the encounter test is specified with a 64-bit mantissa");

TRuxgParty* RuxgParty = nullptr;

namespace {

// Indexed by a speed of 1..6 minus one through ScrollSpeed. The values double at each step, in
// 1/16 pixel per frame, and LoadFromStream clamps PanSpeed between the first and the last.
constexpr int32_t kScrollSpeeds[6] = {4, 8, 16, 32, 64, 128};
constexpr uint8_t kPassBits = 0x0F;

// Both read bit `button` of the input mask and give false while MultiInput is null.
bool Held(int button) { return MultiInput && (MultiInput->Press() & (1u << button)) != 0; }
bool Pressed(int button) { return MultiInput && (MultiInput->Trigger() & (1u << button)) != 0; }

// The edge of the front tile that faces a party moving in facing f, and the
// edge of the party's own tile toward it (passability numbering: 0 down,
// 1 left, 2 right, 3 up).
constexpr int kEnterEdge[4] = {0, 1, 3, 2};
// Each pair names opposite edges: index 2 gives entry edge 3 (up) on the front tile and leaving
// edge 0 (down) on the party's own tile. BoardOrLeave only indexes these tables after limiting
// Direction to kLeft or lower.
constexpr int kLeaveEdge[4] = {3, 2, 0, 1};
// A random encounter is a first strike once in this many.
constexpr int32_t kFirstStrikeOdds = 32;

}  // namespace

// The speed is clamped before indexing: speed 0 gives 4, speed 9 gives 128, and speed 3 gives 16,
// the default pan speed.
int32_t TRuxgParty::ScrollSpeed(int speed) { return kScrollSpeeds[std::clamp(speed, 1, 6) - 1]; }

bool TRuxgParty::EncounterRollWins(int32_t steps, int32_t counter, int32_t rate, int32_t roll) {
  const TExtended s = steps;
  // The counter and steps are widened so that 200 x steps cannot overflow 32 bits.
  const int64_t c = counter, s64 = steps;
  TExtended x;
  // CheckEncounter returns before calling with steps 0.
  if (c < 20 * s64) x = 1.0L / s / 2.0L;
  else if (c < 50 * s64) x = 1.0L / s / 1.5L;
  else if (c < 100 * s64) x = 1.0L / s / 1.2L;
  else if (c < 200 * s64) x = 1.0L / s * 1.2L;
  else x = 1.0L / s * 1.5L;
  // Both figures are kept as doubles between the steps.
  const double xStored = static_cast<double>(x);
  // Each rounding to double changes the result only for rolls right at the boundary.
  const double y = static_cast<double>(static_cast<TExtended>(rate) * xStored / 100.0L);
  // The comparison is strict, so a roll equal to y x 1000 loses. A rate of 0 gives y = 0, which no
  // roll of 0..999 beats.
  return static_cast<TExtended>(y) * 1000.0L > static_cast<TExtended>(roll);
}

// Clear sets every field, so no member is left unset.
TRuxgParty::TRuxgParty() : TRuxgCharacter(0) { Clear(); }

// The values match the third arguments given for the same fields in DescribeField.
void TRuxgParty::Clear() {
  TRuxgCharacter::Clear();
  MoveSpeed = 4;
  Boarding = Aboard = Alighting = false;
  VehicleType = 0;
  SavedSpeed = 4;
  MenuRequested = false;
  CameraFollows = true;
  PanX = PanTargetX = kPanX;
  PanY = PanTargetY = kPanY;
  PanSpeed = kDefaultPanSpeed;
  EncounterCounter = 0;
  EncounterPending = false;
  MapSaveCount = DatabaseSaveCount = 0;
}

// Each id ties a field to its entry in the record; ids not listed here go to the character.
void TRuxgParty::DescribeField(int id, TCatalogVarData& field, bool forReading) {
  switch (id) {
  case 101: field.DeclareBool("Boarding", &Boarding, false); break;
  case 102: field.DeclareBool("Aboard", &Aboard, false); break;
  case 103: field.DeclareInteger("VehicleType", &VehicleType, 0); break;
  case 104: field.DeclareBool("Alighting", &Alighting, false); break;
  case 105: field.DeclareInteger("SavedSpeed", &SavedSpeed, 4); break;
  case 108: field.DeclareBool("MenuRequested", &MenuRequested, false); break;
  case 111: field.DeclareBool("CameraFollows", &CameraFollows, true); break;
  case 112: field.DeclareInteger("PanX", &PanX, kPanX); break;
  case 113: field.DeclareInteger("PanY", &PanY, kPanY); break;
  case 114: field.DeclareInteger("PanTargetX", &PanTargetX, kPanX); break;
  case 115: field.DeclareInteger("PanTargetY", &PanTargetY, kPanY); break;
  case 121: field.DeclareInteger("PanSpeed", &PanSpeed, kDefaultPanSpeed); break;
  case 124: field.DeclareInteger("EncounterCounter", &EncounterCounter, 0); break;
  case 125: field.DeclareBool("EncounterPending", &EncounterPending, false); break;
  case 131: field.DeclareInteger("MapSaveCount", &MapSaveCount, 0); break;
  case 132: field.DeclareInteger("DatabaseSaveCount", &DatabaseSaveCount, 0); break;
  default: TRuxgCharacter::DescribeField(id, field, forReading); break;
  }
}

void TRuxgParty::LoadFromStream(TMemoryStream& stream) {
  TRuxgCharacter::LoadFromStream(stream);
  // Saves are outside input: the speed to restore indexes the speed tables,
  // and the pan speed divides the frames a pan still takes.
  SavedSpeed = std::clamp(SavedSpeed, kMinSpeed, kMaxSpeed);
  // 4..128, the values ScrollSpeed can produce.
  PanSpeed = std::clamp(PanSpeed, kScrollSpeeds[0], kScrollSpeeds[5]);
  // Only known vehicle types are kept; any other value reads as on foot.
  if (VehicleType < 0 || VehicleType > TRuxgShip::kAirship) VehicleType = 0;
  // LoadMap also puts PanX, PanY and both targets back at kPanX and kPanY, so the pan values read
  // from the record do not survive loading.
  LoadMap();
}

void TRuxgParty::SaveToStream(TMemoryStream& stream) {
  // The counters are copied before the base writes the record, so the saved record holds the
  // current counts; a missing map or database leaves the old value in place.
  if (MapData) MapSaveCount = MapData->FileSaveCount;
  if (DataBase) DatabaseSaveCount = DataBase->System().FileSaveCount;
  TRuxgCharacter::SaveToStream(stream);
}

TRuxgShip* TRuxgParty::Vehicle() const { return VehicleOfType(VehicleType); }

bool TRuxgParty::CollidesWith(const TRuxgCharacter& other, bool alsoSameLayer) const {
  // With the airship excluded, the party can walk onto its tile, which BoardOrLeave needs before
  // it can board.
  if (&other == RuxgAirship) return false;
  return TRuxgCharacter::CollidesWith(other, alsoSameLayer);
}

bool TRuxgParty::CanMove(int fromX, int fromY, int toX, int toY) {
  // Aboard but with no vehicle found, the character's own rules apply.
  if (Aboard)
    if (TRuxgShip* vehicle = Vehicle()) return vehicle->CanMove(fromX, fromY, toX, toY);
  return TRuxgCharacter::CanMove(fromX, fromY, toX, toY);
}

void TRuxgParty::Move(int d) {
  const bool standing = StepProgress <= 0;
  TRuxgCharacter::Move(d);
  // Damage applies once per step, only when this call started it (progress went from 0 or below to
  // above 0), and never in vehicle type 3.
  if (standing && StepProgress > 0 && VehicleType != 3) ApplyTerrainDamage();
}

// Positive damage hurts living members without NoTerrainDamage. Negative damage heals every member
// by its size, so Damage -5 calls GainHp(5) for each. The flash only comes when someone was hurt.
void TRuxgParty::ApplyTerrainDamage() {
  const TRuxGroundItem* ground = DataBase ? DataBase->Ground().Find(TerrainID()) : nullptr;
  if (!ground || ground->Damage == 0) return;
  bool hurt = false;
  for (int i = 0; i < RuxgPartyInfo->MemberCount; ++i) {
    TRuxgPlayerItem* member = RuxgPartyInfo->Member(i);
    if (ground->Damage > 0) {
      if (member->NoTerrainDamage() || member->Hp == 0) continue;
      member->LoseHp(ground->Damage, false);
      hurt = true;
    } else {
      member->GainHp(-ground->Damage);
    }
  }
  if (hurt) RuxgScreen->SetFlash(31, 10, 10, 20, 6);
}

void TRuxgParty::AdvanceStep(int amount) {
  TRuxgCharacter::AdvanceStep(amount);
  if (CameraFollows) FollowWithCamera(amount);
  // The touch and collision triggers on the tile fire once a step ends, and not while a route is
  // forced.
  if (!RouteForced && StepProgress == 0) {
    TriggerHere(TRuxgEventItem::kTriggerTouch, false);
    TriggerHere(TRuxgEventItem::kTriggerCollision, false);
  }
}

// h and v measure, in 1/16 pixel (256 per tile), how far the party stands from its screen place.
// The view scrolls on an axis only while the party faces that way and has passed its place on that
// side, and diagonal directions count for both axes.
void TRuxgParty::FollowWithCamera(int amount) {
  TRuxgMap& map = *RuxgMap;
  // Where the party stands against its screen place; the short way round on a
  // looping map.
  auto offset = [](int64_t value, bool loops, int64_t size) {
    // On a looping map the value is brought into -size x 128 .. size x 128 - 1. Example: width 20
    // gives -2560..2559, so 4000 becomes 4000 - 5120 = -1120.
    if (loops && size > 0) {
      while (value < -size * 128) value += size * 256;
      while (value >= size * 128) value -= size * 256;
    }
    return value;
  };
  const int64_t h =
      offset(int64_t{X} * 256 - map.ScrollX - PanX, map.LoopsHorizontally(), map.Width());
  const int64_t v =
      offset(int64_t{Y} * 256 - map.ScrollY - PanY, map.LoopsVertically(), map.Height());
  // During a jump the offsets are not tested. Each call scrolls by amount times the signed tile
  // difference between the start of the jump and its landing.
  if (Jumping) {
    if (Y < JumpFromY) map.ScrollDown(amount * (Y - JumpFromY));
    if (JumpFromX < X) map.ScrollLeft(amount * (JumpFromX - X));
    if (X < JumpFromX) map.ScrollRight(amount * (X - JumpFromX));
    if (JumpFromY < Y) map.ScrollUp(amount * (JumpFromY - Y));
    return;
  }
  switch (Direction) {
  case kRight:
  case kUpRight:
  case kDownRight:
    if (h > 0) map.ScrollRight(amount);
    break;
  case kLeft:
  case kDownLeft:
  case kUpLeft:
    if (h < 0) map.ScrollLeft(amount);
    break;
  default: break;
  }
  switch (Direction) {
  case kUp:
  case kUpRight:
  case kUpLeft:
    if (v < 0) map.ScrollUp(amount);
    break;
  case kDown:
  case kDownRight:
  case kDownLeft:
    if (v > 0) map.ScrollDown(amount);
    break;
  default: break;
  }
}

// Ctrl has this effect only in test play.
bool TRuxgParty::WalksThroughWalls() { return IsTestPlay && Held(InputButton::Ctrl); }

void TRuxgParty::DecideMove() {
  if (AirshipStep()) return;
  RunRoute(MoveRoute, RouteIndex, true);
  // A cancel press made while the interpreter runs is dropped instead of opening the menu later.
  if (RuxgScripter->IsRunning()) {
    MenuRequested = false;
    return;
  }
  if (Running || RouteForced || (MessageShown && MessageShown())) return;
  // A pending encounter comes before the menu. When no battle starts (no candidates, no field
  // scene), the frame goes on with input.
  if (EncounterPending) {
    MenuRequested = false;
    StartEncounter();
    if (RuxgSystem->Scene == TRuxgSystem::kSceneBattle) return;
  }
  if (MenuRequested) {
    MenuRequested = false;
    RuxgSystem->Scene = TRuxgSystem::kSceneMenu;
    ResetPattern();
    RuxgSystem->PlaySystemSound(ssDecision);
    return;
  }
  TriggerHere(TRuxgEventItem::kTriggerCollision, false);
  // Started events and ready common events go first; the party waits for them.
  if (RuxgCommonEvent->AnyReadyAutorun()) return;
  if (AnyEventStarted()) return;
  // Walking through is widened only for the input move and set back to Phasing right after it.
  Through = Phasing || WalksThroughWalls();
  switch (MultiInput ? MultiInput->Dir4() : 0) {
  case 2: Move(kDown); break;
  case 4: Move(kLeft); break;
  case 6: Move(kRight); break;
  case 8: Move(kUp); break;
  default: break;
  }
  Through = Phasing;
  // A step just started: step counting, the members' step effects and the encounter roll, with no
  // triggers in front.
  if (StepProgress > 0) {
    RuxgPartyInfo->CountStep();
    for (int i = 0; i < RuxgPartyInfo->MemberCount; ++i)
      RuxgPartyInfo->Member(i)->ApplyStepEffects();
    CheckEncounter();
    return;
  }
  // A direction held with no step started is a bump, which starts the touch and collision events
  // in front.
  if (MultiInput && MultiInput->Dir4() != 0) {
    TriggerInFront(TRuxgEventItem::kTriggerTouch, false);
    TriggerInFront(TRuxgEventItem::kTriggerCollision, false);
  }
  // The vehicle action goes first; the events only trigger when it did nothing.
  if (Pressed(InputButton::Decision) && !BoardOrLeave()) {
    TriggerInFront(TRuxgEventItem::kTriggerTouch, true);
    TriggerInFront(TRuxgEventItem::kTriggerCollision, true);
    TriggerHere(TRuxgEventItem::kTriggerDecision, true);
    TriggerInFront(TRuxgEventItem::kTriggerDecision, true);
  }
}

bool TRuxgParty::AnyEventStarted() const {
  const TRuxgEvent& events = RuxgMap->Events;
  for (int i = 0; i < events.Count(); ++i)
    if (events.Items(i)->Started) return true;
  return false;
}

// Every matching event starts, not only the first. Each start cancels a pending encounter, so an
// event touched on the step that rolled one wins over the battle. sameLayer true picks events on
// the characters' layer (kSame), false those on others.
bool TRuxgParty::StartEventsAt(int x, int y, bool sameLayer, int trigger, bool byDecision) {
  TRuxgEvent& events = RuxgMap->Events;
  bool any = false;
  for (int i = 0; i < events.Count(); ++i) {
    TRuxgEventItem& event = *events.Items(i);
    if (!event.Active || !event.Page || event.X != x || event.Y != y ||
        (event.Layer == kSame) != sameLayer || event.Trigger() != trigger)
      continue;
    event.Start();
    event.StartedByDecision = byDecision;
    EncounterPending = false;
    any = true;
  }
  return any;
}

bool TRuxgParty::TriggerHere(int trigger, bool byDecision) {
  // In the airship no event triggers.
  if (VehicleType == TRuxgShip::kAirship) return false;
  return StartEventsAt(X, Y, false, trigger, byDecision);
}

bool TRuxgParty::TriggerInFront(int trigger, bool byDecision) {
  if (VehicleType == TRuxgShip::kAirship) return false;
  const TRuxgMap& map = *RuxgMap;
  int dx, dy;
  DirectionDelta(Direction, dx, dy);
  int x = X, y = Y;
  // The decision key reaches across up to three counter tiles.
  for (int tiles = 0; tiles < kCounterReach; ++tiles) {
    x = map.WrapX(x + dx);
    y = map.WrapY(y + dy);
    if (StartEventsAt(x, y, true, trigger, byDecision)) return true;
    // Without a chip set there is no counter test, so the search ends.
    if (trigger != TRuxgEventItem::kTriggerDecision || !map.ChipSet) return false;
    if ((map.ChipSet->UpperPassage(map.UpperTileAt(x, y)) & TRuxChipSetItem::kCounter) == 0)
      return false;
  }
  return false;
}

// With sameLayerOnly false, an event on any layer counts.
bool TRuxgParty::EventWithPageAt(int x, int y, bool sameLayerOnly) const {
  const TRuxgEvent& events = RuxgMap->Events;
  for (int i = 0; i < events.Count(); ++i) {
    const TRuxgEventItem& event = *events.Items(i);
    if (event.Active && event.Page && event.X == x && event.Y == y &&
        (!sameLayerOnly || event.Layer == kSame))
      return true;
  }
  return false;
}

void TRuxgParty::SetGraphic(const std::string& name, int index) {
  // While a vehicle type is set, boarding included, the graphic change goes to the vehicle and the
  // party's own graphic stays.
  if (TRuxgShip* vehicle = Vehicle()) {
    vehicle->SetGraphic(name, index);
    return;
  }
  TRuxgCharacter::SetGraphic(name, index);
}

void TRuxgParty::LoadMap() {
  PanX = PanTargetX = kPanX;
  PanY = PanTargetY = kPanY;
  RuxgMap->Load(true);
}

void TRuxgParty::PlaceAt(int32_t mapId, int32_t x, int32_t y) {
  // Read before the base PlaceAt changes MapID.
  const int32_t oldMap = MapID;
  TRuxgCharacter::PlaceAt(mapId, x, y);
  EncounterCounter = 0;
  MenuRequested = false;
  if (Aboard)
    if (TRuxgShip* vehicle = Vehicle()) vehicle->PlaceAt(mapId, x, y);
  // On the same map the camera is set again from the current PanX and PanY, which are not reset.
  // The panorama takes the scroll, and FixedPosition then places the axes that do not follow it.
  if (mapId == oldMap) {
    TRuxgMap& map = *RuxgMap;
    map.SetScrollX(TRuxgMap::TileScroll(X, PanX));
    map.SetScrollY(TRuxgMap::TileScroll(Y, PanY));
    RuxgPanorama->SetOffsetX(map.ScrollX);
    RuxgPanorama->SetOffsetY(map.ScrollY);
    RuxgPanorama->FixedPosition();
  } else {
    ResetPattern();
    LoadMap();
    TakeMapTreeSettings();
  }
  RefreshGraphic();
}

// Each setting comes from the nearest entry, from the map up through its parents, that does not
// inherit it. MusicMode 0 inherits and 2 plays the entry's music; any other non-zero mode settles
// the music with no change. BackgroundMode works the same way, with a value other than 2 clearing
// the name.
void TRuxgParty::TakeMapTreeSettings() {
  if (!MapTree) return;
  TRuxgSystem& system = *RuxgSystem;
  bool musicDone = false, teleportDone = false, escapeDone = false, saveDone = false,
       backgroundDone = false;
  auto flag = [](uint8_t mode, bool& done, bool& value) {
    if (done || mode == TRuxMapTreeItem::kInherit) return;
    value = mode == TRuxMapTreeItem::kAllowed;
    done = true;
  };
  int32_t id = MapID;
  // A tree whose parents run in a circle must not hold the game: no walk is
  // longer than the tree has entries.
  for (int guard = 0; guard <= MapTree->Count(); ++guard) {
    const TRuxMapTreeItem* entry = MapTree->Find(id);
    if (!entry) break;
    if (!musicDone && entry->MusicMode != 0) {
      musicDone = true;
      if (entry->MusicMode == 2) {
        // Aboard, the music is kept as the return music instead of being played, so the vehicle's
        // music goes on.
        if (Aboard) system.VehicleReturnMusic.Assign(entry->Music);
        else system.PlayMusic(entry->Music, false);
      }
    }
    flag(entry->TeleportMode, teleportDone, system.TeleportAllowed);
    flag(entry->EscapeMode, escapeDone, system.EscapeAllowed);
    flag(entry->SaveMode, saveDone, system.SaveAllowed);
    if (!backgroundDone && entry->BackgroundMode != 0) {
      backgroundDone = true;
      system.BattleBackground = entry->BackgroundMode == 2 ? entry->BackgroundName : std::string();
    }
    // A parent id of 0 or below ends the walk at the root.
    if (entry->ParentID <= 0) break;
    id = entry->ParentID;
  }
}

void TRuxgParty::Update() {
  // Updated keeps the frame from running twice.
  if (!Active || Updated) return;
  TRuxgCharacter::Update();
  TRuxgShip* vehicle = Vehicle();
  // Boarding completes when the step onto the vehicle ends: the party is aboard, faces left and
  // takes the vehicle's speed.
  if (Boarding && StepProgress == 0) {
    Boarding = false;
    Aboard = true;
    Facing = kLeft;
    if (vehicle) SetMoveSpeed(vehicle->MoveSpeed);
  }
  if (Alighting && StepProgress == 0) Alighting = false;
  if (Aboard && vehicle) vehicle->FollowParty(*this);
  Pan();
  // The press only sets a request; DecideMove acts on it on a later frame when nothing else comes
  // first.
  if (Pressed(InputButton::Cancel) && RuxgSystem->MenuAllowed &&
      !(MessageShown && MessageShown()) && !RuxgScripter->IsRunning()) {
    MenuRequested = true;
  }
}

// Each axis moves by at most PanSpeed toward its target and is only stored when the map actually
// scrolled, so at a map edge the pan stays where it is. Example: PanX 2304, target 1792, speed 128
// gives next 2176 and ScrollRight(128), reaching the target after 4 frames.
void TRuxgParty::Pan() {
  TRuxgMap& map = *RuxgMap;
  if (PanTargetX < PanX) {
    const int32_t next = std::max(PanX - PanSpeed, PanTargetX);
    if (map.ScrollRight(PanX - next)) PanX = next;
  } else if (PanX < PanTargetX) {
    const int32_t next = std::min(PanX + PanSpeed, PanTargetX);
    if (map.ScrollLeft(next - PanX)) PanX = next;
  }
  if (PanTargetY < PanY) {
    const int32_t next = std::max(PanY - PanSpeed, PanTargetY);
    if (map.ScrollDown(PanY - next)) PanY = next;
  } else if (PanY < PanTargetY) {
    const int32_t next = std::min(PanY + PanSpeed, PanTargetY);
    if (map.ScrollUp(next - PanY)) PanY = next;
  }
}

void TRuxgParty::Draw(TOrlithBoard& board) {
  // Aboard or hidden, the party itself is not drawn.
  if (Aboard || Hidden) return;
  TRuxgCharacter::Draw(board);
}

void TRuxgParty::ResetPattern() {
  Pattern = 1;
  AnimationCounter = 0;
}

void TRuxgParty::RefreshGraphic() {
  const int leader = RuxgPartyInfo->MemberID(0);
  // With no leader (id 0) or no database entry, the graphic is cleared.
  const TRuxPlayerItem* actor = leader && DataBase ? DataBase->Player().Find(leader) : nullptr;
  if (!actor) {
    CharSetName.clear();
    CharSetIndex = 0;
    Translucency = 0;
    return;
  }
  // The actor's run-time graphic: an event command may have replaced the
  // database's.
  if (const TRuxgPlayerItem* member = RuxgPlayer->Find(leader)) {
    CharSetName = member->SpriteName();
    CharSetIndex = member->SpriteIndex();
    Translucency = member->SpriteTranslucency();
  } else {
    CharSetName = actor->CharSetName;
    CharSetIndex = actor->CharSetIndex;
    // A transparent actor maps to translucency 3.
    Translucency = actor->Transparent ? 3 : 0;
  }
  // Skipped for an empty name.
  if (!CharSetName.empty()) RuxgMap->CharSetGraphic().Use(CharSetName);
}

bool TRuxgParty::CanLandAirship() const {
  const TRuxgMap& map = *RuxgMap;
  const TRuxGroundItem* ground = DataBase->Ground().Find(TerrainID());
  if (!ground || !ground->AirshipLand) return false;
  if (EventWithPageAt(X, Y, false)) return false;
  for (TRuxgShip* vehicle : {RuxgBoat, RuxgShip})
    if (vehicle->MapID == MapID && vehicle->X == X && vehicle->Y == Y) return false;
  if (!map.ChipSet) return false;
  const uint8_t upper = map.ChipSet->UpperPassage(map.UpperTileAt(X, Y));
  const uint8_t lower = map.ChipSet->LowerPassage(map.LowerTileAt(X, Y));
  // Landing needs one of the low four passage bits set in both the upper and the lower tile.
  return (upper & kPassBits) != 0 && (lower & kPassBits) != 0;
}

bool TRuxgParty::AirshipStep() {
  if (!Flying) return false;
  TRuxgShip& airship = *RuxgAirship;
  // Ascent and Descent fall by kRiseStep each frame, and the party takes no input while either is
  // at 1 or more.
  if (airship.Ascent >= 1) {
    airship.Ascent -= TRuxgShip::kRiseStep;
    return true;
  }
  if (airship.Descent >= 1) {
    airship.Descent -= TRuxgShip::kRiseStep;
    if (airship.Descent != 0) return true;
    // Landing happens only once Descent reaches exactly 0. Where landing is refused, Ascent
    // restarts and the airship rises again.
    if (CanLandAirship()) {
      Aboard = false;
      Facing = kDown;
      VehicleType = 0;
      SetMoveSpeed(SavedSpeed);
      Flying = airship.Flying = false;
      airship.FaceLeft();
      TRuxMusic music;
      music.Assign(RuxgSystem->VehicleReturnMusic);
      music.FadeIn = 0;
      RuxgSystem->PlayMusic(music, false);
    } else {
      airship.Ascent = TRuxgShip::kRise;
    }
    return true;
  }
  return false;
}

bool TRuxgParty::BoardOrLeave() {
  TRuxgMap& map = *RuxgMap;
  // A diagonal direction is replaced by the facing, since only the first four directions index the
  // edge tables.
  if (Direction > kLeft) Direction = Facing;
  if (Direction > kLeft) return false;  // A facing from a save that is no facing.
  int dx, dy;
  DirectionDelta(Direction, dx, dy);
  const int frontX = map.WrapX(X + dx), frontY = map.WrapY(Y + dy);
  TRuxMusic returnMusic;
  returnMusic.Assign(RuxgSystem->VehicleReturnMusic);
  returnMusic.FadeIn = 0;
  if (Aboard && VehicleType == TRuxgShip::kAirship) {
    // No landing is started while the airship is still rising or sinking.
    if (RuxgAirship->Ascent > 0 || RuxgAirship->Descent > 0) return false;
    Facing = kLeft;
    RuxgAirship->Descent = TRuxgShip::kRise;
    return true;
  }
  if (Aboard) {
    // The front tile must be passable from its entry edge and free of events on the characters'
    // layer.
    if (!map.IsPassable(frontX, frontY, kEnterEdge[Direction])) return false;
    if (EventWithPageAt(frontX, frontY, true)) return false;
    if (TRuxgShip* vehicle = Vehicle()) vehicle->FaceLeft();
    Aboard = false;
    Alighting = true;
    SetMoveSpeed(SavedSpeed);
    Through = true;
    // Aboard is cleared before the move, so CanMove uses the character's rules; Through then lets
    // the step onto the shore pass.
    Move(Direction);
    Through = Phasing;
    VehicleType = 0;
    RuxgSystem->PlayMusic(returnMusic, false);
    return true;
  }
  TRuxgShip* airship = RuxgAirship;
  if (airship->MapID == MapID && OnSameTileAs(*airship)) {
    VehicleType = TRuxgShip::kAirship;
    Aboard = true;
    Facing = kLeft;
    airship->Ascent = TRuxgShip::kRise;
    Flying = airship->Flying = true;
    SavedSpeed = MoveSpeed;
    SetMoveSpeed(airship->MoveSpeed);
    RuxgSystem->VehicleReturnMusic.Assign(RuxgSystem->CurrentMusic);
    RuxgSystem->PlayMusic(RuxgSystem->GetSystemMusic(smAirship), false);
    return true;
  }
  // The party must be able to leave its own tile toward the vehicle.
  if (!map.IsPassable(X, Y, kLeaveEdge[Direction])) return false;
  auto standsInFront = [&](const TRuxgShip* vehicle) {
    return vehicle->MapID == MapID && vehicle->X == frontX && vehicle->Y == frontY;
  };
  // When both vehicles stand in front, the ship is taken.
  if (standsInFront(RuxgShip)) VehicleType = TRuxgShip::kShip;
  else if (standsInFront(RuxgBoat)) VehicleType = TRuxgShip::kBoat;
  else return false;
  Through = true;
  Move(Direction);
  Through = Hidden || Phasing;
  // Update finishes boarding once this step ends.
  Boarding = true;
  SavedSpeed = MoveSpeed;
  RuxgSystem->VehicleReturnMusic.Assign(RuxgSystem->CurrentMusic);
  RuxgSystem->PlayMusic(
      RuxgSystem->GetSystemMusic(VehicleType == TRuxgShip::kShip ? smShip : smBoat), false);
  return true;
}

void TRuxgParty::LeaveVehicle() {
  if (!Aboard) return;
  TRuxgShip* vehicle = Vehicle();
  // Both airship counters are cleared whichever vehicle was used, so no take-off or landing
  // carries on afterwards.
  RuxgAirship->Ascent = RuxgAirship->Descent = 0;
  Aboard = false;
  if (vehicle) vehicle->FaceLeft();
  VehicleType = 0;
  SetMoveSpeed(SavedSpeed);
  Flying = false;
  RuxgAirship->Flying = false;
  TRuxMusic music;
  music.Assign(RuxgSystem->VehicleReturnMusic);
  music.FadeIn = 0;
  RuxgSystem->PlayMusic(music, false);
}

void TRuxgParty::CheckEncounter() {
  if (WalksThroughWalls() || Flying) return;
  const int32_t steps = RuxgMap->GetEncounterSteps();
  if (steps == 0) return;
  const TRuxGroundItem* ground = DataBase->Ground().Find(TerrainID());
  const int32_t rate = ground ? ground->EncounterRate : 0;
  // The counter saturates at the 32-bit limits instead of wrapping around.
  EncounterCounter = int32_t(std::clamp<int64_t>(int64_t{EncounterCounter} + rate,
                                                 std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
  // With no ground entry the rate is 0, which still rolls but can never win.
  if (EncounterRollWins(steps, EncounterCounter, rate, RandomInt(kRandomRange))) {
    EncounterCounter = 0;
    EncounterPending = true;
  }
}

std::vector<int32_t> TRuxgParty::EncounterCandidates() const {
  std::vector<int32_t> troops;
  if (!MapTree) return troops;
  const int terrain = TerrainID();
  // The list keeps tree order. It takes the map's own entry when it is not an area, and areas
  // whose parent is this map and that contain the party. Troops with no group, or not allowed on
  // this terrain, are dropped.
  for (int32_t id : MapTree->TreeOrder) {
    const TRuxMapTreeItem* entry = MapTree->Find(id);
    if (!entry) continue;
    const bool here = entry->ID == MapID && !entry->IsArea();
    const bool area = entry->IsArea() && entry->ParentID == MapID && entry->AreaContains(X, Y);
    if (!here && !area) continue;
    for (int i = 0; i < entry->Encounters.Count(); ++i) {
      const int32_t troop = entry->Encounters.Items(i)->TroopID;
      const TRuxMonGroupItem* group = DataBase->MonGroup().Find(troop);
      if (group && group->TerrainAllowed(terrain)) troops.push_back(troop);
    }
  }
  return troops;
}

void TRuxgParty::StartEncounter() {
  // Cleared first, so an encounter with no candidates is not tried again on the next frame.
  EncounterPending = false;
  const std::vector<int32_t> candidates = EncounterCandidates();
  if (candidates.empty()) return;
  const int32_t troop = candidates[size_t(RandomInt(int32_t(candidates.size())))];
  if (!FieldScene) return;
  TRuxBattleRequest request;
  request.TroopId = troop;
  request.BackgroundName = BattleBackground();
  request.CanEscape = 1;
  // A first strike once in kFirstStrikeOdds battles: one draw in 32.
  request.FirstStrike = RandomInt(kFirstStrikeOdds) == 0 ? 1 : 0;
  FieldScene->StartBattle(std::move(request));
}

std::string TRuxgParty::BattleBackground() const {
  // A map-tree background wins over the terrain's; with neither, the result is empty.
  if (!RuxgSystem->BattleBackground.empty()) return RuxgSystem->BattleBackground;
  const TRuxGroundItem* ground = DataBase->Ground().Find(TerrainID());
  return ground ? ground->BattleBackground : std::string();
}

void TRuxgParty::PanBy(int direction, int distance, int speed) {
  // Distances come from event data: the target stays within 32 bits.
  const int64_t amount = int64_t{distance} * 256;
  auto moved = [amount](int32_t target, int sign) {
    return int32_t(std::clamp<int64_t>(target + sign * amount, INT32_MIN, INT32_MAX));
  };
  switch (direction) {
  case 0: PanTargetY = moved(PanTargetY, 1); break;
  case 1: PanTargetX = moved(PanTargetX, -1); break;
  case 2: PanTargetY = moved(PanTargetY, -1); break;
  case 3: PanTargetX = moved(PanTargetX, 1); break;
  default: break;
  }
  // The speed changes at once, even for a pan already under way.
  PanSpeed = ScrollSpeed(speed);
}

void TRuxgParty::PanBack(int speed) {
  PanTargetX = kPanX;
  PanTargetY = kPanY;
  PanSpeed = ScrollSpeed(speed);
}

int32_t TRuxgParty::PanFramesLeft() const {
  // A speed floor of 1 guards the division. Each axis needs a rounded-up count of frames and the
  // larger one is returned: 100 left at speed 16 takes 7 frames.
  const int64_t speed = std::max(PanSpeed, 1);
  auto frames = [speed](int64_t distance) { return (std::llabs(distance) + speed - 1) / speed; };
  return int32_t(std::max(frames(int64_t{PanTargetX} - PanX), frames(int64_t{PanTargetY} - PanY)));
}
