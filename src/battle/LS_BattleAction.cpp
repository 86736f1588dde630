// The battle scene's execution of one battler's action: per-turn state effects,
// attacks, skills, items and transformations with their rolls, and the lines,
// sounds and pauses that show them.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/GameRandom.h"
#include "battle/LS_Battle.h"
#include "data/DataBaseObj.h"
#include "device/Extended.h"
#include "world/LGD_Monster.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_Screen.h"
#include "world/LGD_System.h"
#include "world/LGD_Unit.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

// State 1: ShowDeath takes its monster and actor messages from this record, and a friendly skill
// that lists it among its states counts as reviving, so it may act on a fallen target.
constexpr int kIncapacitated = 1;
constexpr int32_t kMaxAmount = 999;  // Damage and changes are shown and applied up to this.
constexpr char kThinSpace = '\x01';  // The text drawer advances 3 pixels for it.

// The failure line of a skill: four terms in a row, by the skill's failure message.
TRuxTerm FailureTerm(int message) { return TRuxTerm(int(TRuxTerm::SkillFailure0) + message); }
// The name of a parameter by its kind 2..5: attack, defense, spirit, agility.
TRuxTerm ParameterTerm(int kind) { return TRuxTerm(int(TRuxTerm::AttackParameter) + kind - 2); }
// Failure message number whose miss is an evasion (the sound plays, agility counts).
constexpr int32_t kEvasionFailure = 3;
// Extra miss chance of a target whose armor raises evasion.
const TExtended kRaisedEvasion = 25;
// Parameter kind 1 of LowerParameter and RaiseParameter; 2..5 are the buffs.
constexpr int kKindSp = 1;

// "<lead>", thin space, the amount, thin space, "<term>".
std::string WithAmount(const std::string& lead, int32_t amount, const std::string& term) {
  return lead + kThinSpace + std::to_string(amount) + kThinSpace + term;
}
// Damage line: name, two spaces, then the amount between thin spaces and the damage term;
// DealDamage picks the monster or the actor term.
std::string DamageText(const TRuxVocabulary& terms, const TRuxgUnitItem& target, int32_t amount,
                       TRuxTerm term) {
  return WithAmount(target.GetName() + "  ", amount, terms.Term(term));
}
// Recovery, raise and lowering of a quantity.
std::string ChangeText(const TRuxVocabulary& terms, const TRuxgUnitItem& target, TRuxTerm quantity,
                       int32_t amount, TRuxTerm term) {
  // RestoreHp, LowerParameter and RaiseParameter build their lines here, with the quantity's name
  // and a hyphen before the amount.
  return WithAmount(target.GetName() + "  " + terms.Term(quantity) + "- ", amount,
                    terms.Term(term));
}
std::string DrainText(const TRuxVocabulary& terms, const TRuxgUnitItem& target, TRuxTerm quantity,
                      int32_t amount) {
  // The closing term depends on whether the drained target is a monster or an actor, not on the
  // drainer.
  return WithAmount(
      target.GetName() + "  " + terms.Term(quantity) + " ?", amount,
      terms.Term(target.IsMonster() ? TRuxTerm::DrainedFromMonster : TRuxTerm::DrainedFromActor));
}

// Null for actors, so the monster-only effects (flash, blink, fade, burst, transform) are skipped
// for them.
TRuxgMonsterItem* AsMonster(TRuxgUnitItem& unit) { return dynamic_cast<TRuxgMonsterItem*>(&unit); }

// Reads the action the battler chose this turn, so the halving applies to every hit it takes in
// the turn, whether the defend line came before or not.
bool Defends(const TRuxgUnitItem& unit) {
  return unit.Action.Kind == TRuxgUnitActItem::kBasic &&
         unit.Action.BasicType == TRuxgUnitActItem::kDefend;
}
// Defending halves, strong defense halves once more.
int32_t DefendedAmount(const TRuxgUnitItem& target, int32_t amount) {
  // Integer halvings: 100 becomes 50, or 25 with strong defense; 7 becomes 3, then 1.
  if (!Defends(target)) return amount;
  amount /= 2;
  if (target.StrongDefense()) amount /= 2;
  return amount;
}

// Base damage spread by about two fifths of itself around the base.
int32_t WithVariance(int32_t damage) {
  // Example: damage 50 gives spread 20, so the result is 50 + RandomInt(21) - 10. Damage 0 (or
  // less) still gets spread 1, and spread / 2 is 0, so the roll can only add.
  const int32_t spread = std::max(1, 4 * damage / 10);
  return damage + RandomInt(spread + 1) - spread / 2;
}

// Miss chance in percent scaled by the agilities, in extended precision: a
// faster target evades more, one whose armor raises evasion 25 points more.
// A halving state can bring an agility to 0: an attacker without agility then
// always misses a target that has some, and two without agility never miss.
TExtended EvasiveMiss(const TRuxgUnitItem& unit, const TRuxgUnitItem& target, TExtended miss) {
  if (!unit.IgnoreEvasion()) {
    // Example: target agility 60, attacker 30, miss 10: (2 - 1) / 2 + 1 = 1.5, so miss 15. Equal
    // agilities leave the miss unchanged; a slower target lowers it.
    miss = ((static_cast<TExtended>(target.Agility()) / unit.Agility() - 1) / 2 + 1) * miss;
    if (target.RaiseEvasion()) miss += kRaisedEvasion;
  }
  // A target that cannot act never evades. The NaN comes from two zero agilities (0 / 0).
  if (!target.CanAct() || ExtIsNan(miss)) miss = 0;
  return miss;
}

// A percentage rounded to the nearest integer, halves to even. Beyond +-10000
// every roll and every product with another percentage decides the same way,
// so the bound keeps an infinite miss chance from overflowing.
int32_t RoundPercent(TExtended percent) {
  return static_cast<int32_t>(ExtNearbyInt(std::clamp<TExtended>(percent, -10000, 10000)));
}

int32_t HalvedCost(const TRuxgUnitItem& unit, int32_t cost) {
  // Rounds up: a cost of 5 becomes 3, 1 stays 1.
  return unit.HalfSpCost() ? (cost + 1) / 2 : cost;
}

// Counted on each call; every state loop below runs over state numbers 1 to this count inclusive.
int StateCount(TRuxDataBase& dataBase) { return dataBase.Status().Count(); }

// Null outside the troop.
TRuxgMonsterItem* TroopMember(const TRuxgMonster& troop, int position) {
  return troop.Items(position);
}

// Calls visit(target) for the action's target or for each battler of the target
// side in order; targets that do not exist are skipped.
template <class TVisit>
void ForEachTarget(const TRuxgSaveData& state, const TRuxgUnitActItem& action, TVisit visit) {
  const TRuxgPartyInfo& party = state.PartyInfo();
  const TRuxgMonster& troop = state.Monster();
  switch (action.TargetKind) {
  case TRuxgUnitActItem::kOneActor:
    // Member may return null for an index with no member; that case visits nothing.
    if (TRuxgPlayerItem* member = party.Member(action.TargetIndex)) visit(*member);
    break;
  case TRuxgUnitActItem::kAllActors:
    for (int i = 0; i < party.MemberCount; ++i)
      if (TRuxgPlayerItem* member = party.Member(i)) visit(*member);
    break;
  case TRuxgUnitActItem::kOneMonster:
    if (TRuxgMonsterItem* monster = TroopMember(troop, action.TargetIndex)) visit(*monster);
    break;
  case TRuxgUnitActItem::kAllMonsters:
    // Every troop slot is visited, fallen or hidden ones too; AttackTarget checks IsAlive and
    // SkillOnTarget checks Shown and IsAlive for themselves.
    for (int i = 0; i < troop.Count(); ++i) visit(*troop.Items(i));
    break;
  default: break;
  }
}

// The troop's animation target for the action's target.
int32_t AnimationTarget(const TRuxgUnitActItem& action) {
  // A single monster plays on its troop position and a whole-troop target on all monsters; any
  // actor target, or none, plays on the party.
  switch (action.TargetKind) {
  case TRuxgUnitActItem::kOneMonster: return action.TargetIndex;
  case TRuxgUnitActItem::kAllMonsters: return TRuxgMonster::kTargetAllMonsters;
  default: return TRuxgMonster::kTargetParty;
  }
}

}  // namespace

void TRuxBattleScene::ExecuteAction(TRuxgUnitItem& unit) {
  TRuxgUnitActItem& action = unit.Action;
  // On a first strike, monsters lose their actions entirely: no state effects, no flash.
  if (Request.FirstStrike && unit.IsMonster()) return;
  // An actor chosen earlier that is no longer in the party does nothing.
  if (unit.IsActor() && !m_game.State().PartyInfo().IsMember(unit.ID)) return;
  if (action.Kind == TRuxgUnitActItem::kSkill && !unit.CanUseSkill(action.SkillId)) return;
  // The party's shared stock is checked now, at execution, not when the item was chosen.
  if (action.Kind == TRuxgUnitActItem::kItem &&
      m_game.State().PartyInfo().QuantityOf(action.ItemId) < 1)
    return;
  // A single actor target beyond the current party size cancels the action rather than being
  // retargeted.
  if (action.TargetKind == TRuxgUnitActItem::kOneActor &&
      action.TargetIndex >= m_game.State().PartyInfo().MemberCount)
    return;
  // A monster's skill on another monster needs the target to exist and SkillUseful to allow the
  // skill on it.
  if (unit.IsMonster() && action.Kind == TRuxgUnitActItem::kSkill &&
      action.TargetKind == TRuxgUnitActItem::kOneMonster) {
    const TRuxgMonsterItem* target = TroopMember(m_game.State().Monster(), action.TargetIndex);
    if (!target || !target->SkillUseful(action.SkillId)) return;
  }
  // The new choice replaces unit.Action after the checks above, so those checks judged the earlier
  // choice; `action` is a reference and sees the new one.
  if (action.Kind == TRuxgUnitActItem::kAutomatic || unit.IsBerserk() || unit.IsConfused())
    unit.ChooseAction();
  TRuxgMonsterItem* monster = AsMonster(unit);
  // Highlights the acting monster while its turn runs.
  if (monster) monster->SetFlash(31, 31, 31, 10, 10);
  // Runs before the kNone check, so a battler with no action still gets its state recoveries,
  // counters and losses.
  StateTurnEffects(unit);
  if (action.Kind == TRuxgUnitActItem::kNone) {
    // Nothing to do: the monster gets the flash call again with 0, 0 in place of 10, 10.
    if (monster) monster->SetFlash(31, 31, 31, 0, 0);
    return;
  }
  // A cleared window and a short pause come before the action's first line.
  ClearLines();
  Pause(4, 4);
  switch (action.Kind) {
  case TRuxgUnitActItem::kBasic: BasicAction(unit); break;
  case TRuxgUnitActItem::kSkill: UseSkill(unit); break;
  case TRuxgUnitActItem::kTransform: Transform(unit); break;
  case TRuxgUnitActItem::kItem: UseItem(unit); break;
  default: break;
  }
  // Switches are set only when an action ran: each early return above skips them.
  if (action.SwitchOn > 0) m_game.State().System().SetSwitch(action.SwitchOn, 1);
  if (action.SwitchOff > 0) m_game.State().System().SetSwitch(action.SwitchOff, 0);
}

void TRuxBattleScene::StateTurnEffects(TRuxgUnitItem& unit) {
  // Taken before any recovery, so the recovery message and the turn message below refer to the
  // state shown at the start of the turn.
  const int shown = unit.WorstState();
  for (int state = 1; state <= StateCount(m_game.DataBase()); ++state) {
    const int turns = unit.StateCounter(state);
    if (turns < 1) continue;
    const TRuxStatusItem& record = m_game.DataBase().Status().Get(state);
    // A state recovers only once its counter exceeds RecoveryTurns. Example: RecoveryTurns 2,
    // RecoveryChance 30: with counters 1 and 2 it stays; from 3 on, each turn rolls 30 against
    // RandomInt(100).
    if (turns > record.RecoveryTurns && RandomInt(100) < record.RecoveryChance) {
      unit.RemoveState(state);
      // Only the shown state's recovery gets a line; other states end silently.
      if (state == shown) {
        ClearLines();
        Pause(4, 4);
        SetLine(0, unit.GetName() + record.RecoverMessage);
        Pause(20, 60);
      }
      continue;
    }
    // The counter grows only while the state stays, and the losses below come only for states that
    // did not recover.
    unit.SetStateCounter(state, turns + 1);
    // Example: MaxHp 200, HpLossPercent 5, HpLossAmount 3 gives 13. LoseHp gets false here, where
    // the blows in DealDamage and DrainHp pass true.
    unit.LoseHp(unit.MaxHp() * record.HpLossPercent / 100 + record.HpLossAmount, false);
    unit.LoseSp(unit.MaxSp() * record.SpLossPercent / 100 + record.SpLossAmount);
  }
  // The turn message only shows when the shown state survived the loop.
  if (shown > 0 && unit.HasState(shown)) {
    const std::string& message = m_game.DataBase().Status().Get(shown).TurnMessage;
    if (!message.empty()) {
      ClearLines();
      Pause(4, 4);
      SetLine(0, unit.GetName() + message);
      Pause(20, 60);
    }
  }
}

// Single targets only; targets of a whole side are left as they are and give true.
bool TRuxBattleScene::RetargetIfDown(TRuxgUnitItem& unit) {
  TRuxgUnitActItem& action = unit.Action;
  if (action.TargetKind == TRuxgUnitActItem::kOneActor) {
    const TRuxgPlayerItem* target = m_game.State().PartyInfo().Member(action.TargetIndex);
    // Example: target 2 is down, member 0 is dead, member 1 lives: TargetIndex becomes 1, the
    // first living member in party order.
    if (target && target->IsAlive()) return true;
    for (int i = 0; i < m_game.State().PartyInfo().MemberCount; ++i) {
      const TRuxgPlayerItem* member = m_game.State().PartyInfo().Member(i);
      if (member && member->IsAlive()) {
        action.TargetIndex = i;
        return true;
      }
    }
    return false;
  }
  if (action.TargetKind == TRuxgUnitActItem::kOneMonster) {
    const TRuxgMonsterItem* target = TroopMember(m_game.State().Monster(), action.TargetIndex);
    if (target && target->IsAlive()) return true;
    // Same search over the troop, in troop order.
    for (int i = 0; i < m_game.State().Monster().Count(); ++i) {
      if (m_game.State().Monster().Items(i)->IsAlive()) {
        action.TargetIndex = i;
        return true;
      }
    }
    return false;
  }
  return true;
}

void TRuxBattleScene::BasicAction(TRuxgUnitItem& unit) {
  const auto announce = [&](TRuxTerm term) {
    SetLine(0, unit.GetName() + Term(term));
    Pause(20, 60);
  };
  switch (unit.Action.BasicType) {
  case TRuxgUnitActItem::kAttack:
  case TRuxgUnitActItem::kAttackTwice: NormalAttack(unit); break;
  // Defending only announces here; the halving happens when damage arrives, through DefendedAmount
  // reading this action.
  case TRuxgUnitActItem::kDefend: announce(TRuxTerm::Defends); break;
  case TRuxgUnitActItem::kWatch: announce(TRuxTerm::Watches); break;
  case TRuxgUnitActItem::kGatherStrength:
    announce(TRuxTerm::GathersStrength);
    // The charge is spent by the next AttackHit, which doubles its damage unless the hit is
    // critical.
    unit.Charged = true;
    break;
  case TRuxgUnitActItem::kSelfDestruct: SelfDestruct(unit); break;
  case TRuxgUnitActItem::kFlee: MonsterFlees(unit); break;
  default: break;
  }
}

void TRuxBattleScene::NormalAttack(TRuxgUnitItem& unit) {
  // With no living target there is no line, no SP cost and no animation.
  if (!RetargetIfDown(unit)) return;
  SetLine(0, unit.GetName() + Term(TRuxTerm::Attacks));
  // The weapon's SP cost is paid even when every hit misses.
  unit.LoseSp(HalvedCost(unit, unit.WeaponSpCost()));
  if (unit.IsMonster()) {
    // Monsters play animation 0 on the party; an actor plays its weapon's animations on the
    // animation target.
    m_game.State().Monster().PlayAnimation(0, TRuxgMonster::kTargetParty);
  } else if (const TRuxgPlayerItem* actor = dynamic_cast<const TRuxgPlayerItem*>(&unit)) {
    const int32_t target = AnimationTarget(unit.Action);
    if (actor->AttackAnimation() > 0)
      m_game.State().Monster().PlayAnimation(actor->AttackAnimation(), target);
    if (actor->SecondAttackAnimation() > 0) {
      // The second animation starts only after the first has finished.
      WaitForAnimation();
      m_game.State().Monster().PlayAnimation(actor->SecondAttackAnimation(), target);
    }
  }
  Pause(20, 40);
  // Waits at least one pause, then for any animation still running, before the first hit.
  WaitForAnimation();
  ForEachTarget(m_game.State(), unit.Action,
                [&](TRuxgUnitItem& target) { AttackTarget(unit, target); });
}

void TRuxBattleScene::AttackTarget(TRuxgUnitItem& unit, TRuxgUnitItem& target) {
  if (target.IsAlive()) AttackHit(unit, target);
  // A second hit comes from AttackTwice or the attack-twice command, and only when the target
  // still lives and the action's kind is not none after the first hit.
  if ((unit.AttackTwice() || unit.Action.BasicType == TRuxgUnitActItem::kAttackTwice) &&
      target.IsAlive() && unit.Action.Kind != TRuxgUnitActItem::kNone)
    AttackHit(unit, target);
}

void TRuxBattleScene::AttackHit(TRuxgUnitItem& unit, TRuxgUnitItem& target) {
  MessageLine = 1;
  ClearFromLine();
  Pause(4, 4);
  // Example: HitRate 90 with StateHitRate 100 gives a miss chance of 10.
  TExtended miss = 100 - unit.HitRate() * unit.StateHitRate() / 100;
  miss = EvasiveMiss(unit, target, miss);
  // The roll over 0..9999 compares with hundredths of a percent, so a miss of 15.5 counts as 1550.
  if (RandomInt(10000) < miss * 100) {
    ShowMiss(target);
    return;
  }
  double critical = unit.CriticalChance();
  // No critical against a target that prevents it, or when IsSameKind holds for attacker and
  // target.
  if (target.PreventCritical() || unit.IsSameKind(target)) critical = 0;
  const bool isCritical = RandomInt(10000) < static_cast<TExtended>(critical) * 100;
  if (isCritical) {
    SetLine(1, Term(target.IsActor() ? TRuxTerm::CriticalToActor : TRuxTerm::CriticalToMonster));
    MessageLine = 2;
    Pause(10, 10);
  }
  int32_t damage = unit.AttackDamage(target);
  // Critical triples and charged doubles, never both: 40 becomes 120 or 80.
  if (isCritical) damage *= 3;
  else if (unit.Charged) damage *= 2;
  // The charge is spent on a critical hit as well.
  unit.Charged = false;
  // cureTenths 10: every surviving target rolls DamageCuresStates.
  DealDamage(target, WithVariance(damage), 10, 100);
  // A target brought to 0 HP gets no weapon states.
  if (target.Hp <= 0) return;
  for (int state = 1; state <= StateCount(m_game.DataBase()); ++state) {
    const int32_t chance = unit.AttackStateChance(state);
    // States the target already has are skipped, so a weapon never shows their "already" message.
    if (chance > 0 && !target.HasState(state)) InflictState(target, state, chance);
  }
}

bool TRuxBattleScene::DealDamage(TRuxgUnitItem& target, int32_t damage, int cureTenths,
                                 int success) {
  // The success roll comes first; a failed roll shows nothing and returns false.
  if (RandomInt(100) >= success) return false;
  ClearFromLine();
  // Halvings before the cap: 2500 on a strong defender becomes 625, 3000 on a plain defender
  // becomes 1500 and then 999.
  damage = std::min(kMaxAmount, DefendedAmount(target, damage));
  if (TRuxgMonsterItem* monster = AsMonster(target)) {
    // Damage below 1 shows the undamaged line but still plays the sound and the blink.
    const std::string text = damage < 1 ? target.GetName() + Term(TRuxTerm::MonsterUndamaged)
                                        : DamageText(m_game.DataBase().Vocabulary(), target, damage,
                                                     TRuxTerm::MonsterDamaged);
    Pause(4, 4);
    SetLine(MessageLine, text);
    m_game.State().System().PlaySystemSound(ssEnemyDamaged);
    monster->SetBlink(20);
  } else {
    const std::string text = damage < 1 ? target.GetName() + Term(TRuxTerm::ActorUndamaged)
                                        : DamageText(m_game.DataBase().Vocabulary(), target, damage,
                                                     TRuxTerm::ActorDamaged);
    Pause(4, 4);
    SetLine(MessageLine, text);
    m_game.State().System().PlaySystemSound(ssActorDamaged);
    // Only actors shake the screen, and only when damage is above 0.
    if (damage > 0) m_game.State().Screen().SetShake(3, 5, 8);
  }
  Pause(20, 40);
  // HP changes after the line and pause, so the window shows the blow before the status rows do.
  target.LoseHp(damage, true);
  // The death line or the cure lines go below the damage line; cureTenths is a chance out of 10
  // against RandomInt(10).
  if (target.Hp == 0) ShowDeath(target, MessageLine + 1);
  else if (target.Hp > 0 && RandomInt(10) < cureTenths) DamageCuresStates(target, MessageLine + 1);
  Pause(0, 20);
  return true;
}

void TRuxBattleScene::ShowMiss(TRuxgUnitItem& target) {
  ClearFromLine();
  Pause(4, 4);
  // The same term as a skill whose failure message is kEvasionFailure, so an attack miss reads
  // like an evaded skill.
  SetLine(MessageLine, target.GetName() + Term(TRuxTerm::SkillFailure3));
  m_game.State().System().PlaySystemSound(ssEvasion);
  Pause(20, 60);
}

void TRuxBattleScene::ShowDeath(TRuxgUnitItem& target, int line) {
  // Both sides' death lines come from state 1's record.
  const TRuxStatusItem& incapacitated = m_game.DataBase().Status().Get(kIncapacitated);
  SetLine(line, target.GetName() + (target.IsMonster() ? incapacitated.MonsterMessage
                                                       : incapacitated.ActorMessage));
  // Monsters also get the defeat sound and a fade; an actor only gets its line.
  if (TRuxgMonsterItem* monster = AsMonster(target)) {
    m_game.State().System().PlaySystemSound(ssEnemyDefeated);
    monster->StartFade();
  }
  Pause(36, 40);
}

void TRuxBattleScene::DamageCuresStates(TRuxgUnitItem& target, int line) {
  for (int state = 1; state <= StateCount(m_game.DataBase()); ++state) {
    if (!target.HasState(state)) continue;
    const TRuxStatusItem& record = m_game.DataBase().Status().Get(state);
    // Each state the target has rolls its own DamageRecovery chance.
    if (RandomInt(100) >= record.DamageRecovery) continue;
    target.RemoveState(state);
    // Each cure clears from `line` down and writes there, so of several cures only the last one
    // stays visible.
    for (int i = line; i < TRuxBattleMessageWindow::kLines; ++i) SetLine(i, "");
    Pause(4, 4);
    SetLine(line, target.GetName() + record.RecoverMessage);
    Pause(20, 40);
  }
}

void TRuxBattleScene::SelfDestruct(TRuxgUnitItem& unit) {
  SetLine(0, unit.GetName() + Term(TRuxTerm::SelfDestructs));
  // Hidden first, so SkillOnTarget skips it from now on.
  unit.Shown = false;
  m_game.State().System().PlaySystemSound(ssEnemyDefeated);
  if (TRuxgMonsterItem* monster = AsMonster(unit)) monster->StartBurst();
  Pause(20, 40);
  for (int i = 0; i < m_game.State().PartyInfo().MemberCount; ++i) {
    TRuxgPlayerItem* member = m_game.State().PartyInfo().Member(i);
    if (!member || !member->IsAlive()) continue;
    MessageLine = 1;
    ClearFromLine();
    Pause(4, 4);
    // Example: Attack 80 against Defense 50 gives 80 - 25 = 55 before variance; DealDamage still
    // halves it for a defending member.
    const int32_t damage = std::max(0, unit.Attack() - member->Defense() / 2);
    DealDamage(*member, WithVariance(damage), 10, 100);
  }
}

void TRuxBattleScene::MonsterFlees(TRuxgUnitItem& unit) {
  SetLine(0, unit.GetName() + Term(TRuxTerm::MonsterFlees));
  // Hidden, so SkillOnTarget skips the fled monster from now on.
  unit.Shown = false;
  m_game.State().System().PlaySystemSound(ssEscape);
  if (TRuxgMonsterItem* monster = AsMonster(unit)) monster->StartFade();
  Pause(36, 60);
}

void TRuxBattleScene::Transform(TRuxgUnitItem& unit) {
  ClearFromLine();
  Pause(4, 4);
  SetLine(0, unit.GetName() + Term(TRuxTerm::Transforms));
  // Only a monster changes; an actor that chose this only shows the line.
  if (TRuxgMonsterItem* monster = AsMonster(unit)) monster->Transform(unit.Action.TransformTo);
  Pause(20, 60);
}

void TRuxBattleScene::UseSkill(TRuxgUnitItem& unit) {
  const TRuxSkillItem& skill = m_game.DataBase().Skill().Get(unit.Action.SkillId);
  SetLine(0, unit.GetName() + skill.Message1);
  MessageLine = 1;
  if (!skill.Message2.empty()) {
    Pause(20, 40);
    SetLine(1, skill.Message2);
    MessageLine = 2;
  }
  // UseItem reuses this path with the action's kind still kItem, so an item's skill costs no SP.
  if (unit.Action.Kind != TRuxgUnitActItem::kItem) unit.LoseSp(HalvedCost(unit, skill.SpCost));
  SkillEffects(unit);
}

void TRuxBattleScene::SkillEffects(TRuxgUnitItem& unit) {
  const TRuxSkillItem& skill = m_game.DataBase().Skill().Get(unit.Action.SkillId);
  if (skill.Type == TRuxSkillItem::kNormal) {
    // A revive skill still finds its fallen target.
    const bool revives = skill.Scope > 1 && skill.HasState(kIncapacitated);
    if (!revives && !RetargetIfDown(unit)) return;
    // No animation for an animation number of 0 or less, but the pauses still run.
    if (skill.Animation > 0)
      m_game.State().Monster().PlayAnimation(skill.Animation, AnimationTarget(unit.Action));
    Pause(20, 40);
    WaitForAnimation();
    ForEachTarget(m_game.State(), unit.Action,
                  [&](TRuxgUnitItem& target) { SkillOnTarget(unit, target); });
  } else if (skill.Type == TRuxSkillItem::kSwitch) {
    m_game.State().System().PlaySound(skill.Sound);
    m_game.State().System().SetSwitch(skill.SwitchID, 1);
    Pause(20, 60);
  }
}

void TRuxBattleScene::SkillOnTarget(TRuxgUnitItem& unit, TRuxgUnitItem& target) {
  // Fled or self-destructed battlers are not affected.
  if (!target.Shown) return;
  const TRuxSkillItem& skill = m_game.DataBase().Skill().Get(unit.Action.SkillId);
  const int32_t effect = unit.SkillEffect(skill.ID, target);
  int32_t success = skill.SuccessRate;
  // Scopes 0 and 1 are the enemy side; every higher scope counts as friendly.
  const bool onEnemies = skill.Scope <= 1;
  // Example: SuccessRate 80 with StateHitRate 100 gives hit 80, miss 20; a target with agility 60
  // against 30 raises the miss to 30, so success becomes 70.
  if (skill.FailureMessage == kEvasionFailure && onEnemies) {
    const TExtended hit = static_cast<TExtended>(unit.StateHitRate()) * success / 100;
    const TExtended miss = EvasiveMiss(unit, target, 100 - hit);
    success = RoundPercent(100 - miss);
  }
  const int attributes = m_game.DataBase().Attrib().Count();
  bool happened = false;
  if (!onEnemies) {
    const bool revives = skill.HasState(kIncapacitated);
    // A friendly skill that does not revive skips fallen targets.
    if (!target.IsAlive() && !revives) return;
    ClearFromLine();
    // RestoreHp refuses a target at 0 HP, so a target revived by the cures gets its HP from the
    // top-up at the end.
    const bool wasDown = target.Hp == 0;
    if (skill.AffectHp) happened |= RestoreHp(target, effect, success);
    if (skill.AffectSp) happened |= RaiseParameter(target, kKindSp, success, effect);
    const bool raises[] = {skill.AffectAttack, skill.AffectDefense, skill.AffectSpirit,
                           skill.AffectAgility};
    // Kinds run from kParamAttack on, in the order of this array.
    for (int i = 0; i < 4; ++i)
      if (raises[i])
        happened |= RaiseParameter(target, TRuxgUnitItem::kParamAttack + i, success, effect);
    for (int state = 1; state <= StateCount(m_game.DataBase()); ++state)
      if (skill.HasState(state)) happened |= CureState(target, state, success);
    if (skill.ChangesResistance)
      for (int attribute = 1; attribute <= attributes; ++attribute)
        if (skill.HasAttribute(attribute))
          happened |= RaiseAttributeResistance(target, attribute, success);
    // Example: a revived target with MaxHp 200 and a skill effect of 25 that does not affect HP
    // gains 49 (or effect - 1 when it does).
    if (wasDown && target.Hp > 0)
      target.GainHp(skill.AffectHp ? effect - 1 : target.MaxHp() * effect / 100 - 1);
  } else {
    if (!target.IsAlive()) return;
    ClearFromLine();
    if (skill.AffectHp && skill.Drain) {
      happened |= DrainHp(unit, target, success, effect);
      // A drain that fells the target ends the skill for that target.
      if (!target.IsAlive()) return;
    }
    if (skill.AffectSp && skill.Drain) happened |= DrainSp(unit, target, success, effect);
    if (skill.AffectHp && !skill.Drain) {
      happened |= DealDamage(target, effect, skill.AttackInfluence, success);
      if (!target.IsAlive()) return;
    }
    if (skill.AffectSp && !skill.Drain)
      happened |= LowerParameter(target, kKindSp, success, effect);
    // Parameter, state and resistance effects come only when the HP or SP part did something, or
    // when the skill touches neither; a failed damage roll brings no states.
    if (happened || (!skill.AffectHp && !skill.AffectSp)) {
      const bool lowers[] = {skill.AffectAttack, skill.AffectDefense, skill.AffectSpirit,
                             skill.AffectAgility};
      for (int i = 0; i < 4; ++i)
        if (lowers[i])
          happened |= LowerParameter(target, TRuxgUnitItem::kParamAttack + i, success, effect);
      for (int state = 1; state <= StateCount(m_game.DataBase()); ++state)
        if (skill.HasState(state)) happened |= InflictState(target, state, success);
      // An inflicted state may leave the target fallen, and then its resistances stay.
      if (!target.IsAlive()) return;
      if (skill.ChangesResistance)
        for (int attribute = 1; attribute <= attributes; ++attribute)
          if (skill.HasAttribute(attribute))
            happened |= LowerAttributeResistance(target, attribute, success);
    }
  }
  // Any shown effect means no failure line.
  if (happened) return;
  ClearFromLine();
  Pause(4, 4);
  // The failure term is chosen by the skill's own FailureMessage; only the evasion message adds
  // the evasion sound.
  SetLine(MessageLine, target.GetName() + Term(FailureTerm(skill.FailureMessage)));
  if (skill.FailureMessage == kEvasionFailure) m_game.State().System().PlaySystemSound(ssEvasion);
  Pause(20, 60);
}

void TRuxBattleScene::UseItem(TRuxgUnitItem& unit) {
  const TRuxItemRecord& item = m_game.DataBase().Item().Get(unit.Action.ItemId);
  m_game.State().PartyInfo().CountItemUse(item.ID);
  const bool special = item.Type == TRuxItemRecord::kSpecial;
  // A special item with skill messages uses the skill's lines instead of the item line.
  if (!special || !item.UseSkillMessages) {
    SetLine(0, unit.GetName() + "  " + item.Name + Term(TRuxTerm::ItemUsed));
    MessageLine = 1;
  }
  if (special) {
    unit.Action.SkillId = item.SkillID;
    if (item.UseSkillMessages) UseSkill(unit);
    else SkillEffects(unit);
  } else if (item.Type == TRuxItemRecord::kMedicine) {
    m_game.State().System().PlaySystemSound(ssItemUse);
    Pause(20, 60);
    // Medicine only acts on actor targets; with a monster target only the sound and the pause
    // come.
    if (unit.Action.TargetKind == TRuxgUnitActItem::kOneActor ||
        unit.Action.TargetKind == TRuxgUnitActItem::kAllActors)
      ForEachTarget(m_game.State(), unit.Action,
                    [&](TRuxgUnitItem& target) { MedicineOnTarget(unit, target); });
  } else if (item.Type == TRuxItemRecord::kSwitch) {
    m_game.State().System().PlaySystemSound(ssItemUse);
    m_game.State().System().SetSwitch(item.SwitchID, 1);
    Pause(20, 60);
  }
}

void TRuxBattleScene::MedicineOnTarget(TRuxgUnitItem& unit, TRuxgUnitItem& target) {
  const TRuxItemRecord& item = m_game.DataBase().Item().Get(unit.Action.ItemId);
  // The window is cleared even for a target the checks below then skip.
  ClearFromLine();
  // Items for fallen members do nothing to a living one.
  if (item.IncapacitatedOnly && target.Hp > 0) return;
  if (!item.UsableBy(target.ID)) return;
  const bool wasDown = target.Hp == 0;
  // Example: MaxHp 300, HpPercent 10, HpAmount 20 gives 50.
  const int32_t hp = target.MaxHp() * item.HpPercent / 100 + item.HpAmount;
  if (item.HpPercent > 0 || item.HpAmount > 0) RestoreHp(target, hp, 100);
  if (item.SpPercent > 0 || item.SpAmount > 0)
    RaiseParameter(target, kKindSp, 100, target.MaxSp() * item.SpPercent / 100 + item.SpAmount);
  for (int state = 1; state <= StateCount(m_game.DataBase()); ++state)
    if (item.HasState(state)) CureState(target, state, 100);
  // RestoreHp refused the fallen target, so a member revived by the cures gets hp - 1 here, and
  // never a negative amount.
  if (wasDown && target.Hp > 0) target.GainHp(std::max(0, hp - 1));
}

bool TRuxBattleScene::RestoreHp(TRuxgUnitItem& target, int32_t amount, int success) {
  // Success roll first, cap second; a fallen target or an amount of 0 shows nothing.
  if (RandomInt(100) >= success) return false;
  ClearFromLine();
  amount = std::min(kMaxAmount, amount);
  if (target.Hp == 0 || amount == 0) return false;
  // The line shows what GainHp returns, which may be less than the amount asked.
  const int32_t gained = target.GainHp(amount);
  Pause(4, 4);
  SetLine(MessageLine, ChangeText(m_game.DataBase().Vocabulary(), target, TRuxTerm::HitPoints,
                                  gained, TRuxTerm::Recovered));
  Pause(20, 60);
  return true;
}

bool TRuxBattleScene::LowerParameter(TRuxgUnitItem& target, int kind, int success, int32_t amount) {
  if (RandomInt(100) >= success) return false;
  amount = std::min(kMaxAmount, amount);
  // SP are lost through LoseSp and buffs through ChangeBuff with a negative change; the returned
  // amount is what the line shows, and 0 means nothing happened and no line.
  const int32_t lowered =
      kind == kKindSp ? target.LoseSp(amount) : target.ChangeBuff(kind, -amount);
  if (lowered == 0) return false;
  ClearFromLine();
  Pause(4, 4);
  SetLine(MessageLine, ChangeText(m_game.DataBase().Vocabulary(), target,
                                  kind == kKindSp ? TRuxTerm::SkillPoints : ParameterTerm(kind),
                                  lowered, TRuxTerm::ParameterLowered));
  Pause(20, 60);
  return true;
}

bool TRuxBattleScene::RaiseParameter(TRuxgUnitItem& target, int kind, int success, int32_t amount) {
  if (RandomInt(100) >= success) return false;
  amount = std::min(kMaxAmount, amount);
  // A recovery of SP is shown even when the SP were full.
  const int32_t raised = kind == kKindSp ? target.GainSp(amount) : target.ChangeBuff(kind, amount);
  if (raised == 0 && kind != kKindSp) return false;
  ClearFromLine();
  Pause(4, 4);
  if (kind == kKindSp)
    SetLine(MessageLine, ChangeText(m_game.DataBase().Vocabulary(), target, TRuxTerm::SkillPoints,
                                    raised, TRuxTerm::Recovered));
  else
    SetLine(MessageLine, ChangeText(m_game.DataBase().Vocabulary(), target, ParameterTerm(kind),
                                    raised, TRuxTerm::ParameterRaised));
  Pause(20, 60);
  return true;
}

bool TRuxBattleScene::DrainHp(TRuxgUnitItem& unit, TRuxgUnitItem& target, int success,
                              int32_t amount) {
  if (RandomInt(100) >= success) return false;
  // Defending halves drains like damage, then the target's HP limits it: 50 against 30 HP drains
  // 30.
  amount = std::min(kMaxAmount, DefendedAmount(target, amount));
  const int32_t drained = std::min(target.Hp, amount);
  if (drained == 0) return false;
  ClearFromLine();
  Pause(4, 4);
  // The line comes before the HP move, and the death line after it.
  SetLine(MessageLine,
          DrainText(m_game.DataBase().Vocabulary(), target, TRuxTerm::HitPoints, drained));
  Pause(20, 40);
  target.LoseHp(drained, true);
  unit.GainHp(drained);
  if (target.Hp == 0) ShowDeath(target, MessageLine + 1);
  Pause(0, 20);
  return true;
}

bool TRuxBattleScene::DrainSp(TRuxgUnitItem& unit, TRuxgUnitItem& target, int success,
                              int32_t amount) {
  if (RandomInt(100) >= success) return false;
  amount = std::min(kMaxAmount, amount);
  // Defending does not halve SP drains; SP move before the line, unlike DrainHp.
  const int32_t drained = std::min(target.Sp, amount);
  if (drained == 0) return false;
  target.LoseSp(drained);
  unit.GainSp(drained);
  ClearFromLine();
  Pause(4, 4);
  SetLine(MessageLine,
          DrainText(m_game.DataBase().Vocabulary(), target, TRuxTerm::SkillPoints, drained));
  Pause(20, 60);
  return true;
}

bool TRuxBattleScene::InflictState(TRuxgUnitItem& target, int state, int success) {
  const TRuxStatusItem& record = m_game.DataBase().Status().Get(state);
  // A state the target already has counts as a success, with its optional "already" line.
  if (target.HasState(state)) {
    if (!record.AlreadyMessage.empty()) {
      ClearFromLine();
      Pause(4, 4);
      SetLine(MessageLine, target.GetName() + record.AlreadyMessage);
      Pause(20, 60);
    }
    return true;
  }
  // Example: success 80 and a rank chance of 50 give 40; a resist chance of 25 leaves 40 * 75 /
  // 100 = 30 for the roll.
  const int32_t chance = success * record.InflictChanceFor(target.StateRank(state)) / 100;
  const int32_t resisted = target.StateResistChance(state);
  if (RandomInt(100) >= chance * (100 - resisted) / 100) return true;
  target.AddState(state);
  // AddState may refuse the state; that still returns true, with no line.
  if (!target.HasState(state)) return true;
  ClearFromLine();
  // A state that leaves the target at 0 HP shows the death line on MessageLine itself instead of
  // the state's message.
  if (target.Hp == 0) ShowDeath(target, MessageLine);
  Pause(4, 4);
  if (target.Hp > 0)
    SetLine(MessageLine,
            target.GetName() + (target.IsMonster() ? record.MonsterMessage : record.ActorMessage));
  Pause(20, 60);
  return true;
}

bool TRuxBattleScene::CureState(TRuxgUnitItem& target, int state, int success) {
  // Both the roll and the target's having the state are needed; otherwise no line and false.
  if (RandomInt(100) >= success || !target.HasState(state)) return false;
  target.RemoveState(state);
  ClearFromLine();
  Pause(4, 4);
  SetLine(MessageLine, target.GetName() + m_game.DataBase().Status().Get(state).RecoverMessage);
  Pause(20, 60);
  return true;
}

bool TRuxBattleScene::LowerAttributeResistance(TRuxgUnitItem& target, int attribute, int success) {
  // LowerResistance's false, when nothing changed, shows no line.
  if (RandomInt(100) >= success || !target.LowerResistance(attribute)) return false;
  ShowResistance(target, attribute, TRuxTerm::ResistanceLowered);
  return true;
}

bool TRuxBattleScene::RaiseAttributeResistance(TRuxgUnitItem& target, int attribute, int success) {
  // RaiseResistance's false, when nothing changed, shows no line.
  if (RandomInt(100) >= success || !target.RaiseResistance(attribute)) return false;
  ShowResistance(target, attribute, TRuxTerm::ResistanceRaised);
  return true;
}

void TRuxBattleScene::ShowResistance(TRuxgUnitItem& target, int attribute, TRuxTerm term) {
  ClearFromLine();
  Pause(4, 4);
  // Name, two hyphens, the attribute's name, then the lowered or raised term.
  SetLine(MessageLine,
          target.GetName() + "--" + m_game.DataBase().Attrib().Get(attribute).Name + Term(term));
  Pause(20, 60);
}

void TRuxBattleScene::ClearFromLine() {
  // MessageLine 0 clears all four lines; 4 or more clears none.
  for (int line = MessageLine; line < TRuxBattleMessageWindow::kLines; ++line) SetLine(line, "");
}

// Each Pause(1, 1) runs one frame of BattleFrame, which moves the troop's animation on until it
// ends.
void TRuxBattleScene::WaitForAnimation() {
  while (m_game.State().Monster().AnimationPlaying) Pause(1, 1);
}
