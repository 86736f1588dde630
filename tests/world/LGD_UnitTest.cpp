/*
 * Checks the unit rules of TRuxgPlayerItem against a database built by TBattleRig. The tests cover
 * HP and SP limits, incapacitation, buffs, state priority and restrictions, resistance shifts,
 * attack and skill damage, skill cost and sealing, usability by scene, and speed rolls. The Unit
 * fixture hands out references into the rig's database, so a test edits a state, skill or item
 * record and the hero sees it on the next call. Looping tests call rig.Reset() at the top of each
 * case so that one case's edits do not leak into the next.
 */
#include "world/LGD_Unit.h"

#include <gtest/gtest.h>

#include "battle/BattleRig.h"
#include "data/Messages.h"

namespace {

using battletest::TBattleRig;

class Unit : public testing::Test {
protected:
  TRuxStatusItem& State(int id) { return rig.db.Status().Get(id); }
  TRuxSkillItem& Skill(int id) { return rig.db.Skill().Get(id); }
  TRuxItemRecord& Item(int id) { return rig.db.Item().Get(id); }
  // The hero is actor 1; the damage tests use actor 2 as the target.
  TRuxgPlayerItem& Hero() { return rig.Actor(1); }

  TBattleRig rig;
};

}  // namespace

TEST_F(Unit, HpChangesAndIncapacitation) {
  TRuxgPlayerItem& hero = Hero();  // Level 1: max HP 40, max SP 40.
  ASSERT_EQ(hero.Hp, 40);
  // With false the hero survives: of 100 asked, 39 are taken, leaving 1 HP and no state 1. Each
  // call returns the amount actually changed, so GainHp(100) from 1 HP returns 39 at the cap of
  // 40.
  EXPECT_EQ(hero.LoseHp(100, false), 39);  // Walking damage leaves 1 HP.
  EXPECT_EQ(hero.Hp, 1);
  EXPECT_FALSE(hero.HasState(1));
  EXPECT_EQ(hero.GainHp(100), 39);
  // A lethal loss to 0 adds state 1. While it holds, gains and further losses return 0.
  EXPECT_EQ(hero.LoseHp(40, true), 40);
  EXPECT_EQ(hero.Hp, 0);
  EXPECT_TRUE(hero.HasState(1));
  EXPECT_FALSE(hero.IsAlive());
  EXPECT_EQ(hero.GainHp(10), 0);  // No healing at 0 HP.
  EXPECT_EQ(hero.LoseHp(10, true), 0);
  // HpColor reads 5 when down and 4 at 1 HP of 40.
  EXPECT_EQ(hero.HpColor(), 5);
  // HP and state 1 stay in step. Removing the state revives with 1 HP, and adding it sets HP to 0.
  hero.RemoveState(1);
  EXPECT_EQ(hero.Hp, 1);  // Revived with at least 1 HP.
  EXPECT_EQ(hero.HpColor(), 4);
  hero.AddState(1);
  EXPECT_EQ(hero.Hp, 0);
  hero.RecoverAll();
  EXPECT_EQ(hero.Hp, 40);
  EXPECT_FALSE(hero.HasState(1));

  // SP clamps at both ends. The second loss of 30 finds only 10 and returns 10; the gain of 100
  // from 0 returns 40.
  EXPECT_EQ(hero.LoseSp(30), 30);
  EXPECT_EQ(hero.SpColor(), 4);  // 10 of 40: a quarter.
  EXPECT_EQ(hero.LoseSp(30), 10);
  EXPECT_EQ(hero.GainSp(100), 40);
  hero.Hp = 0;
  EXPECT_EQ(hero.LoseSp(5), 5);  // SP changes regardless of HP.
}

TEST_F(Unit, BuffsStayBetweenHalfAndDoubleTheBase) {
  TRuxgPlayerItem& hero = Hero();
  // The bonus of 84 plus the level-1 attack of 15 gives a base of 99.
  hero.AttackBonus = 99 - 15;  // Base attack 99.
  ASSERT_EQ(hero.BaseAttack(), 99);
  // The buff is held between minus half the base and plus the whole base. Half of 99 is 49 in
  // integer division, so the buff stops at -49 and attack at 50. Rising from there to +99 is a
  // change of 148, giving attack 198. The return is the size of the change.
  EXPECT_EQ(hero.ChangeBuff(2, -1000), 49);  // A lowering, reported as the amount.
  EXPECT_EQ(hero.AttackBuff, -49);
  EXPECT_EQ(hero.Attack(), 50);
  EXPECT_EQ(hero.ChangeBuff(2, 1000), 148);
  EXPECT_EQ(hero.AttackBuff, 99);
  EXPECT_EQ(hero.Attack(), 198);
  EXPECT_EQ(hero.ChangeBuff(5, 3), 3);
  EXPECT_EQ(hero.AgilityBuff, 3);
  // Parameter 2 is attack and 5 agility; 1 and the out-of-range 6 return 0.
  EXPECT_EQ(hero.ChangeBuff(1, 3), 0);  // SP has no buff.
  EXPECT_EQ(hero.ChangeBuff(6, 3), 0);

  // A halving state halves once, however many halve.
  State(2).HalveAttack = true;
  State(3).HalveAttack = true;
  hero.AddState(2);
  EXPECT_EQ(hero.Attack(), 99);
  hero.AddState(3);
  // A second halving state still gives 198 / 2 = 99. Defense has no halving and stays at its base
  // of 15.
  EXPECT_EQ(hero.Attack(), 99);
  EXPECT_EQ(hero.Defense(), 15);
}

TEST_F(Unit, AddingAStateRemovesThoseItOutranksByTen) {
  struct Case {
    int32_t held;
    int32_t added;
    bool heldStays;
    bool addedStays;
  };
  // A new state removes each held state it outranks by 10 or more. It is refused when a held state
  // outranks it by that much. So 60 removes 50 but not 51, 50 is refused beside 60, and equal
  // priorities coexist. A -20 state is refused even though the held state has only 0.
  const Case cases[] = {
      {51, 60, true, true},  {50, 60, false, true},  // A difference of exactly 10 is enough.
      {60, 50, true, false}, {60, 60, true, true},
      {0, -20, true, false},  // The top starts at 0: a state of -10 or less never stays.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.held) + " then " + std::to_string(c.added));
    // Each case edits the priorities of states 2 and 3, so the database and hero are restored
    // first.
    rig.Reset();
    State(2).Priority = c.held;
    State(3).Priority = c.added;
    TRuxgPlayerItem& hero = Hero();
    hero.AddState(2);
    hero.AddState(3);
    EXPECT_EQ(hero.HasState(2), c.heldStays);
    EXPECT_EQ(hero.HasState(3), c.addedStays);
  }
  // Incapacitation (priority 100) turns away a state of priority 10.
  rig.Reset();
  State(2).Priority = 10;
  Hero().AddState(1);
  Hero().AddState(2);
  EXPECT_FALSE(Hero().HasState(2));
  EXPECT_TRUE(Hero().HasState(1));
}

TEST_F(Unit, ShownStateIsTheHighestPriorityAndTheHigherIdOnATie) {
  TRuxgPlayerItem& hero = Hero();
  rig.db.Vocabulary().SetTerm(126, "Normal");
  // With no shown state, the name comes from vocabulary term 126 and the color is 0.
  EXPECT_EQ(hero.WorstState(), 0);
  EXPECT_EQ(hero.ConditionName(), "Normal");
  EXPECT_EQ(hero.ConditionColor(), 0);
  State(2).Priority = 40;
  State(3).Priority = 40;
  State(3).Color = 7;
  State(4).Priority = -5;
  hero.AddState(4);
  EXPECT_EQ(hero.WorstState(), 0);  // Negative priorities are never shown.
  hero.AddState(2);
  hero.AddState(3);
  // States 2 and 3 tie at 40, so the higher id, 3, is shown with its name and color.
  EXPECT_EQ(hero.WorstState(), 3);
  EXPECT_EQ(hero.ConditionName(), "State3");
  EXPECT_EQ(hero.ConditionColor(), 7);
  State(2).HitRate = 70;
  State(3).HitRate = 120;
  // The hit rate reads 70, the lower of the two rates set, taken from the database at call time.
  EXPECT_EQ(hero.StateHitRate(), 70);
  EXPECT_EQ(hero.StateCounter(9), 0);
  hero.SetStateCounter(9, 5);  // Past the database's states: ignored.
  // The write to counter 9 does not grow States past the database's 4 entries.
  EXPECT_EQ(hero.States.size(), 4u);
}

TEST_F(Unit, RestrictionsAndBattleEnd) {
  TRuxgPlayerItem& hero = Hero();
  State(2).Restriction = 2;  // Berserk; ends with the battle.
  State(3).Restriction = 1;  // Cannot act; lasts, recovers by itself.
  State(3).Duration = 1;
  State(3).RecoveryChance = 20;
  State(4).Duration = 1;  // Lasts and never recovers by itself.
  hero.AddState(2);
  // Restriction 2 lets the hero act but not take commands. Adding restriction 1 stops acting, yet
  // none of states 2 to 4 counts as permanently down.
  EXPECT_TRUE(hero.IsBerserk());
  EXPECT_FALSE(hero.CanCommand());
  EXPECT_TRUE(hero.CanAct());
  hero.AddState(3);
  hero.AddState(4);
  EXPECT_FALSE(hero.CanAct());
  EXPECT_FALSE(hero.IsPermanentlyDown());
  hero.AttackBuff = 5;
  hero.Charged = true;
  hero.Action.Kind = TRuxgUnitActItem::kSkill;
  // EndBattle drops states 2 and 3 but keeps state 4, which lasts and has no recovery chance set.
  // It also zeroes buffs, clears Charged and empties the action.
  hero.EndBattle();
  EXPECT_FALSE(hero.HasState(2));
  EXPECT_FALSE(hero.HasState(3));
  EXPECT_TRUE(hero.HasState(4));
  EXPECT_EQ(hero.AttackBuff, 0);
  EXPECT_FALSE(hero.Charged);
  EXPECT_EQ(hero.Action.Kind, TRuxgUnitActItem::kNone);
  hero.AddState(1);
  // Only state 1 makes IsPermanentlyDown true.
  EXPECT_TRUE(hero.IsPermanentlyDown());
  hero.EndBattle();
  EXPECT_TRUE(hero.HasState(1));  // Incapacitation outlasts the battle.
}

TEST_F(Unit, InBattleAStateThatStopsTheUnitCancelsItsAction) {
  TRuxgPlayerItem& hero = Hero();
  State(2).Restriction = 1;
  hero.Action.Kind = TRuxgUnitActItem::kBasic;
  hero.Charged = true;
  // Outside battle, a state that stops the unit leaves the action and Charged untouched. In
  // kSceneBattle the same state clears both.
  hero.AddState(2);  // On the field nothing happens to the action.
  EXPECT_EQ(hero.Action.Kind, TRuxgUnitActItem::kBasic);
  hero.RemoveState(2);
  rig.SetScene(TRuxgSystem::kSceneBattle);
  hero.AddState(2);
  EXPECT_EQ(hero.Action.Kind, TRuxgUnitActItem::kNone);
  EXPECT_FALSE(hero.Charged);

  // Leaving confusion makes the unit choose again.
  State(3).Restriction = 3;
  hero.RemoveState(2);
  hero.AddState(3);
  // The action is set after the state is added, so only the removal can clear it.
  hero.Action.Kind = TRuxgUnitActItem::kBasic;
  hero.RemoveState(3);
  EXPECT_EQ(hero.Action.Kind, TRuxgUnitActItem::kNone);

  // A skill the new state seals is dropped; incapacitation clears buffs and shifts.
  Skill(1).AttackInfluence = 5;
  // The skill's attack influence of 5 meets the threshold of 5, so the state seals it. The sealing
  // test shows influence 3 against a threshold of 4 stays usable.
  State(4).SealAttackSkills = true;
  State(4).AttackSealThreshold = 5;
  hero.Action.Kind = TRuxgUnitActItem::kSkill;
  hero.Action.SkillId = 1;
  hero.AddState(4);
  EXPECT_EQ(hero.Action.Kind, TRuxgUnitActItem::kNone);
  hero.AttackBuff = 3;
  // A resistance shift is made first so the lethal loss can be seen clearing it along with the
  // buff.
  ASSERT_TRUE(hero.LowerResistance(1));
  hero.LoseHp(hero.Hp, true);
  EXPECT_EQ(hero.AttackBuff, 0);
  EXPECT_EQ(hero.AttributeShift(1), 0);
}

TEST_F(Unit, ResistanceMovesOneStepFromItsBase) {
  TRuxgPlayerItem& hero = Hero();
  // Ranks run from 0 for A to 4 for E, and a resistance moves at most one step from its base. Fire
  // at A cannot be lowered, rises once to B, then stops.
  rig.db.Player().Get(1).AttributeRanks.Set(2, 0);  // Fire at rank A.
  EXPECT_FALSE(hero.LowerResistance(2));
  EXPECT_TRUE(hero.RaiseResistance(2));
  EXPECT_EQ(hero.CurrentAttributeRank(2), 1);
  EXPECT_FALSE(hero.RaiseResistance(2));

  // Attribute 1 starts at C. It goes down to B, where the rate is 200, and no further. It goes up
  // twice to D, one step past its base, then no further.
  EXPECT_EQ(hero.CurrentAttributeRank(1), 2);  // Rank C.
  EXPECT_TRUE(hero.LowerResistance(1));
  EXPECT_EQ(hero.CurrentAttributeRank(1), 1);
  EXPECT_EQ(hero.AttributeRate(1), 200);
  EXPECT_FALSE(hero.LowerResistance(1));
  EXPECT_TRUE(hero.RaiseResistance(1));
  EXPECT_TRUE(hero.RaiseResistance(1));
  EXPECT_EQ(hero.CurrentAttributeRank(1), 3);
  EXPECT_FALSE(hero.RaiseResistance(1));
  EXPECT_FALSE(hero.LowerResistance(3));  // No such attribute.
  EXPECT_EQ(hero.AttributeShift(3), 0);

  // EndBattle clears the shift, so the new base of E applies and cannot rise.
  rig.db.Player().Get(1).AttributeRanks.Set(1, 4);  // Rank E cannot rise.
  hero.EndBattle();
  EXPECT_FALSE(hero.RaiseResistance(1));
}

TEST_F(Unit, AttackDamageOnKnownValues) {
  // Hero attack 15 + weapon bonus; the target (actor 2) defense 15 at level 1.
  struct Case {
    const char* what;
    int32_t weaponAttack;
    int swordRank;  // Target's rank against the weapon's physical attribute; -1: no attribute.
    int fireRank;   // Against its magical attribute; -1: none.
    int32_t damage;
  };
  // Damage is attack / 2 - defense / 4, floored at 0, then scaled by the target's rank rates in
  // percent: A 300, B 200, D 50, E 0. Weapon 85 gives attack 100, so 50 - 3 = 47. Sword at B and
  // fire at D multiply: 47 * 200 * 50 / 10000 = 47. Weapon -14 gives attack 1, and 0 - 3 is
  // floored.
  const Case cases[] = {
      {"plain", 0, -1, -1, 7 - 3},  // 15 div 2 - 15 div 4.
      {"strong", 85, -1, -1, 50 - 3},
      {"too weak", -14, -1, -1, 0},  // Never below 0.
      {"rank A sword", 85, 0, -1, 47 * 3},
      {"rank D sword", 85, 3, -1, 47 / 2},
      {"sword and fire", 85, 1, 3, 47 * 2 * 50 / 100},
      {"rank E", 85, 4, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.Reset();
    TRuxItemRecord& weapon = Item(1);
    weapon.Type = TRuxItemRecord::kWeapon;
    weapon.AttackBonus = c.weaponAttack;
    weapon.Attributes.Clear();
    if (c.swordRank >= 0) weapon.Attributes.Set(1, 1);
    if (c.fireRank >= 0) weapon.Attributes.Set(2, 1);
    // A weapon with no attribute still writes rank A for the target. The plain case of 4, not 12,
    // shows that rank is not applied.
    rig.db.Player().Get(2).AttributeRanks.Set(1, uint8_t(std::max(c.swordRank, 0)));
    rig.db.Player().Get(2).AttributeRanks.Set(2, uint8_t(std::max(c.fireRank, 0)));
    // Weapons go in slot 0 here and in the other tests; armor goes in slot 2.
    Hero().SetEquipmentRaw(0, 1);
    EXPECT_EQ(Hero().AttackDamage(rig.Actor(2)), c.damage);
  }
}

TEST_F(Unit, SkillEffectOnKnownValues) {
  // User and target: attack 15, defense 15, spirit 20 at level 1.
  struct Case {
    const char* what;
    uint8_t scope;
    int32_t base, attackInfluence, spiritInfluence;
    bool ignoreDefense;
    int fireRank;  // The skill's fire against the target at this rank; -1: no attribute.
    int32_t effect;
  };
  // Read from the cases: effect = base + attack * attackInfluence / 20 + spirit * spiritInfluence
  // / 40. For scope 0, defense * attackInfluence / 40 + spirit * spiritInfluence / 80 is then
  // taken off, so the attack case is 30 + 7 + 2 - (3 + 1) = 35. The result is floored at 0. Fire
  // at B doubles it and at E zeroes it.
  const Case cases[] = {
      {"heal", 3, 50, 0, 3, false, -1, 50 + 20 * 3 / 40},
      {"attack skill", 0, 30, 10, 5, false, -1,
       30 + 15 * 10 / 20 + 20 * 5 / 40 - (15 * 10 / 40 + 20 * 5 / 80)},
      {"ignores defense", 1, 30, 10, 5, true, -1, 30 + 7 + 2},
      {"never negative", 0, -10, 0, 0, false, -1, 0},
      {"weak to fire", 0, 100, 0, 0, false, 1, 200},
      {"immune to fire", 0, 100, 0, 0, false, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.Reset();
    TRuxSkillItem& skill = Skill(4);
    skill.Scope = c.scope;
    skill.BaseEffect = c.base;
    skill.AttackInfluence = c.attackInfluence;
    skill.SpiritInfluence = c.spiritInfluence;
    skill.IgnoreDefense = c.ignoreDefense;
    // Variance 0 makes each case a fixed number.
    skill.Variance = 0;
    skill.Attributes.Clear();
    if (c.fireRank >= 0) {
      skill.Attributes.Set(2, 1);
      rig.db.Player().Get(2).AttributeRanks.Set(2, uint8_t(c.fireRank));
    }
    EXPECT_EQ(Hero().SkillEffect(4, rig.Actor(2)), c.effect);
  }
}

TEST_F(Unit, SkillVarianceSpreadsAroundTheValue) {
  TRuxSkillItem& skill = Skill(4);
  skill.Scope = 3;
  skill.BaseEffect = 100;
  skill.AttackInfluence = skill.SpiritInfluence = 0;
  // With base 100 and variance 4, results run from 80 to 120. 2000 rolls make reaching both ends
  // all but certain.
  skill.Variance = 4;
  int low = 1000, high = 0;
  for (int roll = 0; roll < 2000; ++roll) {
    const int32_t effect = Hero().SkillEffect(4, Hero());
    low = std::min(low, effect);
    high = std::max(high, effect);
  }
  EXPECT_EQ(low, 80);  // h = 40: 100 - 20 + 0..40.
  EXPECT_EQ(high, 120);
  // At base 0 the roll still yields 0 or 1, never a negative, and 1 must appear.
  skill.BaseEffect = 0;
  bool sawOne = false;
  for (int roll = 0; roll < 200; ++roll) {
    const int32_t effect = Hero().SkillEffect(4, Hero());
    ASSERT_TRUE(effect == 0 || effect == 1);
    sawOne = sawOne || effect == 1;
  }
  EXPECT_TRUE(sawOne);
}

TEST_F(Unit, SkillCostAndSealing) {
  TRuxgPlayerItem& hero = Hero();
  rig.SetScene(TRuxgSystem::kSceneBattle);
  // A cost of 5 is above 4 SP. Half-cost armor in slot 2 makes the cost (5 + 1) / 2 = 3, which 3
  // SP meets and 2 does not. Skill id 0 is not usable.
  Skill(1).SpCost = 5;
  hero.Sp = 4;
  EXPECT_FALSE(hero.CanUseSkill(1));
  Item(5).Type = TRuxItemRecord::kArmor;
  Item(5).HalfSpCost = true;
  hero.SetEquipmentRaw(2, 5);
  hero.Sp = 3;
  EXPECT_TRUE(hero.CanUseSkill(1));  // (5 + 1) div 2.
  hero.Sp = 2;
  EXPECT_FALSE(hero.CanUseSkill(1));
  hero.Sp = 40;
  EXPECT_FALSE(hero.CanUseSkill(0));

  // Spirit influence 3 against a threshold of 4 stays usable, while a threshold of 3 seals it, so
  // reaching the threshold seals. The threshold edited after AddState still takes effect.
  Skill(1).SpiritInfluence = 3;
  State(2).SealSpiritSkills = true;
  State(2).SpiritSealThreshold = 4;
  hero.AddState(2);
  EXPECT_TRUE(hero.CanUseSkill(1));
  State(2).SpiritSealThreshold = 3;
  EXPECT_FALSE(hero.CanUseSkill(1));
  hero.RemoveState(2);

  // A physical skill needs a weapon of its attribute; a resistance changer does not.
  Skill(1).Attributes.Set(1, 1);
  EXPECT_FALSE(hero.CanUseSkill(1));
  Skill(1).ChangesResistance = true;
  EXPECT_TRUE(hero.CanUseSkill(1));
  Skill(1).ChangesResistance = false;
  // A weapon carrying attribute 1 in slot 0 lets the physical skill be used.
  Item(1).Type = TRuxItemRecord::kWeapon;
  Item(1).Attributes.Set(1, 1);
  hero.SetEquipmentRaw(0, 1);
  EXPECT_TRUE(hero.CanUseSkill(1));
}

TEST_F(Unit, SkillUsabilityBySceneAndKind) {
  TRuxgPlayerItem& hero = Hero();
  struct Case {
    const char* what;
    uint8_t type, scope;
    bool affectsHp, usableOnMap, usableInBattle;
    int lastingState;  // A state the skill changes whose duration type is 1; 0 none.
    bool menu, battle, field;
  };
  // Healing one ally and curing a lasting state work in the menu and in battle. An attack or a
  // buff works only in battle. A switch skill follows UsableOnMap for the menu and UsableInBattle
  // for battle. No case works in kSceneField.
  const Case cases[] = {
      {"heal one", TRuxSkillItem::kNormal, 3, true, false, false, 0, true, true, false},
      {"attack", TRuxSkillItem::kNormal, 0, true, false, false, 0, false, true, false},
      {"cure a lasting state", TRuxSkillItem::kNormal, 4, false, false, false, 2, true, true,
       false},
      {"buff only", TRuxSkillItem::kNormal, 2, false, false, false, 0, false, true, false},
      {"switch on map", TRuxSkillItem::kSwitch, 0, false, true, false, 0, true, false, false},
      {"switch in battle", TRuxSkillItem::kSwitch, 0, false, false, true, 0, false, true, false},
      {"escape without a destination", TRuxSkillItem::kEscape, 0, false, false, false, 0, false,
       false, false},
  };
  // Duration 1 makes state 2 the lasting state the cure case refers to.
  State(2).Duration = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRuxSkillItem& skill = Skill(2);
    skill.Type = c.type;
    skill.Scope = c.scope;
    skill.AffectHp = c.affectsHp;
    skill.UsableOnMap = c.usableOnMap;
    skill.UsableInBattle = c.usableInBattle;
    skill.States.Clear();
    if (c.lastingState) skill.States.Set(c.lastingState, 1);
    rig.SetScene(TRuxgSystem::kSceneMenu);
    EXPECT_EQ(hero.CanUseSkill(2), c.menu);
    rig.SetScene(TRuxgSystem::kSceneBattle);
    EXPECT_EQ(hero.CanUseSkill(2), c.battle);
    rig.SetScene(TRuxgSystem::kSceneField);
    EXPECT_EQ(hero.CanUseSkill(2), c.field);
  }

  // Teleport and escape in the menu depend on the destinations and the switches.
  rig.SetScene(TRuxgSystem::kSceneMenu);
  TRuxSkillItem& skill = Skill(2);
  skill.Type = TRuxSkillItem::kTeleport;
  // Teleport needs an entry besides the escape destination, and TeleportAllowed set. Escape
  // instead needs an escape destination with a nonzero map, and it works here though
  // TeleportAllowed is still false.
  EXPECT_FALSE(hero.CanUseSkill(2));  // Only the escape entry.
  RuxgTeleport->SetEntry(4, 1, 1, false, 0);
  EXPECT_TRUE(hero.CanUseSkill(2));
  rig.system->TeleportAllowed = false;
  EXPECT_FALSE(hero.CanUseSkill(2));
  skill.Type = TRuxSkillItem::kEscape;
  EXPECT_FALSE(hero.CanUseSkill(2));
  RuxgTeleport->EscapeDestination().MapID = 2;
  EXPECT_TRUE(hero.CanUseSkill(2));
}

TEST_F(Unit, SkillUsefulnessForATarget) {
  TRuxgPlayerItem& hero = Hero();
  TRuxSkillItem& skill = Skill(3);
  skill.Scope = 3;
  // Scope 3 counts as useful only when the skill would change the target: curing a held state,
  // shifting a named attribute, or healing a target that is not down.
  EXPECT_FALSE(hero.SkillUseful(3));  // Nothing it changes.
  skill.States.Set(2, 1);
  EXPECT_FALSE(hero.SkillUseful(3));  // Cures a state the target lacks.
  hero.AddState(2);
  EXPECT_TRUE(hero.SkillUseful(3));
  hero.RemoveState(2);
  skill.ChangesResistance = true;
  EXPECT_FALSE(hero.SkillUseful(3));
  skill.Attributes.Set(2, 1);
  EXPECT_TRUE(hero.SkillUseful(3));
  skill.AffectHp = true;
  hero.AddState(1);
  // Once the hero is down, HP healing alone is not useful, but curing state 1 is, and an attack
  // scope is not. The switch skill still counts as useful; the teleport does not.
  EXPECT_FALSE(hero.SkillUseful(3));  // Healing does not revive.
  skill.States.Set(1, 1);
  EXPECT_TRUE(hero.SkillUseful(3));
  skill.Scope = 0;
  EXPECT_FALSE(hero.SkillUseful(3));  // No attacking the fallen.
  skill.Type = TRuxSkillItem::kSwitch;
  EXPECT_TRUE(hero.SkillUseful(3));
  skill.Type = TRuxSkillItem::kTeleport;
  EXPECT_FALSE(hero.SkillUseful(3));
}

TEST_F(Unit, SpeedRollAndFirstStrike) {
  TRuxgPlayerItem& hero = Hero();  // Agility 20: 20 + 0..7.
  int low = 1000, high = 0;
  for (int roll = 0; roll < 500; ++roll) {
    // 500 rolls of agility 20 plus 0 to 7 should reach both 20 and 27.
    hero.RollSpeed();
    low = std::min(low, hero.Speed);
    high = std::max(high, hero.Speed);
  }
  EXPECT_EQ(low, 20);
  EXPECT_EQ(high, 27);
  // A preemptive weapon adds at least 9999 only to a basic attack; with Defend the roll stays
  // below 9999.
  Item(1).Type = TRuxItemRecord::kWeapon;
  Item(1).Preemptive = true;
  hero.SetEquipmentRaw(0, 1);
  hero.Action.Kind = TRuxgUnitActItem::kBasic;
  hero.Action.BasicType = TRuxgUnitActItem::kAttack;
  hero.RollSpeed();
  EXPECT_GE(hero.Speed, 20 + 9999);
  hero.Action.BasicType = TRuxgUnitActItem::kDefend;
  hero.RollSpeed();
  EXPECT_LT(hero.Speed, 9999);
}
