// Battlers at run time: parameters, HP and SP, states, resistances and the
// attack and skill formulas shared by actors and monsters.
#include "world/LGD_Unit.h"

#include <algorithm>

#include "base/GameRandom.h"
#include "data/DataBaseObj.h"
#include "world/LGD_Party.h"
#include "world/LGD_System.h"
#include "world/LGD_Teleport.h"

namespace {

constexpr int32_t kMaxEffective = 9999;
constexpr int kIncapacitated = 1;
// A shift of -1 is stored as 0, so the unsigned entries can hold it.
constexpr uint16_t kNoShift = 1;  // Stored shift + 1.
// Influences run 0..10: a seal threshold of 11 seals nothing.
constexpr int32_t kNoSeal = 11;

bool InBattle() { return RuxgSystem->Scene == TRuxgSystem::kSceneBattle; }

// The low bound wins over a high one below it (a monster with a negative
// base value would have such a buff range).
int32_t Clamp64(int64_t value, int64_t low, int64_t high) {
  // In ChangeBuff, base -4 gives low 2 and high -4, so the buff becomes 2 whatever n is. The
  // callers' bounds fit in 32 bits, so the cast keeps the value.
  return static_cast<int32_t>(std::max(low, std::min(value, high)));
}

}  // namespace

void TRuxgUnitActItem::Clear() {
  Kind = kNone;
  BasicType = 0;
  SkillId = TransformTo = ItemId = SkillListTop = SwitchOn = SwitchOff = 0;
  TargetKind = kNoTarget;
  TargetIndex = 0;
}

TRuxgUnitItem::TRuxgUnitItem(int32_t id) : TCatalogItem(id) { ClearUnit(); }

void TRuxgUnitItem::DescribeField(int, TCatalogVarData&, bool) {}

void TRuxgUnitItem::Clear() { ClearUnit(); }

// The constructor calls this directly rather than the virtual Clear.
void TRuxgUnitItem::ClearUnit() {
  Shown = true;
  Action.Clear();
  Hp = Sp = 0;
  AttackBuff = DefenseBuff = SpiritBuff = AgilityBuff = 0;
  // An empty list reads as shift 0 everywhere, because AttributeShift gives 0 outside the list.
  EmptyAttributeShifts();
  States.clear();
  StateCount = 0;
  Speed = 0;
  Charged = false;
}

bool TRuxgUnitItem::AttackHasAttribute(int) const { return false; }
int32_t TRuxgUnitItem::AttackStateChance(int) const { return 0; }
int32_t TRuxgUnitItem::StateResistChance(int) const { return 0; }
bool TRuxgUnitItem::StrongDefense() const { return false; }
bool TRuxgUnitItem::FirstStrike() const { return false; }
bool TRuxgUnitItem::AttackTwice() const { return false; }
bool TRuxgUnitItem::AttackAll() const { return false; }
bool TRuxgUnitItem::IgnoreEvasion() const { return false; }
bool TRuxgUnitItem::PreventCritical() const { return false; }
bool TRuxgUnitItem::RaiseEvasion() const { return false; }
bool TRuxgUnitItem::HalfSpCost() const { return false; }
bool TRuxgUnitItem::NoTerrainDamage() const { return false; }
int32_t TRuxgUnitItem::WeaponSpCost() const { return 0; }
bool TRuxgUnitItem::CanUseItem(int) const { return false; }

// ---- Parameters ----

int32_t TRuxgUnitItem::Effective(int32_t base, int32_t buff, bool TRuxStatusItem::*halves) const {
  // The halving comes after the clamp, so a sum of 1 under a halving state gives 0. Base 120 with
  // buff -30 gives 90, and 45 when halved.
  int32_t value = Clamp64(int64_t{base} + buff, 1, kMaxEffective);
  bool halved = false;
  // Several halving states still halve only once.
  ForEachHeldState([&](int state) { halved = halved || DataBase->Status().Get(state).*halves; });
  return halved ? value / 2 : value;
}

int32_t TRuxgUnitItem::Attack() const {
  return Effective(BaseAttack(), AttackBuff, &TRuxStatusItem::HalveAttack);
}
int32_t TRuxgUnitItem::Defense() const {
  return Effective(BaseDefense(), DefenseBuff, &TRuxStatusItem::HalveDefense);
}
int32_t TRuxgUnitItem::Spirit() const {
  return Effective(BaseSpirit(), SpiritBuff, &TRuxStatusItem::HalveSpirit);
}
int32_t TRuxgUnitItem::Agility() const {
  return Effective(BaseAgility(), AgilityBuff, &TRuxStatusItem::HalveAgility);
}

// ---- HP, SP, buffs ----

int32_t TRuxgUnitItem::GainHp(int32_t n) {
  if (Hp == 0) return 0;
  const int32_t old = Hp;
  // The low bound of 1 means a negative n never kills. Hp 50, MaxHp 60 and n 30 give 60, and 10 is
  // returned.
  Hp = Clamp64(int64_t{Hp} + n, 1, MaxHp());
  return Hp - old;
}

int32_t TRuxgUnitItem::LoseHp(int32_t n, bool canKill) {
  if (Hp == 0) return 0;
  const int32_t old = Hp;
  Hp = Clamp64(int64_t{Hp} - n, 0, MaxHp());
  if (Hp == 0) {
    // AddState sets HP to 0 as well.
    if (canKill) AddState(kIncapacitated);
    else Hp = 1;
  }
  // Hp 5, n 20 and canKill false leave 1 HP and return 4.
  return old - Hp;
}

int32_t TRuxgUnitItem::GainSp(int32_t n) {
  const int32_t old = Sp;
  // Unlike HP, SP is changed even at 0 HP.
  Sp = Clamp64(int64_t{Sp} + n, 0, MaxSp());
  return Sp - old;
}

int32_t TRuxgUnitItem::LoseSp(int32_t n) {
  const int32_t old = Sp;
  Sp = Clamp64(int64_t{Sp} - n, 0, MaxSp());
  return old - Sp;
}

int32_t TRuxgUnitItem::ChangeBuff(int parameter, int32_t n) {
  int32_t* buff;
  int32_t base;
  switch (parameter) {
  case kParamAttack:
    buff = &AttackBuff;
    base = BaseAttack();
    break;
  case kParamDefense:
    buff = &DefenseBuff;
    base = BaseDefense();
    break;
  case kParamSpirit:
    buff = &SpiritBuff;
    base = BaseSpirit();
    break;
  case kParamAgility:
    buff = &AgilityBuff;
    base = BaseAgility();
    break;
  default: return 0;
  }
  const int32_t old = *buff;
  *buff = Clamp64(int64_t{old} + n, -(base / 2), base);
  return n < 0 ? old - *buff : *buff - old;
}

// ---- States ----

void TRuxgUnitItem::MatchStateCount() { StateCount = int32_t(States.size()); }

void TRuxgUnitItem::GrowStates() {
  // The list only grows, so a save holding more states than the database keeps its extra entries.
  const size_t count = DataBase ? size_t(DataBase->Status().Count()) : 0;
  if (States.size() < count) States.resize(count, 0);
  MatchStateCount();
}

uint16_t TRuxgUnitItem::StateCounter(int state) const {
  // State IDs start at 1; entry 0 holds state 1.
  if (state < 1 || size_t(state) > States.size()) return 0;
  return States[size_t(state - 1)];
}

void TRuxgUnitItem::SetStateCounter(int state, int n) {
  // Grows first, so a state added to the database since the list was read still fits.
  GrowStates();
  if (state < 1 || size_t(state) > States.size()) return;
  States[size_t(state - 1)] = uint16_t(n);
}

bool TRuxgUnitItem::HasRestriction(uint8_t restriction) const {
  bool found = false;
  ForEachHeldState([&](int state) {
    found = found || DataBase->Status().Get(state).Restriction == restriction;
  });
  return found;
}

bool TRuxgUnitItem::CanAct() const { return !HasRestriction(1); }
bool TRuxgUnitItem::IsBerserk() const { return HasRestriction(2); }
bool TRuxgUnitItem::IsConfused() const { return HasRestriction(3); }

// A state that stops the unit from acting (restriction 1) and has a recovery chance of 0.
bool TRuxgUnitItem::IsPermanentlyDown() const {
  bool found = false;
  ForEachHeldState([&](int state) {
    const TRuxStatusItem& record = DataBase->Status().Get(state);
    found = found || (record.Restriction == 1 && record.RecoveryChance == 0);
  });
  return found;
}

void TRuxgUnitItem::AddState(int state) {
  // A counter of 1 marks the state as held. An ID outside the list is ignored, but the pruning
  // below still runs.
  SetStateCounter(state, 1);
  if (state == kIncapacitated) Hp = 0;

  int32_t top = 0;
  // Top is the highest priority now held, counting the new state. With held priorities 60 and 45,
  // top is 60 and everything at 50 or below goes, the 45 included. A new state of 40 beside a held
  // 55 removes itself.
  ForEachHeldState([&](int held) { top = std::max(top, DataBase->Status().Get(held).Priority); });
  // The list does not change length while states are removed.
  for (size_t i = 0; i < States.size(); ++i)
    if (States[i] > 0 && DataBase->Status().Get(int(i + 1)).Priority <= top - 10)
      RemoveState(int(i + 1));

  // The action adjustments below apply only during a battle.
  if (!InBattle()) return;
  // An action already chosen automatically is kept; any other is replaced by the battler's own
  // choice.
  if ((IsBerserk() || IsConfused()) && Action.Kind != TRuxgUnitActItem::kAutomatic) {
    Charged = false;
    ChooseAction();  // The new state picks its target at once.
  }
  // Checked after ChooseAction, so a battler that also cannot act loses the action just chosen.
  if (!CanAct()) {
    Charged = false;
    Action.Kind = TRuxgUnitActItem::kNone;
  }
  // A skill that the new state seals, or can no longer pay for, is dropped.
  if (Action.Kind == TRuxgUnitActItem::kSkill && !CanUseSkill(Action.SkillId)) {
    Charged = false;
    Action.Kind = TRuxgUnitActItem::kNone;
  }
  // An incapacitated unit loses its buffs, shifts and charge.
  if (Hp == 0) {
    AttackBuff = DefenseBuff = SpiritBuff = AgilityBuff = 0;
    EmptyAttributeShifts();
    Charged = false;
  }
}

void TRuxgUnitItem::RemoveState(int state) {
  // Read before the change, so the end of berserk or confusion can be detected after it.
  const bool wasBerserk = IsBerserk();
  const bool wasConfused = IsConfused();
  SetStateCounter(state, 0);
  // Removing incapacitation brings a unit at 0 HP back to 1.
  if (state == kIncapacitated) Hp = std::max(Hp, 1);
  // Out of a state that chose for it, the unit has to choose again.
  if (InBattle() && ((wasBerserk && !IsBerserk()) || (wasConfused && !IsConfused())))
    Action.Kind = TRuxgUnitActItem::kNone;
}

int TRuxgUnitItem::WorstState() const {
  int worst = 0;
  int32_t best = 0;
  ForEachHeldState([&](int state) {
    const int32_t priority = DataBase->Status().Get(state).Priority;
    // Using >= lets a later, higher ID win a tie.
    if (priority >= best) {
      best = priority;
      worst = state;
    }
  });
  return worst;
}

std::string TRuxgUnitItem::ConditionName() const {
  const int worst = WorstState();
  // With no state held, the condition shown is the vocabulary's normal-condition term.
  return worst ? DataBase->Status().Get(worst).Name
               : DataBase->Vocabulary().Term(TRuxTerm::NormalCondition);
}

int TRuxgUnitItem::ConditionColor() const {
  const int worst = WorstState();
  return worst ? DataBase->Status().Get(worst).Color : 0;
}

int TRuxgUnitItem::HpColor() const {
  // Colour 5 at 0 HP, 4 at a quarter of max HP or less, else 0. With max HP 100, HP 25 gives 4 and
  // 26 gives 0.
  if (Hp == 0) return 5;
  return Hp > MaxHp() / 4 ? 0 : 4;
}

int TRuxgUnitItem::SpColor() const {
  const int32_t maxSp = MaxSp();
  // A unit with no SP at all always shows 0.
  return maxSp > 0 && Sp <= maxSp / 4 ? 4 : 0;
}

int32_t TRuxgUnitItem::StateHitRate() const {
  // Starting at 100 means a state's rate above 100 never raises the result.
  int32_t rate = 100;
  ForEachHeldState(
      [&](int state) { rate = std::min(rate, DataBase->Status().Get(state).HitRate); });
  return rate;
}

void TRuxgUnitItem::RecoverAll() {
  // The counters are zeroed directly rather than through RemoveState, so nothing else changes. HP
  // is then set to full whether or not the unit was incapacitated.
  std::fill(States.begin(), States.end(), uint16_t{0});
  Hp = MaxHp();
  Sp = MaxSp();
}

void TRuxgUnitItem::EndBattle() {
  // Cleared first, so RemoveState resetting Action.Kind below has no effect.
  Action.Clear();
  AttackBuff = DefenseBuff = SpiritBuff = AgilityBuff = 0;
  for (size_t i = 0; i < States.size(); ++i) {
    if (States[i] == 0) continue;
    const TRuxStatusItem& record = DataBase->Status().Get(int(i + 1));
    // A removed state 1 leaves the unit at 1 HP.
    if (record.Duration == 0 || record.RecoveryChance > 0) RemoveState(int(i + 1));
  }
  EmptyAttributeShifts();
  Charged = false;
}

void TRuxgUnitItem::RollSpeed() {
  const int32_t agility = Agility();
  // Agility 40 gives 40 + RandomInt(13). The +3 keeps the argument at least 3 for very low
  // agility.
  Speed = agility + RandomInt(agility / 4 + 3);
  // Only a plain attack gets the bonus, not other basic actions.
  if (FirstStrike() && Action.Kind == TRuxgUnitActItem::kBasic &&
      Action.BasicType == TRuxgUnitActItem::kAttack)
    Speed += 9999;
}

// ---- Attribute resistance ----

void TRuxgUnitItem::EmptyAttributeShifts() {
  AttributeShifts.clear();
  AttributeShiftCount = 0;
}

void TRuxgUnitItem::GrowAttributeShifts() {
  const size_t count = DataBase ? size_t(DataBase->Attrib().Count()) : 0;
  // New entries hold kNoShift, which is shift 0.
  if (AttributeShifts.size() < count) AttributeShifts.resize(count, kNoShift);
  AttributeShiftCount = int32_t(AttributeShifts.size());
}

int TRuxgUnitItem::AttributeShift(int attribute) const {
  if (attribute < 1 || size_t(attribute) > AttributeShifts.size()) return 0;
  return int(AttributeShifts[size_t(attribute - 1)]) - 1;
}

int TRuxgUnitItem::CurrentAttributeRank(int attribute) const {
  return AttributeRank(attribute) + AttributeShift(attribute);
}

bool TRuxgUnitItem::LowerResistance(int attribute) {
  GrowAttributeShifts();
  if (attribute < 1 || size_t(attribute) > AttributeShifts.size()) return false;
  const int shift = AttributeShift(attribute);
  // The checks use the base rank and the stored shift. With base rank 2 and shift 0, lowering
  // gives shift -1 (current rank 1); a second lowering then fails, and a raise returns the shift
  // to 0.
  if (AttributeRank(attribute) < 1 || shift < 0) return false;
  AttributeShifts[size_t(attribute - 1)] = uint16_t(shift - 1 + kNoShift);
  return true;
}

bool TRuxgUnitItem::RaiseResistance(int attribute) {
  GrowAttributeShifts();
  if (attribute < 1 || size_t(attribute) > AttributeShifts.size()) return false;
  const int shift = AttributeShift(attribute);
  // Mirrors LowerResistance: a base rank above 3 or a shift already at +1 refuses the raise.
  if (AttributeRank(attribute) > 3 || shift > 0) return false;
  AttributeShifts[size_t(attribute - 1)] = uint16_t(shift + 1 + kNoShift);
  return true;
}

int32_t TRuxgUnitItem::AttributeRate(int attribute) const {
  return DataBase->Attrib().Get(attribute).RateForRank(CurrentAttributeRank(attribute));
}

// ---- Formulas ----

template <class THas>
int32_t TRuxgUnitItem::BestRate(uint8_t type, const TRuxgUnitItem& target, THas has) const {
  // Starting at -1 tells the caller that no attribute of this type applied, so its rate is
  // skipped.
  int32_t best = -1;
  const int count = DataBase->Attrib().Count();
  for (int a = 1; a <= count; ++a)
    if (DataBase->Attrib().Get(a).Type == type && has(a))
      best = std::max(best, target.AttributeRate(a));
  return best;
}

int32_t TRuxgUnitItem::AttackDamage(const TRuxgUnitItem& target) const {
  // Attack 100 against defence 60 gives 50 - 15 = 35. A type-0 weapon attribute whose best rate is
  // 150 then gives 52, and with no type-1 attribute the result stays 52.
  int64_t damage = std::max(0, Attack() / 2 - target.Defense() / 4);
  auto weaponHas = [this](int a) { return AttackHasAttribute(a); };
  // Both attribute types apply, one after the other, each with its best rate only.
  for (uint8_t type : {uint8_t{0}, uint8_t{1}}) {
    const int32_t rate = BestRate(type, target, weaponHas);
    if (rate >= 0) damage = damage * rate / 100;
  }
  return static_cast<int32_t>(damage);
}

int32_t TRuxgUnitItem::SkillEffect(int skillId, const TRuxgUnitItem& target) const {
  const TRuxSkillItem& skill = DataBase->Skill().Get(skillId);
  // Each product is divided on its own, truncating toward zero.
  int64_t effect = int64_t{skill.BaseEffect} + int64_t{Attack()} * skill.AttackInfluence / 20 +
                   int64_t{Spirit()} * skill.SpiritInfluence / 40;
  // Only for Scope 0 or 1 without IgnoreDefense. Against defence 60 and spirit 40, 15 + 1 is taken
  // off, giving 90.
  if (skill.Scope <= 1 && !skill.IgnoreDefense)
    effect -= int64_t{target.Defense()} * skill.AttackInfluence / 40 +
              int64_t{target.Spirit()} * skill.SpiritInfluence / 80;
  // Floored at 0 before the rates, so a negative effect cannot be turned positive by a negative
  // rate.
  effect = std::max<int64_t>(effect, 0);
  auto skillHas = [&skill](int a) { return skill.HasAttribute(a); };
  for (uint8_t type : {uint8_t{0}, uint8_t{1}}) {
    const int32_t rate = BestRate(type, target, skillHas);
    if (rate >= 0) effect = effect * rate / 100;
  }
  if (skill.Variance >= 1) {
    // Effect 90 with variance 4 gives a spread of 36, so the effect is 72 + RandomInt(37). An
    // effect of 0 still gets a spread of 1.
    const int64_t spread = std::max<int64_t>(1, effect * skill.Variance / 10);
    effect = effect - spread / 2 + RandomInt(Clamp64(spread + 1, 0, INT32_MAX));
  }
  return Clamp64(effect, INT32_MIN, INT32_MAX);
}

bool TRuxgUnitItem::CanUseSkill(int skillId) const {
  // Skill ID 0 means no skill.
  if (skillId == 0) return false;
  const TRuxSkillItem& skill = DataBase->Skill().Get(skillId);
  // Halving rounds up: a cost of 7 becomes 4.
  const int32_t cost = HalfSpCost() ? (skill.SpCost + 1) / 2 : skill.SpCost;
  if (Sp < cost) return false;

  int32_t attackSeal = kNoSeal, spiritSeal = kNoSeal;
  ForEachHeldState([&](int state) {
    const TRuxStatusItem& record = DataBase->Status().Get(state);
    // The lowest threshold among the sealing states applies. A threshold of 5 seals a skill whose
    // influence is 5 or more.
    if (record.SealAttackSkills) attackSeal = std::min(attackSeal, record.AttackSealThreshold);
    if (record.SealSpiritSkills) spiritSeal = std::min(spiritSeal, record.SpiritSealThreshold);
  });
  if (skill.AttackInfluence >= attackSeal || skill.SpiritInfluence >= spiritSeal) return false;

  // An actor's physical skill needs a weapon of every physical attribute it has.
  if (IsActor() && !skill.ChangesResistance) {
    const int count = DataBase->Attrib().Count();
    for (int a = 1; a <= count; ++a)
      if (skill.HasAttribute(a) && DataBase->Attrib().Get(a).Type == 0 && !AttackHasAttribute(a))
        return false;
  }

  const bool flying = RuxgParty->Flying;
  switch (RuxgSystem->Scene) {
  case TRuxgSystem::kSceneMenu:
    switch (skill.Type) {
    case TRuxSkillItem::kTeleport:
      // The escape destination is always at position 0, so more than one entry means at least one
      // teleport destination exists.
      return RuxgSystem->TeleportAllowed && RuxgTeleport->Count() > 1 && !flying;
    case TRuxSkillItem::kEscape:
      return RuxgSystem->EscapeAllowed && RuxgTeleport->EscapeDestination().MapID > 0 && !flying;
    case TRuxSkillItem::kSwitch: return skill.UsableOnMap;
    case TRuxSkillItem::kNormal: {
      // In the menu, a normal skill needs Scope 2..4 and either an HP or SP effect or some state
      // whose Duration is 1.
      if (skill.Scope < 2 || skill.Scope > 4) return false;
      if (skill.AffectHp || skill.AffectSp) return true;
      const int count = DataBase->Status().Count();
      for (int s = 1; s <= count; ++s)
        if (skill.HasState(s) && DataBase->Status().Get(s).Duration == 1) return true;
      return false;
    }
    default: return false;
    }
  case TRuxgSystem::kSceneBattle:
    return skill.Type == TRuxSkillItem::kNormal ||
           (skill.Type == TRuxSkillItem::kSwitch && skill.UsableInBattle);
  // No other scene allows skills.
  default: return false;
  }
}

bool TRuxgUnitItem::SkillUseful(int skillId) const {
  const TRuxSkillItem& skill = DataBase->Skill().Get(skillId);
  switch (skill.Type) {
  // Switch skills always count as useful; teleport and escape skills never do.
  case TRuxSkillItem::kSwitch: return true;
  case TRuxSkillItem::kTeleport:
  case TRuxSkillItem::kEscape: return false;
  default: break;
  }
  if (skill.Scope <= 1) return IsAlive();
  // A dead target is worth a skill only when the skill carries state 1.
  if (!IsAlive()) return skill.HasState(kIncapacitated);  // It can revive.
  if (skill.AffectHp || skill.AffectSp || skill.AffectAttack || skill.AffectDefense ||
      skill.AffectSpirit || skill.AffectAgility)
    return true;
  bool cures = false;
  // The skill is useful if it carries any state the unit now holds.
  ForEachHeldState([&](int state) { cures = cures || skill.HasState(state); });
  if (cures) return true;
  // A resistance-changing skill counts only when it has at least one attribute.
  if (skill.ChangesResistance) {
    const int count = DataBase->Attrib().Count();
    for (int a = 1; a <= count; ++a)
      if (skill.HasAttribute(a)) return true;
  }
  return false;
}
