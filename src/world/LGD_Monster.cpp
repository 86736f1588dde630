// The troop being fought: members built from the troop record, the battle
// animation on the monsters, drawing back to front, and the monsters' choice
// of actions.
#include "world/LGD_Monster.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/GameFolders.h"
#include "base/GamePictures.h"
#include "base/GameRandom.h"
#include "data/DataBaseObj.h"
#include "data/LD_MonGroup.h"
#include "data/LD_Monster.h"
#include "data/LD_Skill.h"
#include "data/Messages.h"
#include "device/Extended.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_Screen.h"
#include "world/LGD_System.h"
#include "world/SaveData.h"

// Null until the save-data container creates the one troop.
TRuxgMonster* RuxgMonster = nullptr;

namespace {

// A rating of the best maps to this weight and one 10 below it to 0, so only actions rated within
// 9 of the best can be drawn.
constexpr int kWeightSpan = 10;  // The best action weighs this; those 10 below it nothing.
// How many random troop positions a skill aimed at one useful monster tries before giving up.
constexpr int kTargetTries = 100;
constexpr int kOpaque = 255;
constexpr int kSemiTransparent = 160;
constexpr int kFadeOpacityStep = 7;
// Fade and burst opacity is the remaining counter times its step: a fresh fade starts at 36 * 7 =
// 252, a fresh burst at 20 * 12 = 240.
constexpr int kBurstOpacityStep = 12;
// Added to a bursting member's sort key so it sorts after, and is drawn over, any ordinary member.
constexpr int32_t kBurstDrawnOver = 1000;
// A member is hidden while its blink counter modulo 10 is 5 or more: counter 7 hides it, 3 or 0
// shows it.
constexpr int kBlinkPeriod = 10, kBlinkShown = 5;
// Where a whole-screen animation is centred on the battle screen.
constexpr int kScreenAnimationX = 160, kScreenAnimationY = 80;

// Condition numbers of a monster action.
enum : uint8_t {
  kAlways = 0,
  kSwitch = 1,
  kTurn = 2,
  kTroopAlive = 3,
  kOwnHp = 4,
  kOwnSp = 5,
  kPartyLevel = 6,
  kPartyExhaustion = 7,
};

// Both bounds are inclusive; the value is 64-bit so percentages and counts compare without
// narrowing.
bool InRange(int64_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// Percent of a maximum; a pool without a maximum counts as 0 percent (it
// holds nothing), not as a division by zero.
int64_t PercentOf(int32_t value, int32_t maximum) {
  // Integer division truncates: 45 of 120 gives 37.
  return maximum == 0 ? 0 : int64_t{value} * 100 / maximum;
}

}  // namespace

// ---- One member ----

TRuxgMonsterItem::TRuxgMonsterItem(int32_t id) : TRuxgUnitItem(id) {
  // Set before Clear, whose Picture.Release leaves the sheet without an image.
  Picture.Transparent = true;
  Picture.AutoSize = true;
  // Position is set here only, not in Clear, so clearing a member keeps its place on the screen.
  X = Y = 0;
  Clear();
}

void TRuxgMonsterItem::Clear() {
  TRuxgUnitItem::Clear();
  MonsterId = 0;
  Hp = Sp = 0;
  Picture.Release();
  FlashRed = FlashGreen = FlashBlue = 100;
  FlashStrength = 0.0;
  FlashFrames = 0;
  BlinkCounter = 0;
  FadeCounter = 0;
  BurstCounter = 0;
}

const TRuxMonsterItem& TRuxgMonsterItem::Record() const {
  return DataBase->Monster().Get(MonsterId);
}

std::string TRuxgMonsterItem::GetName() const { return Record().Name; }
int32_t TRuxgMonsterItem::MaxHp() const { return Record().MaxHp; }
int32_t TRuxgMonsterItem::MaxSp() const { return Record().MaxSp; }
int32_t TRuxgMonsterItem::BaseAttack() const { return Record().Attack; }
int32_t TRuxgMonsterItem::BaseDefense() const { return Record().Defense; }
int32_t TRuxgMonsterItem::BaseSpirit() const { return Record().Spirit; }
int32_t TRuxgMonsterItem::BaseAgility() const { return Record().Agility; }
int TRuxgMonsterItem::AttributeRank(int attribute) const {
  return Record().AttributeRank(attribute);
}
int TRuxgMonsterItem::StateRank(int state) const { return Record().StateRank(state); }

double TRuxgMonsterItem::CriticalChance() const {
  const TRuxMonsterItem& record = Record();
  // "One in 0" deals no criticals rather than dividing by zero.
  if (!record.CanCritical || record.CriticalChance == 0) return 0.0;
  // "One in N" becomes a percentage-like figure: a chance of 4 gives 25.0.
  return static_cast<double>(TExtended(100.0L) / record.CriticalChance);
}

// 90, or 70 for a monster marked as often missing.
int32_t TRuxgMonsterItem::HitRate() const { return Record().OftenMisses ? 70 : 90; }

void TRuxgMonsterItem::LoadPicture() {
  const TRuxMonsterItem& record = Record();
  LoadGamePicture(Picture, record.BattlerName);
  Picture.ShiftHue(record.Hue);
}

void TRuxgMonsterItem::Initialize(int32_t monsterId) {
  // Clear comes first so no flash, counter or picture of the previous monster survives.
  Clear();
  MonsterId = monsterId;
  const TRuxMonsterItem& record = Record();
  Hp = record.MaxHp;
  Sp = record.MaxSp;
  LoadPicture();
}

void TRuxgMonsterItem::Transform(int32_t monsterId) {
  const TRuxMonsterItem& record = DataBase->Monster().Get(monsterId);
  MonsterId = monsterId;
  // HP keeps its value but cannot exceed the new maximum; 50 HP becoming a monster with 30 max
  // leaves 30.
  Hp = std::min(Hp, record.MaxHp);
  Sp = std::max(Sp, record.MaxSp);
  LoadPicture();
  // Full-strength white flash that fades over kTransformFlashFrames frames through UpdateEffects.
  SetFlash(31, 31, 31, 31, kTransformFlashFrames);
}

void TRuxgMonsterItem::SetFlash(int red, int green, int blue, int strength, int frames) {
  FlashRed = red;
  FlashGreen = green;
  FlashBlue = blue;
  FlashStrength = strength;
  FlashFrames = frames;
}

void TRuxgMonsterItem::UpdateEffects() {
  // The count drops before the decay, so the frame reaching 0 divides by 1 and the strength
  // becomes exactly 0.
  if (FlashFrames > 0) --FlashFrames;
  const TExtended strength = FlashStrength;
  // Each frame removes strength/(frames left + 1): strength 31 with 20 frames becomes 31 - 31/20 =
  // 29.45 after one frame, reaching 0 on the last; a flash set with 0 frames lasts a single drawn
  // frame.
  FlashStrength = static_cast<double>(strength - strength / (int64_t{FlashFrames} + 1));
  if (BlinkCounter > 0) --BlinkCounter;
  if (FadeCounter > 0) --FadeCounter;
  if (BurstCounter > 0) --BurstCounter;
}

void TRuxgMonsterItem::Draw(TOrlithBoard& board) {
  // A fallen member is still drawn while its fade runs.
  if (Hp == 0 && FadeCounter == 0) return;
  if (BlinkCounter % kBlinkPeriod >= kBlinkShown) return;
  int32_t opacity = FadeCounter > 0    ? FadeCounter * kFadeOpacityStep
                    : BurstCounter > 0 ? BurstCounter * kBurstOpacityStep
                                       : kOpaque;
  // Semi-transparent monsters scale the opacity by 160/255: full 255 becomes 160, a fade at 252
  // becomes 158.
  if (Record().Transparent) opacity = opacity * kSemiTransparent / kOpaque;
  Picture.Opacity = opacity;
  // The fractional strength is rounded to the nearest whole step for the tone.
  Picture.OwnTone.SetFlash(FlashRed, FlashGreen, FlashBlue, int(std::lrint(FlashStrength)), true);
  RuxgScreen->ApplyScreenTone(Picture);
  const int shakeX = RuxgScreen->ShakeX, shakeY = RuxgScreen->ShakeY;
  // A burst grows the picture by 1/20 per frame: counter 20 draws at 1.0, counter 1 at 1 + 19/20 =
  // 1.95.
  const double zoom =
      BurstCounter <= 0
          ? 1.0
          : static_cast<double>(1.0L + (kBurstFrames - BurstCounter) / TExtended(20.0L));
  // X, Y is the picture's centre, so half the height and width are passed as the centre within the
  // sheet; screen shake moves every member alike.
  board.DrawZoomed(X + shakeX, Y + shakeY, zoom, Picture.Height() / 2, Picture.Width() / 2,
                   Picture.GetRect(), Picture);
}

// ---- The monster's choice of action ----

bool TRuxgMonsterItem::ConditionHolds(const TRuxMonsterActItem& act,
                                      const TRuxgSaveData& state) const {
  const int32_t low = act.ConditionLow, high = act.ConditionHigh;
  const TRuxgPartyInfo& party = state.PartyInfo();
  switch (act.Condition) {
  case kSwitch: return state.System().GetSwitch(act.ConditionSwitch) != 0;
  // The turn rule is kept by the party, which counts the turns.
  case kTurn: return party.TurnMatches(low, high);
  case kTroopAlive: return InRange(state.Monster().LivingCount(), low, high);
  // HP and SP conditions compare percentages of the current monster's maxima, with bounds
  // inclusive.
  case kOwnHp: return InRange(PercentOf(Hp, MaxHp()), low, high);
  case kOwnSp: return InRange(PercentOf(Sp, MaxSp()), low, high);
  case kPartyLevel: return InRange(party.AverageLevel(), low, high);
  case kPartyExhaustion: return InRange(party.Exhaustion(), low, high);
  default: return true;  // kAlways and numbers no condition has.
  }
}

void TRuxgMonsterItem::TargetRandomLivingActor(const TRuxgSaveData& state) {
  // Drawn again until the member lives, as long as anyone does: a state
  // added mid-turn may leave a berserk monster choosing after the last actor
  // fell, and then it does nothing.
  const TRuxgPartyInfo& party = state.PartyInfo();
  const int size = party.MemberCount;
  bool anyAlive = false;
  // Checked first so the redraw loop below always ends.
  for (int i = 0; i < size; ++i) anyAlive = anyAlive || party.Member(i)->IsAlive();
  if (!anyAlive) {
    Action.Clear();
    return;
  }
  Action.TargetKind = TRuxgUnitActItem::kOneActor;
  // Repeated random picks over the whole party until one lands on a living member.
  do Action.TargetIndex = RandomInt(size);
  while (!party.Member(Action.TargetIndex)->IsAlive());
}

void TRuxgMonsterItem::FillChosenAction(const TRuxMonsterActItem& act, const TRuxgSaveData& state) {
  Action.Kind = act.Kind;
  switch (act.Kind) {
  case TRuxMonsterActItem::kBasic:
    Action.BasicType = act.Basic;
    // Only the plain and double attack need an actor; other basic actions keep the target
    // Action.Clear left.
    if (act.Basic == TRuxgUnitActItem::kAttack || act.Basic == TRuxgUnitActItem::kAttackTwice)
      TargetRandomLivingActor(state);
    else if (act.Basic == TRuxgUnitActItem::kSelfDestruct)
      Action.TargetKind = TRuxgUnitActItem::kAllActors;
    break;
  case TRuxMonsterActItem::kSkill: {
    Action.SkillId = act.SkillID;
    const TRuxSkillItem& skill = DataBase->Skill().Get(act.SkillID);
    // Skills of any other type get no target here.
    if (skill.Type != TRuxSkillItem::kNormal) break;
    switch (skill.Scope) {
    // Scope 0 is one enemy (an actor), 1 all actors, 2 the user itself, 3 one monster the skill
    // helps, 4 the whole troop.
    case 0: TargetRandomLivingActor(state); break;
    case 1: Action.TargetKind = TRuxgUnitActItem::kAllActors; break;
    case 2:
      Action.TargetKind = TRuxgUnitActItem::kOneMonster;
      Action.TargetIndex = Position();
      break;
    case 3: {
      Action.TargetKind = TRuxgUnitActItem::kOneMonster;
      const TRuxgMonster& troop = state.Monster();
      const int size = troop.Count();
      // Up to 100 random picks; if none finds a member the skill helps, TargetIndex keeps the
      // value Action.Clear gave it.
      for (int tries = 0; tries < kTargetTries; ++tries) {
        const int t = RandomInt(size);
        if (t < size && troop.Items(t)->SkillUseful(act.SkillID)) {
          Action.TargetIndex = t;
          break;
        }
      }
      break;
    }
    case 4: Action.TargetKind = TRuxgUnitActItem::kAllMonsters; break;
    }
    break;
  }
  case TRuxMonsterActItem::kTransform: Action.TransformTo = act.TransformInto; break;
  }
  // A target that no longer exists cleared the action: it keeps no switches.
  if (Action.Kind == TRuxgUnitActItem::kNone) return;
  // Switch IDs are copied only for the flags the act sets, and only when the action survived
  // targeting.
  if (act.SwitchOn) Action.SwitchOn = act.SwitchOnID;
  if (act.SwitchOff) Action.SwitchOff = act.SwitchOffID;
}

void TRuxgMonsterItem::ChooseAction() {
  // Cleared first so every early return leaves the monster with no action.
  Action.Clear();
  if (!CanAct()) return;
  const TRuxgSaveData& state = GameState();
  const TRuxgMonster& troop = state.Monster();
  // Berserk or charged monsters always attack a random living actor, skipping the action list.
  if (IsBerserk() || Charged) {
    Action.Kind = TRuxgUnitActItem::kBasic;
    Action.BasicType = TRuxgUnitActItem::kAttack;
    TargetRandomLivingActor(state);
    return;
  }
  if (IsConfused()) {
    Action.Kind = TRuxgUnitActItem::kBasic;
    Action.BasicType = TRuxgUnitActItem::kAttack;
    Action.TargetKind = TRuxgUnitActItem::kOneMonster;
    // A confused monster attacks any troop position, living or not, itself included.
    Action.TargetIndex = RandomInt(troop.Count());
    return;
  }

  const TRuxMonsterAct& acts = Record().Actions;
  const int n = acts.Count();
  std::vector<int64_t> weights(size_t(n), 0);
  int64_t best = 0;
  for (int i = 0; i < n; ++i) {
    const TRuxMonsterActItem& act = *acts.Items(i);
    // Acts whose condition fails or whose skill cannot be used now keep weight 0.
    if (!ConditionHolds(act, state)) continue;
    if (act.Kind == TRuxMonsterActItem::kSkill && !CanUseSkill(act.SkillID)) continue;
    // A negative rating weighs nothing: kept negative it would shift the
    // draw's windows onto other actions.
    weights[size_t(i)] = std::max(act.Rating, 0);
    best = std::max(best, weights[size_t(i)]);
  }
  // No act with a positive rating qualified: the monster does nothing.
  if (best == 0) return;
  for (int64_t& w : weights)
    if (w > 0) w = std::max<int64_t>(w + kWeightSpan - best, 0);

  // Normal skills that would help nobody are dropped after the weights are set, so they do not
  // lower the best that the others were measured against.
  for (int i = 0; i < n; ++i) {
    const TRuxMonsterActItem& act = *acts.Items(i);
    if (weights[size_t(i)] <= 0 || act.Kind != TRuxMonsterActItem::kSkill) continue;
    const TRuxSkillItem& skill = DataBase->Skill().Get(act.SkillID);
    if (skill.Type != TRuxSkillItem::kNormal) continue;
    bool useful = true;
    if (skill.Scope == 2) {
      useful = SkillUseful(act.SkillID);
    } else if (skill.Scope == 3 || skill.Scope == 4) {
      useful = false;
      for (int t = 0; t < troop.Count() && !useful; ++t)
        useful = troop.Items(t)->SkillUseful(act.SkillID);
    }
    if (!useful) weights[size_t(i)] = 0;
  }

  int64_t sum = 0;
  for (int64_t w : weights) sum += w;
  // Every qualifying act was dropped as useless.
  if (sum == 0) return;
  // r is drawn below the weight sum, each act owning a window as wide as its weight: weights 7,
  // 10, 5 give windows 0..6, 7..16, 17..21, so r = 12 picks the second.
  const int64_t r = RandomInt(int32_t(sum));
  int64_t before = 0;
  for (int i = 0; i < n; ++i) {
    const int64_t w = weights[size_t(i)];
    if (before <= r && r < before + w) {
      FillChosenAction(*acts.Items(i), state);
      return;
    }
    before += w;
  }
}

// ---- The troop ----

void TRuxgMonster::Clear() {
  // Only the members go; the troop ID and animation state are reset below.
  TCatalog::Clear();
  TroopId = 0;
  AnimationGraphic.Animation = nullptr;
  AnimationGraphic.Unload();
  AnimationId = 0;
  AnimationTarget = 0;
  AnimationTick = 0;
  AnimationPlaying = false;
}

void TRuxgMonster::SetUp(int32_t troopId) {
  // The catalog's own clearing only: a running animation is left as it was.
  TCatalog::Clear();
  TroopId = troopId;
  const TRuxMonGroupItem& troop = DataBase->MonGroup().Get(troopId);
  for (int i = 0; i < troop.Members.Count(); ++i) {
    const TRuxMonGroupMonsterItem& member = *troop.Members.Items(i);
    // IDs start at 1 so Position() of member i is i.
    TRuxgMonsterItem& monster = *GetOrCreate(i + 1);
    monster.Initialize(member.MonsterId);
    monster.X = member.X;
    monster.Y = member.Y;
    monster.Shown = !member.Hidden;
  }
}

TRuxgMonsterItem& TRuxgMonster::At(int position) const {
  // A negative position never reaches Items; a position with no member yields null and raises.
  if (TRuxgMonsterItem* monster = position >= 0 ? Items(position) : nullptr) return *monster;
  throw ERuxError(Msg::kInvalidMonsterChara);
}

void TRuxgMonster::PlayAnimation(int32_t animationId, int32_t target) {
  AnimationId = animationId;
  AnimationTarget = target;
  AnimationTick = 0;
  if (animationId != 0) {
    // The graphic is told whether the party is the target, which also limits the run in
    // UpdateAnimation.
    AnimationGraphic.SetAnimation(&DataBase->Animation().Get(animationId), target == kTargetParty);
  } else {
    AnimationGraphic.Animation = nullptr;
    AnimationGraphic.Unload();
  }
  // Playing is set even for animation 0, which UpdateAnimation handles as the plain attack sound.
  AnimationPlaying = true;
}

int32_t TRuxgMonster::AverageAgility() const {
  int64_t sum = 0;
  for (int i = 0; i < Count(); ++i) sum += Items(i)->Agility();
  const int64_t average = Count() > 0 ? sum / Count() : 0;
  // An empty troop or an all-zero total averages to 0 and is returned as 1.
  return average == 0 ? 1 : int32_t(average);
}

int32_t TRuxgMonster::LivingCount() const {
  int32_t living = 0;
  for (int i = 0; i < Count(); ++i) living += Items(i)->IsAlive() ? 1 : 0;
  return living;
}

void TRuxgMonster::ChooseActions() {
  for (int i = 0; i < Count(); ++i) Items(i)->ChooseAction();
}

void TRuxgMonster::Update() {
  for (int i = 0; i < Count(); ++i) Items(i)->UpdateEffects();
  // Effects decay before the animation renews its flashes, so a flash the animation sets is drawn
  // this frame at full strength.
  UpdateAnimation();
}

void TRuxgMonster::UpdateAnimation() {
  if (!AnimationPlaying) return;
  ++AnimationTick;
  if (AnimationId == 0) {
    // The plain enemy attack plays one sound on its first tick and ends at tick 20.
    if (AnimationTick == 1) RuxgSystem->PlaySystemSound(ssEnemyAttack);
    if (AnimationTick >= kEnemyAttackFrames) AnimationPlaying = false;
    return;
  }
  // Each animation frame lasts two ticks; a party-targeted animation also stops at the graphic's
  // battle frame count.
  if (AnimationTick >= 2 * int64_t{AnimationGraphic.FrameCount()} ||
      (AnimationTarget == kTargetParty &&
       AnimationTick >= 2 * int64_t{AnimationGraphic.BattleFrameCount()})) {
    AnimationPlaying = false;
    return;
  }
  const int frame = AnimationTick / 2;
  const TRuxAnimationFlash screen = AnimationGraphic.ScreenFlashAt(frame);
  // Flashes are set with 0 frames, so they last one frame unless renewed on the next tick.
  RuxgScreen->SetFlash(screen.Red, screen.Green, screen.Blue, screen.Strength, 0);
  const TRuxAnimationFlash target = AnimationGraphic.TargetFlashAt(frame);
  for (int i = 0; i < Count(); ++i)
    if (AnimationTarget == kTargetAllMonsters || AnimationTarget == i)
      Items(i)->SetFlash(target.Red, target.Green, target.Blue, target.Strength, 0);
  // Odd ticks are the first tick of each frame (tick 1 is frame 0, tick 3 frame 1), so each
  // frame's sounds play once.
  if (AnimationTick % 2 == 1) AnimationGraphic.PlayFrameSounds(frame);
}

std::vector<TMonsterOrder> TRuxgMonster::DrawOrder() const {
  std::vector<TMonsterOrder> order;
  for (int i = 0; i < Count(); ++i) {
    const TRuxgMonsterItem& monster = *Items(i);
    // Fallen members are drawn only while fading or bursting.
    if (!monster.IsAlive() && monster.FadeCounter <= 0 && monster.BurstCounter <= 0) continue;
    // Y is the picture's centre, so the key is the foot of the picture: lower on screen means
    // drawn later and in front.
    int32_t key = monster.Picture.Height() / 2 + monster.Y;
    if (monster.BurstCounter > 0) key += kBurstDrawnOver;
    order.push_back({i, key});
  }
  std::sort(order.begin(), order.end(), [](const TMonsterOrder& a, const TMonsterOrder& b) {
    // On equal keys the higher position sorts first, leaving the lower position drawn last.
    return a.Key != b.Key ? a.Key < b.Key : a.Position > b.Position;
  });
  return order;
}

void TRuxgMonster::Draw(TOrlithBoard& board) {
  const std::vector<TMonsterOrder> order = DrawOrder();
  for (const TMonsterOrder& entry : order) Items(entry.Position)->Draw(board);
  DrawAnimation(board, order);
}

void TRuxgMonster::DrawAnimation(TOrlithBoard& board, const std::vector<TMonsterOrder>& order) {
  // A party target (kTargetParty, below kTargetAllMonsters) and the plain attack draw nothing
  // here.
  if (!AnimationPlaying || AnimationId <= 0 || AnimationTarget < kTargetAllMonsters) return;
  const TRuxAnimationItem* animation = AnimationGraphic.Animation;
  if (!animation) return;
  const int frame = AnimationTick / 2;
  if (animation->Scope == 1) {
    // Scope 1 draws once at the fixed screen centre, whatever the target.
    AnimationGraphic.DrawFrame(board, kScreenAnimationX, frame, kScreenAnimationY);
    return;
  }
  if (animation->Scope != 0) return;
  const auto drawOn = [&](const TRuxgMonsterItem& monster) {
    const int half = monster.Picture.Height() / 2;
    // Anchor 0 lifts the frame to the picture's top, 1 keeps the centre, any other value lowers it
    // to the foot.
    const int lift = animation->Anchor == 0 ? half : animation->Anchor == 1 ? 0 : -half;
    AnimationGraphic.DrawFrame(board, monster.X, frame, monster.Y - lift);
  };
  if (AnimationTarget == kTargetAllMonsters) {
    // Following the drawing order keeps the frames layered the way the members are.
    for (const TMonsterOrder& entry : order) drawOn(*Items(entry.Position));
  } else if (TRuxgMonsterItem* monster = Items(AnimationTarget)) {
    drawOn(*monster);
  }
}
