// Map events at run time: page choice, triggers and autonomous movement.
#include "world/LGD_Event.h"

#include "base/GameRandom.h"
#include "data/LD_Event.h"
#include "data/LD_Map.h"
#include "data/Messages.h"
#include "world/LGD_Map.h"
#include "world/LGD_Party.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_System.h"
#include "world/SaveData.h"

namespace {

// Animation types 2 and 3 (walking with fixed facing) and 4 (fixed) keep the page's facing. Types
// 0, 1 and 5 do not.
bool LocksFacing(uint8_t animationType) {
  return animationType == 2 || animationType == 3 || animationType == 4;
}

constexpr uint8_t kSpin = 5;

// While the foreground runs a list, touch triggers wait and events stand.
bool ForegroundRunning() { return RuxgScripter->IsRunning(); }

}  // namespace

// Clear binds to the map file's event, so construction already raises when the current map lacks
// this ID.
TRuxgEventItem::TRuxgEventItem(int32_t id) : TRuxgCharacter(id) { Clear(); }

void TRuxgEventItem::Bind() {
  if (!MapData) throw ERuxError(Msg::kInvalidEventName);
  MapEvent = &MapData->Events.Get(ID);
}

void TRuxgEventItem::Clear() {
  TRuxgCharacter::Clear();
  // Bind comes first because the start position is read from the bound map-file event.
  Bind();
  X = MapEvent->X;
  Y = MapEvent->Y;
  // Keeps the map's cell index in step with the position just set.
  PositionChanged();
  Started = false;
  CustomRouteIndex = 0;
  StartedByDecision = false;
  // With Page null, RefreshPage treats any page found as a change. It applies every setting, takes
  // the page direction and resets CustomRouteIndex.
  Page = nullptr;
  Interpreter.Clear();
  RefreshPage();
}

void TRuxgEventItem::DescribeField(int id, TCatalogVarData& field, bool forReading) {
  switch (id) {
  case 101: field.DeclareBool("Started", &Started, false); break;
  case 102: field.DeclareInteger("CustomRouteIndex", &CustomRouteIndex, 0); break;
  case 103: field.DeclareBool("StartedByDecision", &StartedByDecision, false); break;
  case 108: field.DeclareRecord("Interpreter", &Interpreter); break;
  default: TRuxgCharacter::DescribeField(id, field, forReading); break;
  }
}

void TRuxgEventItem::LoadFromStream(TMemoryStream& stream) {
  TRuxgCharacter::LoadFromStream(stream);
  Bind();
  // The page is chosen from the current switches and variables. If it is the page already held,
  // RefreshPage returns early and the loaded fields stay as read.
  RefreshPage();
}

int32_t TRuxgEventItem::PageID() const { return Page ? Page->ID : 0; }

int TRuxgEventItem::Trigger() const { return Page ? int(Page->Trigger) : int(kTriggerNone); }

// A variable condition holds when the variable is at least the value; a timer condition when the
// timer shows at most the given seconds. For example, a value of 5 holds for a variable of 5, and
// 30 seconds holds at 30 or less.
bool TRuxgEventItem::ConditionsHold(const TRuxEventPageItem& page) {
  const TRuxEventCondition& c = page.Condition;
  const TRuxgSystem& system = *RuxgSystem;
  const TRuxgPartyInfo& info = *RuxgPartyInfo;
  if ((c.Flags & TRuxEventCondition::kSwitchA) && !system.GetSwitch(c.SwitchAId)) return false;
  if ((c.Flags & TRuxEventCondition::kSwitchB) && !system.GetSwitch(c.SwitchBId)) return false;
  if ((c.Flags & TRuxEventCondition::kVariable) &&
      !(system.GetVariable(c.VariableId) >= c.VariableValue))
    return false;
  if ((c.Flags & TRuxEventCondition::kItem) && !info.HasItem(c.ItemId)) return false;
  if ((c.Flags & TRuxEventCondition::kActor) && !info.IsMember(c.ActorId)) return false;
  if ((c.Flags & TRuxEventCondition::kTimer) && !(info.TimerSeconds() <= c.TimerSeconds))
    return false;
  return true;
}

// Random movement takes (r + 3) * W / 5 for r = RandomInt(4). With W = 60 and r from 0 to 3 that
// gives 36, 48, 60 or 72 frames. Custom routes wait W / 2, every other type W.
int32_t TRuxgEventItem::WaitFor(uint8_t moveType) const {
  const int32_t wait = FrequencyWait(MoveFrequency);
  if (moveType == kMoveRandom) return (RandomInt(4) + 3) * wait / 5;
  if (moveType == kMoveCustom) return wait / 2;
  return wait;
}

void TRuxgEventItem::RefreshPage() {
  TRuxEventPageItem* chosen = nullptr;
  // The loop runs from the last page down and stops at the first match, so the highest-numbered
  // page whose conditions hold wins.
  if (MapEvent)
    for (int i = MapEvent->Pages.Count() - 1; i >= 0 && !chosen; --i)
      if (ConditionsHold(*MapEvent->Pages.Items(i))) chosen = MapEvent->Pages.Items(i);
  if (!chosen) {
    // Without a page the event neither blocks nor is drawn nor updated.
    Started = Running = false;
    Page = nullptr;
    Through = true;
    return;
  }
  // When the page is unchanged, nothing is touched: the running state, route index and interpreter
  // carry on.
  if (chosen == Page) return;
  const TRuxEventPageItem* old = Page;
  Page = chosen;
  Started = Running = false;
  CharSetName = chosen->CharSetName;
  CharSetIndex = chosen->CharSetIndex;
  // A walker keeps its direction when only the graphic changed.
  if (StepProgress == 0 &&
      (!old || old->Direction != chosen->Direction || old->Pattern != chosen->Pattern))
    Direction = Facing = chosen->Direction;
  if (chosen->AnimationType == 4 || chosen->AnimationType == kSpin) Pattern = chosen->Pattern;
  // A translucent page uses level 3 of the range 0..7.
  Translucency = chosen->Translucent ? 3 : 0;
  SetMoveFrequency(chosen->MoveFrequency);
  Layer = chosen->Layer;
  NoOverlap = chosen->NoOverlap != 0;
  AnimationType = chosen->AnimationType;
  FacingLocked = LocksFacing(chosen->AnimationType);
  if (FacingLocked) Facing = chosen->Direction;
  SetMoveSpeed(chosen->MoveSpeed);
  WaitTarget = WaitFor(chosen->MoveType);
  // A new page with the same route commands continues from the current route position.
  if (!old || !chosen->MoveRoute.SameCommands(old->MoveRoute)) CustomRouteIndex = 0;
  // Undoes the Through forced on while the event had no page; the event passes everything only if
  // Phasing is set.
  Through = Phasing;
  Interpreter.Clear();
}

void TRuxgEventItem::Start() {
  if (!Active || Started || !Page) return;
  // A command count of 1 or less means the page holds only its end.
  if (Page->Commands.Count() <= 1) return;  // Only the end of the page.
  Started = Running = true;
  // Decision, touch and collision pages turn to the party unless facing is locked or the page
  // spins. Only Facing changes: Direction is restored, so the movement direction is kept.
  if (Page->Trigger <= kTriggerCollision && !FacingLocked && Page->AnimationType != kSpin &&
      RuxgParty) {
    const uint8_t kept = Direction;
    FaceToward(RuxgParty->X, RuxgParty->Y);
    Facing = Direction;
    Direction = kept;
  }
}

bool TRuxgEventItem::CheckTouchByEvent() {
  const TRuxgParty& party = *RuxgParty;
  // The party stands on the event's own tile, the event is not on the characters' layer, the page
  // has the collision trigger and the party is not on a forced route.
  if (ForegroundRunning() || party.X != X || party.Y != Y || Layer == kSame ||
      Trigger() != kTriggerCollision || party.RouteForced)
    return false;
  WaitCounter = 0;
  Start();
  StartedByDecision = false;
  return true;
}

bool TRuxgEventItem::CheckBump() {
  const TRuxgParty& party = *RuxgParty;
  if (ForegroundRunning() || Layer != kSame || Trigger() != kTriggerCollision) return false;
  int dx, dy;
  DirectionDelta(Direction, dx, dy);
  // The tile one step ahead in Direction, wrapped on looping maps, must be the party's tile.
  if (RuxgMap->WrapX(X + dx) != party.X || RuxgMap->WrapY(Y + dy) != party.Y) return false;
  WaitCounter = 0;
  Start();
  StartedByDecision = false;
  return true;
}

void TRuxgEventItem::UpdateFacing() {
  if (!Page || Page->AnimationType == kSpin) return;
  TRuxgCharacter::UpdateFacing();
}

void TRuxgEventItem::Move(int d) {
  TRuxgCharacter::Move(d);
  // StepProgress of 0 after the base Move means no step began, so the event only turned toward the
  // tile ahead.
  if (StepProgress == 0) CheckBump();
}

void TRuxgEventItem::DecideMove() {
  if (!Page) return;
  // The forced route (MoveRoute) runs before any autonomous choice.
  RunRoute(MoveRoute, RouteIndex, true);
  // A switch set by the route may have taken the page away.
  if (!Page) return;
  if (Page->Trigger == kTriggerAutorun) {
    // Called on every decision; Start returns at once while the event is already started.
    Start();
    StartedByDecision = false;
  }
  if (StepProgress > 0) return;
  CheckTouchByEvent();
  // The page may change under the steps below (a character updated by a
  // collision test runs its route): the settings are taken now.
  const uint8_t moveType = Page->MoveType;
  // Autonomous movement waits while the page's list runs, during a forced route, for the stay
  // type, and until WaitCounter reaches WaitTarget.
  if (Running || RouteForced || moveType == kMoveStay || WaitCounter < WaitTarget) return;
  // While the foreground list runs, events move only when MessageEventsContinue is set.
  if (ForegroundRunning() && !RuxgSystem->MessageEventsContinue) return;
  const uint8_t kept = Direction;
  const int32_t wait = FrequencyWait(MoveFrequency);
  switch (moveType) {
  case kMoveRandom: {
    // r from 0 to 9: 0–1 turn left, 2–3 turn right, 4 turn back, 5–7 keep the direction, and each
    // of these then steps. 8–9 step nowhere.
    const int r = RandomInt(10);
    if (r <= 1) {
      TurnLeft90();
    } else if (r <= 3) {
      TurnRight90();
    } else if (r == 4) {
      Turn180();
    } else if (r >= 8) {
      // Restarts the wait at a random part of WaitTarget, so the next decision comes sooner than a
      // full wait.
      WaitCounter = RandomInt(WaitTarget);
      return;
    }
    Move(Direction);
    break;
  }
  case kMoveUpDown:
  case kMoveLeftRight:
    if (moveType == kMoveUpDown && Direction != kUp && Direction != kDown) Direction = kDown;
    if (moveType == kMoveLeftRight && Direction != kRight && Direction != kLeft) Direction = kRight;
    Move(Direction);
    // A refused step reverses the direction and tries the other way, but only after at least W +
    // 20 frames of waiting.
    if (StepProgress == 0 && WaitCounter >= wait + 20) {
      Turn180();
      Move(Direction);
    }
    break;
  case kMoveToward:
  case kMoveAway: {
    const bool onScreen = IsOnScreen();
    // Off screen the event always faces a random way. On screen, r = 0 picks a random facing, r =
    // 1 keeps the direction, and 2–9 face toward or away from the party.
    const int r = onScreen ? RandomInt(10) : 0;
    if (!onScreen || r == 0) {
      FaceRandom();
    } else if (r != 1) {
      if (moveType == kMoveToward) FaceParty();
      else FaceAwayFromParty();
    }
    Move(Direction);
    break;
  }
  case kMoveCustom:
    // A custom route returns here, skipping the blocked-step and wait handling below.
    if (Page) RunRoute(Page->MoveRoute, CustomRouteIndex, false);
    return;
  default: break;
  }
  if (StepProgress == 0) {
    // A blocked event looks around only after waiting W + 60 frames.
    if (Started || WaitCounter >= wait + 60) {
      WaitCounter = 0;
    } else {
      Direction = kept;
      if (!FacingLocked) Facing = kept;
    }
  } else {
    // A step began, so a new wait is drawn: random movement again spreads it over 3/5 to 6/5 of W.
    WaitTarget = moveType == kMoveRandom ? (RandomInt(4) + 3) * wait / 5 : wait;
  }
}

void TRuxgEventItem::Update() {
  if (!Active || !Page) return;
  if (Page->Trigger == kTriggerParallel) {
    // A parallel page starts its list again whenever the list has finished; the interpreter
    // carries this event's ID.
    if (!Interpreter.IsRunning())
      Interpreter.StartList(ID, Page->Commands,
                            TRuxgListOrigin::MapEvent(MapData->ID, ID, Page->ID));
    GameState().Scripts().UpdateParallel(Interpreter);
    // The commands may have erased the event or taken its page away.
    if (!Active || !Page) return;
  }
  TRuxgCharacter::Update();
}

void TRuxgEventItem::Draw(TOrlithBoard& board) {
  if (!Page) return;
  TRuxgCharacter::Draw(board);
}

TRuxgEventItem& TRuxgEvent::Get(int32_t id) const {
  if (TRuxgEventItem* event = Find(id)) return *event;
  throw ERuxError(Msg::kInvalidEventName);
}

TRuxgEventItem& TRuxgEvent::GetAt(int position) const {
  if (TRuxgEventItem* event = Items(position)) return *event;
  throw ERuxError(Msg::kInvalidEventName);
}

void TRuxgEvent::RefreshAll() {
  // Each event reads the switches as they stand when its turn comes.
  for (int i = 0; i < Count(); ++i) Items(i)->RefreshPage();
}

void TRuxgEvent::CreateFromMap() {
  // Clear empties the list before the events of the new map file are created.
  Clear();
  if (!MapData) return;
  for (int i = 0; i < MapData->Events.Count(); ++i) GetOrCreate(MapData->Events.Items(i)->ID);
}

void TRuxgEvent::LoadFromStream(TMemoryStream& stream) {
  // When the map file has changed since the save, the stream is not read and the events keep the
  // state from CreateFromMap.
  if (!MapData || RuxgParty->MapSaveCount != MapData->FileSaveCount) return;
  TCatalogOf<TRuxgEventItem>::LoadFromStream(stream);
}
