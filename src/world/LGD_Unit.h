// Battlers at run time: what actors and monsters share (HP, SP, buffs, states,
// resistance shifts, the action of the turn) and the rules that combine them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/LD_Status.h"

// The action a battler takes this turn.
class TRuxgUnitActItem {
public:
  // Values of Kind.
  enum : uint8_t {
    kBasic = 0,
    kSkill = 1,
    kTransform = 2,
    kItem = 3,
    kNone = 4,
    kAutomatic = 5,
  };
  // Values of BasicType (the numbering of monster actions; actors use attack and defend).
  enum : uint8_t {
    kAttack = 0,
    kAttackTwice = 1,
    kDefend = 2,
    kWatch = 3,
    kGatherStrength = 4,
    kSelfDestruct = 5,
    kFlee = 6,
    kDoNothing = 7,
  };
  // Values of TargetKind. The sides are absolute: an actor hitting a monster uses 3.
  enum : uint8_t {
    kNoTarget = 0,
    kOneActor = 1,
    kAllActors = 2,
    kOneMonster = 3,
    kAllMonsters = 4
  };

  TRuxgUnitActItem() { Clear(); }
  // No action (kNone), every other field 0.
  void Clear();

  uint8_t Kind;
  uint8_t BasicType;
  int32_t SkillId;
  int32_t TransformTo;
  int32_t ItemId;
  int32_t SkillListTop;  // Row the battle skill window reopens at for this actor.
  int32_t SwitchOn;      // 0: none.
  int32_t SwitchOff;     // 0: none.
  uint8_t TargetKind;
  int32_t TargetIndex;  // Party or troop position from 0.
};

// Base of the actors and the monsters of a battle. Its ID is the actor ID, or
// the troop position + 1 for a monster. Every parameter, rank and flag is
// recomputed from the database, the state list and (for actors) the equipment
// at each query; nothing is cached. Reads the database, and the game system
// state for the current scene.
class TRuxgUnitItem : public TCatalogItem {
public:
  // Parameter numbers of ChangeBuff.
  enum { kParamAttack = 2, kParamDefense = 3, kParamSpirit = 4, kParamAgility = 5 };

  explicit TRuxgUnitItem(int32_t id);

  // Persists nothing itself: the actors declare what they save.
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  // Shown, no action, HP, SP and buffs 0, no shifts or states, not charged.
  void Clear() override;

  virtual std::string GetName() const = 0;
  virtual int32_t MaxHp() const = 0;
  virtual int32_t MaxSp() const = 0;
  virtual int32_t BaseAttack() const = 0;
  virtual int32_t BaseDefense() const = 0;
  virtual int32_t BaseSpirit() const = 0;
  virtual int32_t BaseAgility() const = 0;
  virtual int AttributeRank(int attribute) const = 0;
  virtual int StateRank(int state) const = 0;
  virtual bool AttackHasAttribute(int attribute) const;
  virtual int32_t AttackStateChance(int state) const;
  virtual int32_t StateResistChance(int state) const;
  // Percent chance of a critical hit.
  virtual double CriticalChance() const = 0;
  virtual int32_t HitRate() const = 0;
  virtual bool StrongDefense() const;
  virtual bool FirstStrike() const;
  virtual bool AttackTwice() const;
  virtual bool AttackAll() const;
  virtual bool IgnoreEvasion() const;
  virtual bool PreventCritical() const;
  virtual bool RaiseEvasion() const;
  virtual bool HalfSpCost() const;
  virtual bool NoTerrainDamage() const;
  virtual int32_t WeaponSpCost() const;
  virtual bool IsSameKind(const TRuxgUnitItem& other) const = 0;
  virtual bool IsActor() const = 0;
  virtual bool IsMonster() const = 0;
  virtual bool CanUseItem(int itemId) const;
  // Cost, sealing states, (for actors) the weapon's physical attributes, and
  // what the current scene allows.
  virtual bool CanUseSkill(int skillId) const;
  // Fills Action for a battler that acts on its own.
  virtual void ChooseAction() = 0;

  // Effective parameters: base + buff within 1..9999, halved once when any
  // held state halves that parameter.
  int32_t Attack() const;
  int32_t Defense() const;
  int32_t Spirit() const;
  int32_t Agility() const;

  // A unit at 0 HP is not healed.
  int32_t GainHp(int32_t n);
  // At 0 HP the unit is incapacitated (state 1) when canKill, else left at 1.
  int32_t LoseHp(int32_t n, bool canKill);
  int32_t GainSp(int32_t n);
  int32_t LoseSp(int32_t n);
  // The buff stays within -(base div 2)..base. Gives the amount moved in the
  // direction asked (a lowering as a positive amount); 0 for another parameter.
  int32_t ChangeBuff(int parameter, int32_t n);

  // Turns the state has lasted; 0 when not held or outside the list.
  uint16_t StateCounter(int state) const;
  // Ignored outside the list (which first grows to the database's states).
  void SetStateCounter(int state, int n);
  // Restarts the state's count, then drops every held state that a state at
  // least 10 priority points higher outranks (possibly the new one).
  void AddState(int state);
  void RemoveState(int state);
  bool HasState(int state) const { return StateCounter(state) > 0; }

  // -1, 0 or +1; 0 outside the list.
  int AttributeShift(int attribute) const;
  int CurrentAttributeRank(int attribute) const;
  // One step at most from the base rank per battle, never out of A..E.
  bool LowerResistance(int attribute);
  bool RaiseResistance(int attribute);
  // The damage rate of an attribute against this unit at its current rank.
  int32_t AttributeRate(int attribute) const;

  // The held state of highest priority (a tie goes to the higher ID); 0 for none.
  int WorstState() const;
  std::string ConditionName() const;
  int ConditionColor() const;
  int HpColor() const;
  int SpColor() const;
  // The lowest hit rate among the held states, at most 100.
  int32_t StateHitRate() const;

  // Every state dropped without side effects, HP and SP full.
  void RecoverAll();
  // After a battle: no action, buffs or shifts; states that end with the
  // battle (or recover by themselves) removed.
  void EndBattle();
  void RollSpeed();

  bool IsAlive() const { return Shown && Hp > 0; }
  bool CanAct() const;
  bool IsBerserk() const;
  bool IsConfused() const;
  bool CanCommand() const { return CanAct() && !IsBerserk() && !IsConfused(); }
  bool IsPermanentlyDown() const;

  // Base damage of a normal attack on target, before critical, charge,
  // defence and variance.
  int32_t AttackDamage(const TRuxgUnitItem& target) const;
  // Effect value of the skill used by this unit on target, variance included.
  int32_t SkillEffect(int skillId, const TRuxgUnitItem& target) const;
  // Whether the skill would do anything to this unit as its target.
  bool SkillUseful(int skillId) const;

  bool Shown;
  TRuxgUnitActItem Action;
  int32_t Hp;
  int32_t Sp;
  int32_t AttackBuff, DefenseBuff, SpiritBuff, AgilityBuff;
  int32_t AttributeShiftCount;
  std::vector<uint16_t> AttributeShifts;  // Shift + 1 per attribute.
  int32_t StateCount;
  std::vector<uint16_t> States;  // Turns held per state; 0 not held.
  int32_t Speed;
  bool Charged;  // The next normal attack does double damage.

protected:
  // The state list's count follows the list (a save read both separately).
  void MatchStateCount();
  // Calls f(stateId) for every held state in ascending ID order.
  template <class TVisit>
  void ForEachHeldState(TVisit visit) const {
    for (size_t i = 0; i < States.size(); ++i)
      if (States[i] > 0) visit(int(i + 1));
  }

private:
  void ClearUnit();
  void GrowStates();
  void GrowAttributeShifts();
  void EmptyAttributeShifts();
  // Some held state has this restriction (state chunk 5).
  bool HasRestriction(uint8_t restriction) const;
  // base + buff within 1..9999, halved when a held state says so.
  int32_t Effective(int32_t base, int32_t buff, bool TRuxStatusItem::*halves) const;
  // The highest rate among the attributes of one type that `has` picks; -1 for none.
  template <class THas>
  int32_t BestRate(uint8_t type, const TRuxgUnitItem& target, THas has) const;
};
