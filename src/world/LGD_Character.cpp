// Stepping, collisions, jumps, animation and move routes of map characters.
#include "world/LGD_Character.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/GameRandom.h"
#include "data/DataBaseObj.h"
#include "data/InputLimits.h"
#include "data/LD_ChipSet.h"
#include "data/LD_Ground.h"
#include "device/Extended.h"
#include "world/LGD_Map.h"
#include "world/LGD_Party.h"
#include "world/LGD_Screen.h"
#include "world/LGD_Ship.h"
#include "world/LGD_System.h"
#include "world/SaveData.h"

static_assert(kExtendedDigits == 64, "character flashes are computed with a 64-bit mantissa");

namespace {

// Each speed table has six entries and is read through SpeedSlot. kWalk and kJump are the amounts
// AdvanceStep takes off StepProgress each frame, for walking and for jumping.
constexpr int kWalk[6] = {4, 8, 16, 32, 64, 128};
constexpr int kJump[6] = {8, 12, 16, 24, 32, 64};
// Animate compares AnimationCounter with these thresholds. The moving interval applies while
// WaitCounter is 0 and the standing interval once it has started counting, so a walker's picture
// changes faster than a standing one's at the same speed.
constexpr int kMovingInterval[6] = {12, 10, 8, 6, 5, 4};
constexpr int kStandingInterval[6] = {16, 12, 10, 8, 7, 6};
// These are the frames between quarter turns of Facing for AnimationType 5, which spins in place.
constexpr int kSpinInterval[6] = {24, 16, 12, 8, 6, 4};
// This is the WaitTarget a route's next command waits for, read at frequency minus one after
// clamping. The default frequency of 2 set by Clear reads 128, and the last entry, 0, lets a
// command run on every frame the character stands.
constexpr int kFrequencyWait[8] = {256, 128, 64, 32, 16, 8, 4, 0};

// Clamping before subtracting keeps any saved or scripted speed inside the six-entry tables. A
// speed of 3, the value Clear sets, reads entry 2, so WalkAmount gives 16.
int SpeedSlot(int speed) {
  return std::clamp(speed, TRuxgCharacter::kMinSpeed, TRuxgCharacter::kMaxSpeed) - 1;
}

// Move-route command codes.
enum : int {
  // The codes 0 to 7 are not listed because RunCommand uses them directly as step directions.
  // Codes 0 to kMoveForward are handled as moves and kFaceUp to kFaceAwayFromParty as turns.
  kMoveAtRandom = 8,
  kMoveTowardParty = 9,
  kMoveAwayFromParty = 10,
  kMoveForward = 11,
  kFaceUp = 12,
  // TurnCommandDirection subtracts kFaceUp from kFaceUp..kFaceLeft. These four codes must
  // therefore stay consecutive, in the order up, right, down, left that DirectionDelta gives to
  // directions 0 to 3.
  kFaceLeft = 15,
  kTurnRight = 16,
  kTurnLeft = 17,
  kTurnAround = 18,
  kTurnRandom = 19,
  kFaceRandom = 20,
  kFaceParty = 21,
  kFaceAwayFromParty = 22,
  kWait = 23,
  kBeginJump = 24,
  kEndJump = 25,
  kLockFacing = 26,
  kUnlockFacing = 27,
  kSpeedUp = 28,
  kSpeedDown = 29,
  kFrequencyUp = 30,
  kFrequencyDown = 31,
  kPhasingOn = 36,
  kPhasingOff = 37,
  kStopAnimation = 38,
  kResumeAnimation = 39,
  kMoreTranslucent = 40,
  kLessTranslucent = 41,
};

}  // namespace

int TRuxgCharacter::WalkAmount(int speed) { return kWalk[SpeedSlot(speed)]; }
int TRuxgCharacter::JumpAmount(int speed) { return kJump[SpeedSlot(speed)]; }
int TRuxgCharacter::MovingInterval(int speed) { return kMovingInterval[SpeedSlot(speed)]; }
int TRuxgCharacter::StandingInterval(int speed) { return kStandingInterval[SpeedSlot(speed)]; }
int TRuxgCharacter::SpinInterval(int speed) { return kSpinInterval[SpeedSlot(speed)]; }
// The last entry is 0, so the highest frequency never waits between route commands.
int TRuxgCharacter::FrequencyWait(int frequency) {
  return kFrequencyWait[std::clamp(frequency, kMinFrequency, kMaxFrequency) - 1];
}

// The order is fixed: map events by list index, then the party, then the boat, ship and airship,
// but only those whose MapID equals the party's. CanMove walks the same order without building
// this vector.
std::vector<TRuxgCharacter*> MapCharacters() {
  std::vector<TRuxgCharacter*> characters;
  for (int i = 0; i < RuxgMap->Events.Count(); ++i) characters.push_back(RuxgMap->Events.Items(i));
  characters.push_back(RuxgParty);
  for (TRuxgShip* vehicle : {RuxgBoat, RuxgShip, RuxgAirship})
    if (vehicle->MapID == RuxgParty->MapID) characters.push_back(vehicle);
  return characters;
}

TRuxgCharacter::TRuxgCharacter(int32_t id) : TCatalogItem(id) { Clear(); }

// These defaults match those DescribeField declares, except for the fields it marks kAlways.
// Changing a default here means changing it there too.
void TRuxgCharacter::Clear() {
  Active = true;
  MapID = X = Y = 0;
  // The map's cell index learns of the move only when CellSlot is 0 or more.
  PositionChanged();
  Direction = Facing = kDown;
  Pattern = 1;
  Translucency = 0;
  StepProgress = 0;
  MoveFrequency = SavedFrequency = 2;
  Layer = kSame;
  NoOverlap = false;
  AnimationType = 0;
  FacingLocked = false;
  MoveSpeed = 3;
  MoveRoute.Clear();
  RouteForced = false;
  RouteIndex = 0;
  RouteDone = false;
  Hidden = Phasing = AnimationPaused = Through = false;
  WaitCounter = AnimationCounter = WaitTarget = 0;
  Jumping = false;
  JumpFromX = JumpFromY = 0;
  Running = Flying = false;
  CharSetName.clear();
  CharSetIndex = 0;
  Updated = false;
  FlashRed = FlashGreen = FlashBlue = 100;
  FlashStrength = 0;
  FlashFrames = 0;
}

// Each numbered field id is tied to a name, its storage and a default for the catalog. Ids not
// listed declare nothing.
void TRuxgCharacter::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareBool("Active", &Active, true); break;
  case 11: field.DeclareInteger("MapID", &MapID, kAlways); break;
  case 12: field.DeclareInteger("X", &X, kAlways); break;
  case 13: field.DeclareInteger("Y", &Y, kAlways); break;
  case 21: field.DeclareField("Direction", fkBlock, &Direction, 1); break;
  case 22: field.DeclareField("Facing", fkBlock, &Facing, 1); break;
  case 23: field.DeclareInteger("Pattern", &Pattern, 1); break;
  case 24: field.DeclareInteger("Translucency", &Translucency, 0); break;
  case 31: field.DeclareInteger("StepProgress", &StepProgress, 0); break;
  case 32: field.DeclareInteger("MoveFrequency", &MoveFrequency, 2); break;
  case 33: field.DeclareField("Layer", fkBlock, &Layer, 1); break;
  case 34: field.DeclareBool("NoOverlap", &NoOverlap, false); break;
  case 35: field.DeclareField("AnimationType", fkBlock, &AnimationType, 1); break;
  case 36: field.DeclareBool("FacingLocked", &FacingLocked, false); break;
  case 37: field.DeclareInteger("MoveSpeed", &MoveSpeed, kAlways); break;
  case 41: field.DeclareRecord("MoveRoute", &MoveRoute); break;
  case 42: field.DeclareBool("RouteForced", &RouteForced, false); break;
  case 43: field.DeclareInteger("RouteIndex", &RouteIndex, 0); break;
  case 44: field.DeclareBool("RouteDone", &RouteDone, false); break;
  case 46: field.DeclareBool("Hidden", &Hidden, false); break;
  case 47: field.DeclareBool("Phasing", &Phasing, false); break;
  case 48: field.DeclareBool("AnimationPaused", &AnimationPaused, false); break;
  case 51: field.DeclareBool("Through", &Through, false); break;
  case 52: field.DeclareInteger("WaitCounter", &WaitCounter, 0); break;
  case 53: field.DeclareInteger("AnimationCounter", &AnimationCounter, 0); break;
  case 54: field.DeclareInteger("WaitTarget", &WaitTarget, 0); break;
  case 61: field.DeclareBool("Jumping", &Jumping, false); break;
  case 62: field.DeclareInteger("JumpFromX", &JumpFromX, 0); break;
  case 63: field.DeclareInteger("JumpFromY", &JumpFromY, 0); break;
  case 71: field.DeclareBool("Running", &Running, false); break;
  case 72: field.DeclareBool("Flying", &Flying, false); break;
  case 73: field.DeclareString("CharSetName", &CharSetName, true); break;
  case 74: field.DeclareInteger("CharSetIndex", &CharSetIndex, 0); break;
  case 75: field.DeclareBool("Updated", &Updated, false); break;
  case 81: field.DeclareInteger("FlashRed", &FlashRed, 100); break;
  case 82: field.DeclareInteger("FlashGreen", &FlashGreen, 100); break;
  case 83: field.DeclareInteger("FlashBlue", &FlashBlue, 100); break;
  case 84: field.DeclareDouble("FlashStrength", &FlashStrength, 0); break;
  case 85: field.DeclareInteger("FlashFrames", &FlashFrames, 0); break;
  }
}

void TRuxgCharacter::LoadFromStream(TMemoryStream& stream) {
  TCatalogItem::LoadFromStream(stream);
  // Both index fixed tables; a save may hold anything.
  SetMoveSpeed(MoveSpeed);
  // SavedFrequency is not among the declared fields. A forced route that was running when the game
  // was saved therefore ends at the frequency it was loaded with.
  SetMoveFrequency(MoveFrequency);
  SavedFrequency = MoveFrequency;
  // This keeps the value in the same range that the MoreTranslucent and LessTranslucent commands
  // hold it to.
  Translucency = std::clamp(Translucency, 0, kMaxTranslucency);
  // ScreenX, ScreenY and JumpHeight interpolate over 0 to kStepUnits, and AdvanceStep counts down
  // from at most kStepUnits.
  StepProgress = std::clamp(StepProgress, 0, kStepUnits);
  // Positions are multiplied into scroll units and pixels; the tile of a tile event is
  // added to the first upper tile; the counters grow by one a frame; the flash's
  // strength becomes an integer.
  X = InputLimits::Position(X);
  Y = InputLimits::Position(Y);
  JumpFromX = InputLimits::Position(JumpFromX);
  JumpFromY = InputLimits::Position(JumpFromY);
  CharSetIndex = InputLimits::PictureCell(CharSetIndex);
  AnimationCounter = InputLimits::Count(AnimationCounter);
  WaitTarget = InputLimits::Count(WaitTarget);
  FlashStrength = InputLimits::Real(FlashStrength, 0);
  FlashFrames = InputLimits::Count(FlashFrames);
}

// Route commands change speed and frequency only through these two clamps. Clear sets the fields
// directly.
void TRuxgCharacter::SetMoveSpeed(int speed) {
  MoveSpeed = std::clamp(speed, kMinSpeed, kMaxSpeed);
}

void TRuxgCharacter::SetMoveFrequency(int frequency) {
  MoveFrequency = std::clamp(frequency, kMinFrequency, kMaxFrequency);
}

// The accepted range is -32 to 352 across and -32 to 272 down, both ends included. The positions
// already carry ScreenX's and ScreenY's offsets and any step in progress, but not the jump height.
bool TRuxgCharacter::IsOnScreen() const {
  const int x = ScreenX(), y = ScreenY();
  return x >= -32 && x <= 352 && y >= -32 && y <= 272;
}

// Inactive, flying or through characters on either side never collide. Two characters with
// positive IDs collide whatever their layers when either has NoOverlap. Otherwise they collide on
// an equal Layer, or, with alsoSameLayer, when the other stands on kSame; this lets a kBelow
// tile-shaped mover be stopped by kSame characters.
bool TRuxgCharacter::CollidesWith(const TRuxgCharacter& other, bool alsoSameLayer) const {
  if (!Active || !other.Active || Flying || other.Flying || Through || other.Through) return false;
  if (ID > 0 && other.ID > 0 && (NoOverlap || other.NoOverlap)) return true;
  return other.Layer == Layer || (alsoSameLayer && other.Layer == kSame);
}

// Directions 0 to 3 are up, right, down and left; 4 to 7 are up-right, down-right, down-left and
// up-left. Any other value, such as Move's no-step directions above 7, gives no offset.
void TRuxgCharacter::DirectionDelta(int d, int& dx, int& dy) {
  static constexpr int kDx[8] = {0, 1, 0, -1, 1, 1, -1, -1};
  static constexpr int kDy[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
  if (d < 0 || d > 7) {
    dx = dy = 0;
    return;
  }
  dx = kDx[d];
  dy = kDy[d];
}

namespace {

// A coordinate difference as -1..1, the short way round on a looping axis.
int UnitDelta(int64_t delta, bool loops, int64_t size) {
  // Only a difference beyond one tile is folded, so cells on both sides of the seam count as
  // neighbours. On a 20-wide looping map, going from x 0 to x 19 gives a delta of 19, which
  // becomes -1, then -1.
  if (loops && size > 0) {
    if (delta > 1) delta -= size;
    else if (delta < -1) delta += size;
  }
  return delta > 0 ? 1 : delta < 0 ? -1 : 0;
}

}  // namespace

// The result is the edge index IsPassable and UpperPassage bits use: 0 when the target lies below,
// 3 above, 2 to the right, 1 to the left. A diagonal or the same cell gives 4, meaning no single
// edge, and CanMove then skips the tile-shaped check.
int TRuxgCharacter::EdgeToward(int64_t x, int64_t y, int64_t toX, int64_t toY) {
  const int dx = UnitDelta(toX - x, RuxgMap->LoopsHorizontally(), RuxgMap->Width());
  const int dy = UnitDelta(toY - y, RuxgMap->LoopsVertically(), RuxgMap->Height());
  if (dx != 0 && dy != 0) return 4;
  if (dy > 0) return 0;
  if (dy < 0) return 3;
  if (dx > 0) return 2;
  if (dx < 0) return 1;
  return 4;
}

// The raw target must be InBounds before anything else, and Through then allows the move at once.
// With a from tile, leaving it must pass IsPassable through the edge facing the target. Next, the
// characters standing on the target are checked. Last, the target must be enterable through the
// edge facing back toward the from tile. JumpTo passes kNoFromTile to skip the leaving test.
bool TRuxgCharacter::CanMove(int fromX, int fromY, int toX, int toY) {
  TRuxgMap& map = *RuxgMap;
  if (!map.InBounds(toX, toY)) return false;
  if (Through) return true;
  bool blocksSameLayer = false;
  if (fromX != kNoFromTile) {
    fromX = map.WrapX(fromX);
    fromY = map.WrapY(fromY);
    const int edge = EdgeToward(fromX, fromY, toX, toY);
    // A tile-shaped character below the others blocks them where its own
    // tile would block a move out of it.
    if (Layer == kBelow && CharSetName.empty() && edge != 4) {
      // Without a chip set, own is 0, so every edge counts as closed and blocksSameLayer is set.
      const uint8_t own =
          map.ChipSet ? map.ChipSet->UpperPassage(TRuxgMap::kUpper + CharSetIndex) : 0;
      // For example, a step to the right uses edge 2. If bit 2 of the character's own tile is
      // clear, kSame characters on the target block it too.
      blocksSameLayer = (own & (1 << edge)) == 0;
    }
    if (!map.IsPassable(fromX, fromY, ID, edge)) return false;
  }
  // The target is wrapped only after InBounds has seen the raw coordinates. The comparisons with X
  // and Y below need the wrapped values.
  toX = map.WrapX(toX);
  toY = map.WrapY(toY);
  // The characters of MapCharacters, in its order, looked at where they stand without
  // building the list: every move attempt passes them all.
  const auto blocks = [&](TRuxgCharacter* other) {
    if (other == this || other->X != toX || other->Y != toY) return false;
    // A character that has not yet taken its frame may step off the cell first. Its Updated flag
    // keeps this to one update a frame, and its position is checked again afterwards.
    other->Update();
    return other->X == toX && other->Y == toY && CollidesWith(*other, blocksSameLayer);
  };
  // Only the events standing there, in list order; updating one may move others, so the
  // cell is looked at again after each.
  for (int after = -1;;) {
    const std::vector<int>& here = map.EventsAt(toX, toY);
    const auto next = std::upper_bound(here.begin(), here.end(), after);
    if (next == here.end()) break;
    after = *next;
    if (blocks(map.Events.Items(after))) return false;
  }
  // The party and the vehicles follow, in MapCharacters' order. Only vehicles on the party's map
  // can block.
  if (blocks(RuxgParty)) return false;
  for (TRuxgShip* vehicle : {RuxgBoat, RuxgShip, RuxgAirship})
    if (vehicle->MapID == RuxgParty->MapID && blocks(vehicle)) return false;
  return map.IsPassable(toX, toY, ID, EdgeToward(toX, toY, int64_t{fromX}, int64_t{fromY}));
}

void TRuxgCharacter::PositionChanged() {
  if (CellSlot >= 0) RuxgMap->EventMoved(*this);
}

// A character mid-step ignores new moves. Direction and Facing change even when the step is
// refused, so a blocked walker still turns. A direction above 7 starts a step without moving,
// which makes a pause one step long.
void TRuxgCharacter::Move(int d) {
  if (StepProgress > 0) return;
  Direction = uint8_t(d);
  UpdateFacing();
  if (d > 7) {
    StepProgress = kStepUnits;
    return;
  }
  int dx, dy;
  DirectionDelta(d, dx, dy);
  bool allowed;
  if (dx == 0 || dy == 0) {
    allowed = CanMove(X, Y, X + dx, Y + dy);
  } else {
    // A diagonal passes if either corner path is open: vertical then horizontal, or horizontal
    // then vertical. For example, going up-right past a wall above still succeeds when the tile to
    // the right and the one above it are open.
    allowed = (CanMove(X, Y, X, Y + dy) && CanMove(X, Y + dy, X + dx, Y + dy)) ||
              (CanMove(X, Y, X + dx, Y) && CanMove(X + dx, Y, X + dx, Y + dy));
  }
  if (!allowed) return;
  X = RuxgMap->WrapX(X + dx);
  Y = RuxgMap->WrapY(Y + dy);
  PositionChanged();
  StepProgress = kStepUnits;
}

// Setting WaitCounter to 0 on every stepping frame makes Animate treat the character as moving,
// and starts the frequency wait only after the step ends. A finished forced route sets RouteDone;
// a repeating one stays forced, while any other is ended.
void TRuxgCharacter::AdvanceStep(int amount) {
  StepProgress -= amount;
  if (StepProgress <= 0) {
    StepProgress = 0;
    Jumping = false;
    if (RouteForced && RouteIndex >= int32_t(MoveRoute.Commands.size())) {
      RouteDone = true;
      RouteIndex = 0;
      if (!MoveRoute.Repeat) EndForcedRoute();
    }
  }
  WaitCounter = 0;
}

// Types 0 and 2 count unless jumping or resting. Types 1 and 3 count unless jumping, type 5 always
// counts, and any other type never counts. Types up to 3 cycle Pattern through 0 to 3, while type
// 5 turns Facing instead.
void TRuxgCharacter::Animate() {
  const int moving = MovingInterval(MoveSpeed), standing = StandingInterval(MoveSpeed);
  switch (AnimationType) {
  case 0:
  case 2: {
    // A standing walker stops counting on a standing picture.
    const bool resting =
        WaitCounter > 0 && (Pattern == 1 || Pattern == 3) && AnimationCounter >= moving - 1;
    if (!Jumping && !resting) ++AnimationCounter;
    break;
  }
  case 1:
  case 3:
    if (!Jumping) ++AnimationCounter;
    break;
  case 5: ++AnimationCounter; break;
  default: break;
  }
  if (AnimationType <= 3) {
    if ((WaitCounter == 0 && AnimationCounter >= moving) ||
        (WaitCounter > 0 && AnimationCounter >= standing)) {
      Pattern = (Pattern + 1) % 4;
      AnimationCounter = 0;
    }
    // This runs after the pattern change, so a jump or a paused animation always shows pattern 1
    // with the counter cleared.
    if (Jumping || AnimationPaused) {
      Pattern = 1;
      AnimationCounter = 0;
    }
  } else if (AnimationType == 5 && AnimationCounter >= SpinInterval(MoveSpeed)) {
    Facing = uint8_t((Facing + 1) % 4);
    AnimationCounter = 0;
  }
}

// A diagonal keeps Facing when it already shows one of the diagonal's two parts, and otherwise
// takes the nearer part. For example, kUpRight turns kDown to kUp and kLeft to kRight, and leaves
// kUp and kRight alone. Directions above 7 leave Facing unchanged.
void TRuxgCharacter::UpdateFacing() {
  if (FacingLocked) return;
  switch (Direction) {
  case kUp:
  case kRight:
  case kDown:
  case kLeft: Facing = Direction; break;
  case kUpRight:
    if (Facing == kDown) Facing = kUp;
    else if (Facing == kLeft) Facing = kRight;
    break;
  case kDownRight:
    if (Facing == kUp) Facing = kDown;
    else if (Facing == kLeft) Facing = kRight;
    break;
  case kDownLeft:
    if (Facing == kUp) Facing = kDown;
    else if (Facing == kRight) Facing = kLeft;
    break;
  case kUpLeft:
    if (Facing == kRight) Facing = kLeft;
    else if (Facing == kDown) Facing = kUp;
    break;
  default: break;
  }
}

// An empty name marks a tile-shaped character, which Draw takes from the chip set, so no sheet is
// registered for it.
void TRuxgCharacter::SetGraphic(const std::string& name, int index) {
  if (!name.empty()) RuxgMap->CharSetGraphic().Use(name);
  CharSetName = name;
  CharSetIndex = index;
}

// The coordinates are stored unwrapped, and clearing StepProgress drops any step or jump in
// progress at once.
void TRuxgCharacter::PlaceAt(int32_t mapId, int32_t x, int32_t y) {
  MapID = mapId;
  X = x;
  Y = y;
  PositionChanged();
  StepProgress = 0;
}

// The Updated flag limits this to one run a frame, which also covers calls from CanMove. A new
// move is decided only when no step is running.
void TRuxgCharacter::Update() {
  if (!Active || Updated) return;
  Updated = true;
  if (StepProgress == 0) DecideMove();
  if (FlashFrames > 0) --FlashFrames;
  // The flash fades by strength divided by the remaining frames plus one. For example, strength 30
  // with FlashFrames 3 becomes 20, 10 and then 0 over three frames.
  const TExtended strength = FlashStrength;
  FlashStrength = static_cast<double>(strength - strength / (FlashFrames + 1));
  if (StepProgress > 0) {
    AdvanceStep(Jumping ? JumpAmount(MoveSpeed) : WalkAmount(MoveSpeed));
  } else {
    // While the foreground interpreter runs, standing characters count only
    // from 0 to 1, unless the game lets events keep moving during messages.
    const bool foregroundHolds = RuxgScripter->IsRunning() && !RuxgSystem->MessageEventsContinue;
    // Forced routes always count. Other characters do not count while running or while the
    // foreground interpreter holds them, but WaitCounter is raised to 1 so Animate still sees a
    // standing character. The counter stops at the int32 maximum.
    const bool counts = RouteForced || (!Running && !foregroundHolds);
    if (counts) {
      if (WaitCounter < std::numeric_limits<int32_t>::max()) ++WaitCounter;
    } else if (WaitCounter == 0) {
      WaitCounter = 1;
    }
  }
  Animate();
}

// Translucency is put back to 0 after drawing, because the chip-set and sheet graphics belong to
// the map and are shared by every character.
void TRuxgCharacter::Draw(TOrlithBoard& board) {
  if (!Active) return;
  TRuxgMap& map = *RuxgMap;
  // Copies on looping maps small enough to show both sides of the wrap.
  const int w = map.Width() * 16, h = map.Height() * 16;
  std::vector<std::pair<int, int>> offsets = {{0, 0}};
  // A looping map up to 21 tiles wide or 16 high is drawn again one map size along. When both axes
  // loop and are small, the diagonal copy is added as well, giving four draws.
  if (map.LoopsHorizontally() && map.Width() <= 21) {
    offsets.push_back({w, 0});
    if (map.LoopsVertically() && map.Height() <= 16) offsets.push_back({w, h});
  }
  if (map.LoopsVertically() && map.Height() <= 16) offsets.push_back({0, h});
  const int shakeX = RuxgScreen->ShakeX;
  const int shakeY = RuxgScreen->ShakeY;
  // ScreenX gives the horizontal centre and ScreenY the bottom of the sprite, which is why tiles
  // are drawn 8 left and 16 up. The jump height lifts the picture.
  const int x = ScreenX() + shakeX, y = ScreenY() + shakeY - JumpHeight();
  if (CharSetName.empty()) {
    TRuxChipSetGraphic& tiles = map.ChipSetGraphic();
    tiles.SetTranslucency(Translucency);
    const int32_t frame = RuxgSystem->FrameCount;
    for (const auto& [ox, oy] : offsets)
      tiles.DrawTile(board, x - 8 + ox, y - 16 + oy, TRuxgMap::kUpper + CharSetIndex, frame);
    tiles.SetTranslucency(0);
    return;
  }
  TRuxCharSetGraphic& sheets = map.CharSetGraphic();
  const int sheet = sheets.Use(CharSetName);
  if (TOrlithSheet* picture = sheets.SheetAt(sheet)) {
    // The flash's strength is rounded to the nearest integer. The screen's tone is applied to the
    // same sheet after it.
    picture->OwnTone.SetFlash(FlashRed, FlashGreen, FlashBlue, int(std::nearbyint(FlashStrength)),
                              true);
    RuxgScreen->ApplyScreenTone(*picture);
  }
  sheets.Translucency = Translucency;
  for (const auto& [ox, oy] : offsets)
    sheets.DrawCharacter(board, x + ox, y + oy, BushDepth(), Pattern, Facing, CharSetIndex, sheet);
  sheets.Translucency = 0;
}

namespace {

// Brings a screen coordinate into low .. high by whole map sizes, as a
// looping map shows it; positions from saves may lie anywhere.
int64_t IntoRange(int64_t value, int64_t low, int64_t high, int64_t size) {
  // For example, a value of -40 with low -8 and size 320 moves up by one size to 280. Values
  // already between low and high are returned unchanged.
  if (size <= 0) return value;
  if (value < low) value += (low - value + size - 1) / size * size;
  if (value > high) value -= (value - high + size - 1) / size * size;
  return value;
}

}  // namespace

int TRuxgCharacter::ScreenX() const {
  const TRuxgMap& map = *RuxgMap;
  // ScrollX is divided by 16 before being subtracted from pixels. The 8 places X at the tile's
  // centre.
  int64_t x = int64_t{X} * 16 - map.ScrollX / 16 + 8;
  const int p = StepProgress;
  // During a step, X already holds the new tile, so the picture is drawn back toward the old one.
  // A right step rounds up and a left step rounds down, so with p 8 a right step sits 1 pixel back
  // and a left step 0. A jump blends JumpFromX and X: p 256 draws at JumpFromX, p 0 at X.
  if (p > 0) {
    if (Jumping) {
      x = (int64_t{256 - p} * X + int64_t{p} * JumpFromX) / 16 - map.ScrollX / 16 + 8;
    } else if (Direction == kRight || Direction == kUpRight || Direction == kDownRight) {
      x -= (p + 15) / 16;
    } else if (Direction == kLeft || Direction == kDownLeft || Direction == kUpLeft) {
      x += p / 16;
    }
  }
  if (map.LoopsHorizontally()) {
    const int64_t w = int64_t{map.Width()} * 16;
    // The horizontal window runs from -8 to w+7 because X is drawn from its centre. The vertical
    // one below runs from 0 to h-1.
    x = IntoRange(x, -8, w + 7, w);
  }
  return int(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
}

int TRuxgCharacter::ScreenY() const {
  const TRuxgMap& map = *RuxgMap;
  int64_t y = int64_t{Y} * 16 - map.ScrollY / 16 + 16;
  const int p = StepProgress;
  if (p > 0) {
    if (Jumping) {
      y = (int64_t{256 - p} * Y + int64_t{p} * JumpFromY) / 16 - map.ScrollY / 16 + 16;
    } else if (Direction == kUp || Direction == kUpRight || Direction == kUpLeft) {
      y += p / 16;
    } else if (Direction == kDown || Direction == kDownRight || Direction == kDownLeft) {
      y -= (p + 15) / 16;
    }
  }
  if (map.LoopsVertically()) {
    const int64_t h = int64_t{map.Height()} * 16;
    y = IntoRange(y, 0, h - 1, h);
  }
  return int(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX));
}

// The lift peaks at 16 pixels at p 128 and falls to 0 at p 0 and 256. At p 64 the lift is 16 -
// 64*64/1024 = 12.
int TRuxgCharacter::JumpHeight() const {
  if (!Jumping) return 0;
  const int p = StepProgress;
  const int a = p >= 128 ? p - 128 : 128 - p;
  return 16 - a * a / 1024;
}

int TRuxgCharacter::TerrainID() const {
  const TRuxgMap& map = *RuxgMap;
  return map.ChipSet ? map.ChipSet->TileTerrain(map.LowerTileAt(X, Y)) : 0;
}

// Only a character on the kSame layer that is neither jumping nor flying sinks into the ground's
// bush depth.
int TRuxgCharacter::BushDepth() const {
  if (Jumping || Flying || Layer != kSame) return 0;
  return DataBase->Ground().Get(TerrainID()).BushDepth;
}

// Both characters must stand still on the same tile; a step in progress on either side gives
// false.
bool TRuxgCharacter::OnSameTileAs(const TRuxgCharacter& vehicle) const {
  return X == vehicle.X && Y == vehicle.Y && StepProgress == 0 && vehicle.StepProgress == 0;
}

void TRuxgCharacter::SetFlash(int red, int green, int blue, double strength, int frames) {
  FlashRed = red;
  FlashGreen = green;
  FlashBlue = blue;
  FlashStrength = strength;
  FlashFrames = frames;
}

// Through is reset to the Phasing setting here as well.
void TRuxgCharacter::SetHidden(bool hidden) {
  Hidden = hidden;
  Through = Phasing;
}

// SavedFrequency is taken only when no forced route is running. A route that replaces another
// therefore restores the frequency from before the first one. An empty command list ends the route
// at once and restores that frequency.
void TRuxgCharacter::StartForcedRoute(const std::vector<TRuxMoveRouteItem>& commands,
                                      bool skippable, bool repeat, int frequency) {
  if (!RouteForced) SavedFrequency = MoveFrequency;
  Running = false;
  RouteIndex = 0;
  RouteForced = true;
  RouteDone = false;
  WaitCounter = 65535;  // The first command runs at once.
  SetMoveFrequency(frequency);
  // WaitTarget is changed only when the route's frequency differs. Otherwise the current target
  // stays, but the high WaitCounter still lets the first command run.
  if (MoveFrequency != SavedFrequency) WaitTarget = FrequencyWait(MoveFrequency);
  MoveRoute.Commands = commands;
  MoveRoute.Repeat = repeat;
  MoveRoute.Skippable = skippable;
  if (commands.empty()) EndForcedRoute();
}

void TRuxgCharacter::EndForcedRoute() {
  if (RouteForced) {
    SetMoveFrequency(SavedFrequency);
    WaitTarget = FrequencyWait(MoveFrequency);
  }
  RouteForced = false;
  RouteDone = false;
}

// Commands run one after another in the same frame while the character stands and its wait is met.
// The loop stops when a command starts a step or a wait, leaves the index where it was, returns
// false, or brings the index back to where the call began. A repeating route of instant commands
// begun at 0 therefore runs once a frame.
void TRuxgCharacter::RunRoute(TRuxMoveRoute& route, int32_t& index, bool forced) {
  if ((forced && !RouteForced) || route.Commands.empty()) return;
  const int32_t begin = index;
  for (;;) {
    if (StepProgress > 0 || WaitCounter < WaitTarget) return;
    if (index >= int32_t(route.Commands.size()) || index < 0) {
      if (forced) RouteDone = true;
      if (!route.Repeat) {
        if (forced) EndForcedRoute();
        return;
      }
      index = 0;
      if (begin == 0) return;
    }
    const int32_t current = index;
    if (!RunCommand(route, index, Direction, Facing)) return;
    if (index == current || index == begin) return;
  }
}

// kMoveForward leaves Direction as it is, so the step follows the last direction moved or turned.
void TRuxgCharacter::MoveCommandDirection(int code) {
  if (code <= 7) Direction = uint8_t(code);
  else if (code == kMoveAtRandom) FaceRandom();
  else if (code == kMoveTowardParty) FaceParty();
  else if (code == kMoveAwayFromParty) FaceAwayFromParty();
}

// Turns start from Facing, so they are relative to what the character shows rather than to its
// last step.
void TRuxgCharacter::TurnCommandDirection(int code) {
  Direction = Facing;
  if (code >= kFaceUp && code <= kFaceLeft) Direction = uint8_t(code - kFaceUp);
  else if (code == kTurnRight) TurnRight90();
  else if (code == kTurnLeft) TurnLeft90();
  else if (code == kTurnAround) Turn180();
  else if (code == kTurnRandom) TurnRandom90();
  else if (code == kFaceRandom) FaceRandom();
  else if (code == kFaceParty) FaceParty();
  else if (code == kFaceAwayFromParty) FaceAwayFromParty();
}

// With a frequency wait of 128, a move waits 128 frames, a turn 64 and kWait 84. A move that
// cannot start keeps its index unless the route is skippable; RunRoute then stops, and the move is
// tried again later.
bool TRuxgCharacter::RunCommand(TRuxMoveRoute& route, int32_t& index, int keptDirection,
                                int keptFacing) {
  const TRuxMoveRouteItem& command = route.Commands[size_t(index)];
  const int code = command.Code;
  const int wait = FrequencyWait(MoveFrequency);
  if (code >= 0 && code <= kMoveForward) {
    MoveCommandDirection(code);
    Move(Direction);
    const bool started = StepProgress > 0;
    if (started || route.Skippable) ++index;
    // A skipped move puts back the direction and facing the command changed while trying.
    if (!started && route.Skippable) {
      Direction = uint8_t(keptDirection);
      Facing = uint8_t(keptFacing);
    }
    if (code == kMoveForward) Facing = uint8_t(keptFacing);
    WaitTarget = wait;
    return true;
  }
  if (code >= kFaceUp && code <= kFaceAwayFromParty) {
    TurnCommandDirection(code);
    Facing = Direction;
    ++index;
    WaitTarget = wait / 2;
    WaitCounter = 0;
    return true;
  }
  switch (code) {
  case kWait:
    ++index;
    WaitTarget = wait / 2 + 20;
    WaitCounter = 0;
    return true;
  case kBeginJump: return RunJump(route, index, index, keptDirection, keptFacing);
  case kLockFacing: FacingLocked = true; break;
  case kUnlockFacing:
    if (AnimationType != 2 && AnimationType != 3 && AnimationType != 4) FacingLocked = false;
    break;
  case kSpeedUp: SetMoveSpeed(MoveSpeed + 1); break;
  case kSpeedDown: SetMoveSpeed(MoveSpeed - 1); break;
  case kFrequencyUp: SetMoveFrequency(MoveFrequency + 1); break;
  case kFrequencyDown: SetMoveFrequency(MoveFrequency - 1); break;
  case TRuxMoveRoute::kSwitchOn:
  case TRuxMoveRoute::kSwitchOff:
    RuxgSystem->SetSwitch(command.SwitchId, code == TRuxMoveRoute::kSwitchOn ? 1 : 0);
    ++index;
    // All events are refreshed so that pages depending on the switch change in this same frame.
    RuxgMap->Events.RefreshAll();
    // A page change that reset this route ends the call.
    return index != 0;
  case TRuxMoveRoute::kChangeGraphic: SetGraphic(command.CharSetName, command.CharSetIndex); break;
  case TRuxMoveRoute::kPlaySound: {
    TRuxSound sound;
    sound.Name = command.SoundName;
    sound.Volume = command.Volume;
    sound.Tempo = command.Tempo;
    sound.Balance = command.Balance;
    RuxgSystem->PlaySound(sound);
    break;
  }
  case kPhasingOn: Phasing = Through = true; break;
  case kPhasingOff: Phasing = Through = false; break;
  case kStopAnimation: AnimationPaused = true; break;
  case kResumeAnimation: AnimationPaused = false; break;
  case kMoreTranslucent: Translucency = std::min(Translucency + 1, kMaxTranslucency); break;
  case kLessTranslucent: Translucency = std::max(Translucency - 1, 0); break;
  default: break;
  }
  ++index;
  return true;
}

// Commands between the begin and end of a jump are not walked. Their offsets are summed to find
// the landing tile: for example, begin, right, right, end lands two tiles to the right. Turn
// commands among them only change Direction. Without an end, the index is left at the end of the
// list, and the next RunRoute treats the route as finished.
bool TRuxgCharacter::RunJump(TRuxMoveRoute& route, int32_t& index, int begin, int keptDirection,
                             int keptFacing) {
  ++index;
  int targetX = X, targetY = Y;
  const int32_t count = int32_t(route.Commands.size());
  for (;;) {
    if (index >= count) return false;  // No end of the jump: it is not made.
    const int code = route.Commands[size_t(index)].Code;
    if (code == kEndJump) break;
    if (code >= 0 && code <= kMoveForward) {
      MoveCommandDirection(code);
      int dx, dy;
      DirectionDelta(Direction, dx, dy);
      targetX += dx;
      targetY += dy;
    } else if (code >= kFaceUp && code <= kFaceAwayFromParty) {
      TurnCommandDirection(code);
    }
    ++index;
  }
  ++index;
  WaitTarget = FrequencyWait(MoveFrequency);
  if (JumpTo(targetX, targetY)) return true;
  if (route.Skippable) {
    Direction = uint8_t(keptDirection);
    Facing = uint8_t(keptFacing);
  } else {
    // begin is the index of the begin-jump command, so the whole jump is scanned again on a later
    // try.
    index = begin;  // Tried again later.
  }
  return true;
}

// A horizontal facing is chosen only when the horizontal distance is strictly larger, so ties face
// up or down. On a 20-wide looping map, from x 1 toward x 19 the other side is 2 tiles away, so
// the character faces left.
void TRuxgCharacter::FaceToward(int x, int y) {
  const TRuxgMap& map = *RuxgMap;
  // On a looping map the other side may be nearer.
  auto nearer = [](int64_t target, int64_t own, bool loops, int64_t size) {
    if (!loops) return target;
    if (std::llabs(target + size - own) < std::llabs(target - own)) return target + size;
    if (std::llabs(target - size - own) < std::llabs(target - own)) return target - size;
    return target;
  };
  const int64_t dx = nearer(x, X, map.LoopsHorizontally(), map.Width()) - X;
  const int64_t dy = nearer(y, Y, map.LoopsVertically(), map.Height()) - Y;
  if (std::llabs(dy) < std::llabs(dx)) Direction = dx < 0 ? kLeft : kRight;
  else Direction = dy < 0 ? kUp : kDown;
}

// Every direction not named in the switch, diagonals included, becomes down. The same holds for
// the two turns below.
void TRuxgCharacter::TurnRight90() {
  switch (Direction) {
  case kUp: Direction = kRight; break;
  case kDown: Direction = kLeft; break;
  case kLeft: Direction = kUp; break;
  default: Direction = kDown; break;
  }
}

void TRuxgCharacter::TurnLeft90() {
  switch (Direction) {
  case kUp: Direction = kLeft; break;
  case kRight: Direction = kUp; break;
  case kDown: Direction = kRight; break;
  default: Direction = kDown; break;
  }
}

void TRuxgCharacter::Turn180() {
  switch (Direction) {
  case kRight: Direction = kLeft; break;
  case kDown: Direction = kUp; break;
  case kLeft: Direction = kRight; break;
  default: Direction = kDown; break;
  }
}

void TRuxgCharacter::TurnRandom90() {
  if (RandomInt(2) == 0) TurnRight90();
  else TurnLeft90();
}

void TRuxgCharacter::FaceRandom() {
  static constexpr uint8_t kChoices[4] = {kUp, kRight, kLeft, kDown};
  Direction = kChoices[RandomInt(4)];
}

void TRuxgCharacter::FaceParty() { FaceToward(RuxgParty->X, RuxgParty->Y); }

// FaceParty only ever sets the four orthogonal directions, so the reversal always has a named case
// to use.
void TRuxgCharacter::FaceAwayFromParty() {
  FaceParty();
  Turn180();
}

// Facing turns before the target is checked, so a refused jump still turns. A jump in place skips
// CanMove and always succeeds. The kNoFromTile argument leaves the tile being jumped from
// unchecked.
bool TRuxgCharacter::JumpTo(int x, int y) {
  FaceToward(x, y);
  if (x != X || y != Y) {
    if (!FacingLocked) Facing = Direction;
    if (!CanMove(kNoFromTile, 0, x, y)) return false;
  }
  const TRuxgMap& map = *RuxgMap;
  // The old position, shifted on looping maps so that the jump takes the short way.
  JumpFromX = map.WrapX(x) + X - x;
  JumpFromY = map.WrapY(y) + Y - y;
  Jumping = true;
  StepProgress = kStepUnits;
  X = map.WrapX(x);
  Y = map.WrapY(y);
  PositionChanged();
  return true;
}
