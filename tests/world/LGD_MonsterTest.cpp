/*
 * Tests the battle troop: building members from a troop record, their parameters, transformation,
 * action choice, and per-frame drawing and effects. The Troop fixture's rig sets the battle scene
 * and exposes the troop, and the rig's database holds the records the troop reads. Each test adds
 * monsters and troops to that database and then calls SetUp, which builds the members from them.
 * Act and PlainSkill edit those records in place. Tests that change an action record after SetUp
 * and call ChooseAction again show that the choice reads the records at call time, not a copy made
 * by SetUp.
 */
#include "world/LGD_Monster.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "battle/BattleRig.h"
#include "data/LD_Animation.h"
#include "data/Messages.h"
#include "world/LGD_Screen.h"

namespace {

using battletest::TBattleRig;

class Troop : public testing::Test {
protected:
  // Every test runs in the battle scene because the constructor sets it before the test body.
  Troop() { rig.SetScene(TRuxgSystem::kSceneBattle); }

  TRuxgMonster& troop() { return *rig.troop; }
  // Grows the monster record's action list with AddNew until the position exists, so a test can
  // write action 1 without first filling action 0. The returned reference points into the record.
  TRuxMonsterActItem& Act(TRuxMonsterItem& monster, int position) {
    while (monster.Actions.Count() <= position) monster.Actions.AddNew();
    return *monster.Actions.Items(position);
  }
  TRuxSkillItem& Skill(int id) { return rig.db.Skill().Get(id); }
  // A skill the monster may use in battle at no cost, that changes nothing by itself.
  TRuxSkillItem& PlainSkill(int id, uint8_t scope) {
    // Returns the database record itself, so later edits such as AffectHp or SpCost are seen by
    // the next ChooseAction.
    TRuxSkillItem& skill = Skill(id);
    skill.Scope = scope;
    skill.SpCost = 0;
    skill.Variance = 0;
    skill.SpiritInfluence = 0;
    return skill;
  }

  TBattleRig rig;
};

}  // namespace

// Three members from two monster records: a monster listed twice gives two members. At(0) has ID
// 1, so IDs count from one while positions count from zero.
TEST_F(Troop, SetUpBuildsTheMembersOfTheTroop) {
  rig.AddMonster(1, 50, 20, 10);
  rig.AddMonster(2, 80, 0, 21);
  TRuxMonGroupItem& group = rig.AddTroop(1, {1, 2, 2});
  // Items(2) is the third member of the troop record; its Hidden flag becomes Shown false on the
  // built member.
  group.Members.Items(2)->Hidden = true;
  troop().SetUp(1);

  ASSERT_EQ(troop().Count(), 3);
  EXPECT_EQ(troop().TroopId, 1);
  const TRuxgMonsterItem& first = troop().At(0);
  EXPECT_EQ(first.ID, 1);
  EXPECT_EQ(first.MonsterId, 1);
  EXPECT_EQ(first.Hp, 50);
  EXPECT_EQ(first.Sp, 20);
  EXPECT_EQ(first.X, 40);
  EXPECT_EQ(first.Y, 100);
  EXPECT_EQ(first.GetName(), "Monster1");
  EXPECT_TRUE(troop().At(1).Shown);
  EXPECT_FALSE(troop().At(2).Shown);

  // The hidden member is not alive, yet counts for the mean agility.
  EXPECT_EQ(troop().LivingCount(), 2);
  // Integer mean of 10, 21 and 21: 52 / 3 = 17.
  EXPECT_EQ(troop().AverageAgility(), (10 + 21 + 21) / 3);
  troop().At(1).Hp = 0;
  EXPECT_EQ(troop().LivingCount(), 1);

  // Both -1 and 3 fall outside positions 0..2 of a three-member troop, so At throws a
  // runtime_error carrying kInvalidMonsterChara.
  for (int position : {-1, 3}) {
    SCOPED_TRACE(position);
    try {
      troop().At(position);
      FAIL() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), Msg::kInvalidMonsterChara);
    }
  }
  // A new battle replaces the members.
  rig.AddTroop(2, {2});
  // SetUp on another troop drops the three old members and builds one.
  troop().SetUp(2);
  EXPECT_EQ(troop().Count(), 1);
  EXPECT_EQ(troop().At(0).MonsterId, 2);
}

TEST_F(Troop, AverageAgilityIsAtLeastOne) {
  // Before any SetUp the troop is empty, and AverageAgility returns 1 instead of dividing by zero.
  EXPECT_EQ(troop().AverageAgility(), 1);  // No members.
  rig.AddMonster(1, 10, 0, 0);
  rig.AddTroop(1, {1});
  troop().SetUp(1);
  EXPECT_EQ(troop().At(0).Agility(), 1);  // Effective parameters are at least 1.
  EXPECT_EQ(troop().AverageAgility(), 1);
}

// Each query reads the monster's database record through MonsterId, so the changes at 111 show at
// once.
TEST_F(Troop, MonsterParametersComeFromTheDatabase) {
  TRuxMonsterItem& record = rig.AddMonster(1, 50, 20, 10);
  record.Attack = 31;
  record.CanCritical = true;
  record.CriticalChance = 4;
  record.OftenMisses = true;
  rig.AddTroop(1, {1});
  troop().SetUp(1);
  TRuxgMonsterItem& monster = troop().At(0);
  EXPECT_EQ(monster.BaseAttack(), 31);
  // A one-in-4 chance is reported as a percentage: 100 / 4 = 25.0.
  EXPECT_DOUBLE_EQ(monster.CriticalChance(), 25.0);
  // OftenMisses gives a hit rate of 70.
  EXPECT_EQ(monster.HitRate(), 70);
  EXPECT_TRUE(monster.IsMonster());
  EXPECT_FALSE(monster.IsActor());
  EXPECT_TRUE(monster.IsSameKind(monster));
  EXPECT_FALSE(monster.IsSameKind(rig.Actor(1)));
  record.CriticalChance = 0;  // "One in 0": no criticals, no division.
  EXPECT_EQ(monster.CriticalChance(), 0.0);
}

TEST_F(Troop, TransformKeepsHpAndRaisesSp) {
  struct Case {
    int32_t hp, sp, newMaxHp, newMaxSp, wantHp, wantSp;
  };
  const Case cases[] = {
      {30, 5, 40, 20, 30, 20},   // HP below the new maximum stays; SP rises to it.
      {30, 25, 20, 20, 20, 25},  // HP is cut to the new maximum; more SP stays.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newMaxHp);
    // Each case adds the records again and calls SetUp, so it starts from a fresh member of
    // monster 1.
    rig.AddMonster(1, 50, 10);
    rig.AddMonster(2, c.newMaxHp, c.newMaxSp);
    rig.AddTroop(1, {1});
    troop().SetUp(1);
    TRuxgMonsterItem& monster = troop().At(0);
    monster.Hp = c.hp;
    monster.Sp = c.sp;
    monster.AddState(2);
    monster.Action.Kind = TRuxgUnitActItem::kTransform;
    monster.Transform(2);
    EXPECT_EQ(monster.MonsterId, 2);
    EXPECT_EQ(monster.Hp, c.wantHp);
    EXPECT_EQ(monster.Sp, c.wantSp);
    EXPECT_TRUE(monster.HasState(2));  // States and the action stay.
    EXPECT_EQ(monster.Action.Kind, TRuxgUnitActItem::kTransform);
    EXPECT_EQ(monster.FlashStrength, 31.0);  // A white flash over 20 frames.
    EXPECT_EQ(monster.FlashFrames, 20);
  }
}

// The best rating is 50. The weights 10, 5 and 0 from the comment below equal rating - 50 + 10, so
// an action rated 40 or less can never be drawn.
TEST_F(Troop, ActionsRatedWithinNineOfTheBestAreDrawnByWeight) {
  TRuxMonsterItem& record = rig.AddMonster(1, 50, 0);
  const int basics[] = {TRuxgUnitActItem::kDefend, TRuxgUnitActItem::kWatch,
                        TRuxgUnitActItem::kDoNothing};
  const int ratings[] = {50, 45, 40};
  for (int i = 0; i < 3; ++i) {
    Act(record, i).Basic = uint8_t(basics[i]);
    Act(record, i).Rating = ratings[i];
  }
  rig.AddTroop(1, {1});
  troop().SetUp(1);
  int chosen[8] = {};
  for (int n = 0; n < 3000; ++n) {
    troop().ChooseActions();
    const TRuxgUnitActItem& action = troop().At(0).Action;
    ASSERT_EQ(action.Kind, TRuxgUnitActItem::kBasic);
    ++chosen[action.BasicType];
  }
  // Weights 10, 5 and 0: the third never comes, the first about twice as often.
  EXPECT_EQ(chosen[TRuxgUnitActItem::kDoNothing], 0);
  // 3000 draws split 10 : 5 give about 2000 and 1000; each expectation allows 150 either way for
  // randomness.
  EXPECT_NEAR(chosen[TRuxgUnitActItem::kDefend], 2000, 150);
  EXPECT_NEAR(chosen[TRuxgUnitActItem::kWatch], 1000, 150);
}

// No action is chosen when no rating is positive. A negative rating beside a positive one never
// wins any of the 50 draws.
TEST_F(Troop, RatingsThatWeighNothingLeaveNoAction) {
  struct Case {
    const char* what;
    int32_t first, second;
    int wantKind;
  };
  const Case cases[] = {
      {"both rated 0", 0, 0, TRuxgUnitActItem::kNone},
      {"negative ratings weigh nothing", -5, -20, TRuxgUnitActItem::kNone},
      {"a negative rating beside a positive one", -50, 3, TRuxgUnitActItem::kBasic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRuxMonsterItem& record = rig.AddMonster(1, 50, 0);
    Act(record, 0).Basic = TRuxgUnitActItem::kDefend;
    Act(record, 0).Rating = c.first;
    Act(record, 1).Basic = TRuxgUnitActItem::kWatch;
    Act(record, 1).Rating = c.second;
    rig.AddTroop(1, {1});
    troop().SetUp(1);
    for (int n = 0; n < 50; ++n) {
      troop().ChooseActions();
      const TRuxgUnitActItem& action = troop().At(0).Action;
      ASSERT_EQ(action.Kind, c.wantKind);
      if (c.wantKind == TRuxgUnitActItem::kBasic) {
        ASSERT_EQ(action.BasicType, TRuxgUnitActItem::kWatch);
      }
    }
  }
}

// Each case uses one Defend action guarded by a condition code with its low and high bounds. The
// troop has three copies of monster 1, the third hidden. The prepare step changes the state after
// SetUp, and ChooseAction on member 0 yields kBasic when the condition holds and kNone when it
// does not.
TEST_F(Troop, ActionConditions) {
  struct Case {
    const char* what;
    uint8_t condition;
    int32_t low, high;
    std::function<void(TBattleRig&)> prepare;
    bool holds;
  };
  const auto none = [](TBattleRig&) {};
  // Worked bounds: HP 20 of 50 is 40%, inside 30..40, while 21 is 42% and outside. SP 10 of 20 is
  // 50%, inside 50..100. The "every 2nd from 1" cases pass the interval as low and the start as
  // high, so turns 1, 3, 5 and so on match. An unknown condition code holds.
  const Case cases[] = {
      {"always", 0, 0, 0, none, true},
      {"switch off", 1, 0, 0, none, false},
      {"switch on", 1, 0, 0, [](TBattleRig& r) { r.system->SetSwitch(7, 1); }, true},
      {"turn 3 exactly, at turn 3", 2, 0, 3, [](TBattleRig& r) { r.partyInfo->TurnCount = 3; },
       true},
      {"turn 3 exactly, at turn 4", 2, 0, 3, [](TBattleRig& r) { r.partyInfo->TurnCount = 4; },
       false},
      {"every 2nd from 1, at turn 5", 2, 2, 1, [](TBattleRig& r) { r.partyInfo->TurnCount = 5; },
       true},
      {"every 2nd from 1, at turn 4", 2, 2, 1, [](TBattleRig& r) { r.partyInfo->TurnCount = 4; },
       false},
      {"two living, one hidden", 3, 2, 2, none, true},
      {"one living", 3, 1, 1, none, false},
      {"own HP 40% of 50", 4, 30, 40, [](TBattleRig& r) { r.troop->At(0).Hp = 20; }, true},
      {"own HP 42% of 50", 4, 30, 40, [](TBattleRig& r) { r.troop->At(0).Hp = 21; }, false},
      {"own SP 50% of 20", 5, 50, 100, [](TBattleRig& r) { r.troop->At(0).Sp = 10; }, true},
      {"own SP without a pool counts as 0%", 5, 0, 10,
       [](TBattleRig& r) {
         r.db.Monster().Get(1).MaxSp = 0;
         r.troop->At(0).Sp = 0;
       },
       true},
      {"own SP without a pool is not full", 5, 1, 100,
       [](TBattleRig& r) {
         r.db.Monster().Get(1).MaxSp = 0;
         r.troop->At(0).Sp = 0;
       },
       false},
      {"party level 1", 6, 1, 1, none, true},
      {"party level 2..99", 6, 2, 99, none, false},
      {"fresh party", 7, 0, 0, none, true},
      {"half-spent party", 7, 10, 100,
       [](TBattleRig& r) {
         r.Actor(1).Hp = 1;
         r.Actor(2).Hp = 1;
       },
       true},
      {"no such condition", 9, 5, 1, none, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The prepare steps change switches, the turn count and actor HP, so the rig is reset before
    // each case to stop one case leaking into the next.
    rig.Reset();
    TRuxMonsterItem& record = rig.AddMonster(1, 50, 20);
    TRuxMonsterActItem& act = Act(record, 0);
    act.Basic = TRuxgUnitActItem::kDefend;
    act.Condition = c.condition;
    act.ConditionLow = c.low;
    act.ConditionHigh = c.high;
    // Switch 7 is the one the "switch on" case turns on.
    act.ConditionSwitch = 7;
    TRuxMonGroupItem& group = rig.AddTroop(1, {1, 1, 1});
    group.Members.Items(2)->Hidden = true;
    troop().SetUp(1);
    c.prepare(rig);
    troop().At(0).ChooseAction();
    EXPECT_EQ(troop().At(0).Action.Kind,
              c.holds ? TRuxgUnitActItem::kBasic : TRuxgUnitActItem::kNone);
  }
}

// The member at position 1 is used so that a target of "its own position" reads as 1, distinct
// from the default 0.
TEST_F(Troop, ChosenActionsGetTheirTargetsAndSwitches) {
  TRuxMonsterItem& record = rig.AddMonster(1, 50, 20);
  rig.AddMonster(2, 10, 0);
  TRuxMonsterActItem& act = Act(record, 0);
  rig.AddTroop(1, {1, 1});
  troop().SetUp(1);
  TRuxgMonsterItem& monster = troop().At(1);

  act.Basic = TRuxgUnitActItem::kSelfDestruct;
  act.SwitchOn = true;
  act.SwitchOnID = 4;
  act.SwitchOffID = 5;  // Not set: no switch turned off.
  monster.ChooseAction();
  EXPECT_EQ(monster.Action.BasicType, TRuxgUnitActItem::kSelfDestruct);
  EXPECT_EQ(monster.Action.TargetKind, TRuxgUnitActItem::kAllActors);
  EXPECT_EQ(monster.Action.SwitchOn, 4);
  EXPECT_EQ(monster.Action.SwitchOff, 0);

  // Editing the action record after SetUp takes effect because ChooseAction reads the record each
  // time.
  act.Kind = TRuxMonsterActItem::kTransform;
  act.TransformInto = 2;
  monster.ChooseAction();
  EXPECT_EQ(monster.Action.Kind, TRuxgUnitActItem::kTransform);
  EXPECT_EQ(monster.Action.TransformTo, 2);

  struct Case {
    uint8_t scope;
    int targetKind;
    int targetIndex;
  };
  // Scope 1 targets all actors, scope 2 the user at its own position, and scope 4 all monsters.
  // Position 0 is used where no single target applies.
  const Case cases[] = {
      {1, TRuxgUnitActItem::kAllActors, 0},
      {2, TRuxgUnitActItem::kOneMonster, 1},  // Its own position.
      {4, TRuxgUnitActItem::kAllMonsters, 0},
  };
  act.Kind = TRuxMonsterActItem::kSkill;
  act.SkillID = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.scope));
    // Affecting HP makes the skill useful for any target, so the choice is never refused.
    PlainSkill(2, c.scope).AffectHp = true;
    monster.ChooseAction();
    EXPECT_EQ(monster.Action.Kind, TRuxgUnitActItem::kSkill);
    EXPECT_EQ(monster.Action.SkillId, 2);
    EXPECT_EQ(monster.Action.TargetKind, c.targetKind);
    EXPECT_EQ(monster.Action.TargetIndex, c.targetIndex);
  }

  // One ally: drawn until the member finds the skill useful (only the fallen
  // one does for a revival without healing).
  TRuxSkillItem& revive = PlainSkill(2, 3);
  revive.AffectHp = false;
  revive.States.Set(1, 1);
  troop().At(0).AddState(1);
  for (int n = 0; n < 20; ++n) {
    monster.ChooseAction();
    ASSERT_EQ(monster.Action.TargetKind, TRuxgUnitActItem::kOneMonster);
    ASSERT_EQ(monster.Action.TargetIndex, 0);
  }
}

// A skill whose only effect is curing state 3 on the user is refused while the user lacks state 3,
// and chosen once it has it.
TEST_F(Troop, SkillsThatWouldDoNothingAreNotChosen) {
  TRuxMonsterItem& record = rig.AddMonster(1, 50, 20);
  TRuxMonsterActItem& act = Act(record, 0);
  act.Kind = TRuxMonsterActItem::kSkill;
  act.SkillID = 2;
  TRuxSkillItem& cure = PlainSkill(2, 2);  // Cures state 3 on the user, nothing else.
  cure.States.Set(3, 1);
  rig.AddTroop(1, {1});
  troop().SetUp(1);
  TRuxgMonsterItem& monster = troop().At(0);
  monster.ChooseAction();
  EXPECT_EQ(monster.Action.Kind, TRuxgUnitActItem::kNone);
  monster.AddState(3);
  monster.ChooseAction();
  EXPECT_EQ(monster.Action.Kind, TRuxgUnitActItem::kSkill);

  // A skill it cannot pay for is not possible at all.
  cure.SpCost = 30;
  monster.ChooseAction();
  EXPECT_EQ(monster.Action.Kind, TRuxgUnitActItem::kNone);
}

// Restriction 1 (stun) leaves no action. Restriction 2 (rage) and the Charged flag both force a
// plain attack on a living actor. Restriction 3 (daze) attacks any troop member, itself included.
TEST_F(Troop, RestrictedMonstersIgnoreTheirList) {
  TRuxMonsterItem& record = rig.AddMonster(1, 50, 20);
  Act(record, 0).Basic = TRuxgUnitActItem::kDefend;
  TRuxStatusItem& stun = rig.db.Status().Get(2);
  TRuxStatusItem& rage = rig.db.Status().Get(3);
  TRuxStatusItem& daze = rig.db.Status().Get(4);
  stun.Restriction = 1;
  rage.Restriction = 2;
  daze.Restriction = 3;
  rig.AddTroop(1, {1, 1, 1});
  troop().SetUp(1);
  TRuxgMonsterItem& monster = troop().At(0);

  monster.AddState(2);
  monster.ChooseAction();
  EXPECT_EQ(monster.Action.Kind, TRuxgUnitActItem::kNone);
  monster.RemoveState(2);

  // Charged or berserk: a plain attack on a living actor (actor 1 has fallen).
  rig.Actor(1).AddState(1);
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant);
    monster.Charged = variant == 0;
    if (variant == 1) monster.AddState(3);
    for (int n = 0; n < 20; ++n) {
      monster.ChooseAction();
      ASSERT_EQ(monster.Action.Kind, TRuxgUnitActItem::kBasic);
      ASSERT_EQ(monster.Action.BasicType, TRuxgUnitActItem::kAttack);
      ASSERT_EQ(monster.Action.TargetKind, TRuxgUnitActItem::kOneActor);
      ASSERT_EQ(monster.Action.TargetIndex, 1);
    }
  }
  // With nobody left to hit, it does nothing rather than searching forever.
  rig.Actor(2).AddState(1);
  monster.ChooseAction();
  EXPECT_EQ(monster.Action.Kind, TRuxgUnitActItem::kNone);
  // Clearing the rage state and Charged leaves only the daze state in force.
  monster.RemoveState(3);
  monster.Charged = false;

  // Confused: any member of the troop.
  monster.AddState(4);
  bool seen[3] = {};
  // 100 random draws must reach all three positions, including the member's own.
  for (int n = 0; n < 100; ++n) {
    monster.ChooseAction();
    ASSERT_EQ(monster.Action.Kind, TRuxgUnitActItem::kBasic);
    ASSERT_EQ(monster.Action.TargetKind, TRuxgUnitActItem::kOneMonster);
    ASSERT_GE(monster.Action.TargetIndex, 0);
    ASSERT_LT(monster.Action.TargetIndex, 3);
    seen[monster.Action.TargetIndex] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

// The feet are Y plus half the picture height: 100 + 40 / 2 = 120, 120 + 20 / 2 = 130 and 70 + 60
// / 2 = 100. Sorting the feet from smallest to largest gives 3 first and 2 last, and the tie
// between 1 and 0 puts 1 first.
TEST_F(Troop, DrawOrderRunsBackToFront) {
  rig.AddMonster(1, 50, 0);
  rig.AddTroop(1, {1, 1, 1, 1});
  troop().SetUp(1);
  const int heights[] = {40, 40, 20, 60};
  const int ys[] = {100, 100, 120, 70};
  for (int i = 0; i < 4; ++i) {
    troop().At(i).Picture.SetSize(10, heights[i]);
    troop().At(i).Y = ys[i];
  }
  // Feet at 120, 120, 130, 100; members 0 and 1 tie: the higher position first.
  auto positions = [&] {
    std::vector<int> result;
    for (const TMonsterOrder& entry : troop().DrawOrder()) result.push_back(entry.Position);
    return result;
  };
  EXPECT_EQ(positions(), (std::vector<int>{3, 1, 0, 2}));

  troop().At(3).StartBurst();  // Over everyone while it bursts.
  troop().At(2).Hp = 0;        // Fallen and not fading: gone.
  troop().At(1).Shown = false;
  // The bursting member 3 moves to the end, after member 0. Member 2 has fallen without fading and
  // member 1 is not shown, so both are left out.
  EXPECT_EQ(positions(), (std::vector<int>{0, 3}));
  troop().At(2).StartFade();
  // Once fading starts, the fallen member is drawn again in its feet order, with the bursting
  // member still last.
  EXPECT_EQ(positions(), (std::vector<int>{0, 2, 3}));
}

TEST_F(Troop, UpdateFadesFlashesAndCounters) {
  rig.AddMonster(1, 50, 0);
  rig.AddTroop(1, {1});
  troop().SetUp(1);
  TRuxgMonsterItem& monster = troop().At(0);
  // A flash of strength 30 over 2 frames loses 30 / 2 per update, down to 0 after the second.
  monster.SetFlash(31, 0, 0, 30, 2);
  monster.SetBlink(10);
  monster.StartFade();
  monster.StartBurst();
  troop().Update();
  EXPECT_EQ(monster.FlashFrames, 1);
  EXPECT_DOUBLE_EQ(monster.FlashStrength, 15.0);  // 30 - 30 / 2.
  EXPECT_EQ(monster.BlinkCounter, 9);
  // Fading starts at 36 and bursting at 20; each update lowers every counter by one.
  EXPECT_EQ(monster.FadeCounter, 35);
  EXPECT_EQ(monster.BurstCounter, 19);
  troop().Update();
  EXPECT_EQ(monster.FlashStrength, 0.0);
  // After 40 more updates every counter has reached 0 and stays there without going negative.
  for (int n = 0; n < 40; ++n) troop().Update();
  EXPECT_EQ(monster.BlinkCounter, 0);
  EXPECT_EQ(monster.FadeCounter, 0);
  EXPECT_EQ(monster.BurstCounter, 0);
}

TEST_F(Troop, AnimationsRunForTheirFrames) {
  rig.AddMonster(1, 50, 0);
  rig.AddTroop(1, {1, 1});
  troop().SetUp(1);
  TRuxAnimationItem& animation = *rig.db.Animation().GetOrCreate(1);  // 20 frames.
  TRuxAnimationTimingItem& timing = *animation.Timings.AddNew();
  timing.Frame = 3;
  timing.FlashScope = 1;  // The target.
  timing.FlashRed = 31;
  timing.FlashStrength = 12;

  struct Case {
    int32_t animation, target, frames;
  };
  // Animation 0 is the plain enemy attack and lasts 20 frames. Animation 1 has 20 frames at two
  // game frames each, so 40. On the party it stops after the last timing's frame: 3 × 2 = 6.
  const Case cases[] = {
      {0, 0, 20},  // The plain enemy attack.
      {1, 1, 40},  // Two game frames per animation frame.
      {1, TRuxgMonster::kTargetAllMonsters, 40},
      {1, TRuxgMonster::kTargetParty, 6},  // Up to the last timing's frame.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    troop().PlayAnimation(c.animation, c.target);
    int frames = 0;
    // The 100-frame limit ends the loop even if AnimationPlaying never clears.
    while (troop().AnimationPlaying && frames < 100) {
      troop().Update();
      ++frames;
      if (troop().AnimationTick == 5 && c.animation == 1) {
        // Frame 2 (the timing's own) gives the target its flash, renewed each frame.
        for (int i = 0; i < 2; ++i) {
          // A member flashes only when it is the single target or all monsters are targeted; with
          // the party as target no member flashes.
          const bool hit = c.target == i || c.target == TRuxgMonster::kTargetAllMonsters;
          EXPECT_EQ(troop().At(i).FlashStrength, hit ? 14.0 : 0.0) << i;
        }
      }
    }
    EXPECT_EQ(frames, c.frames);
  }
}

TEST_F(Troop, DrawingBlinksFadesAndSkipsTheFallen) {
  rig.AddMonster(1, 50, 0);
  rig.AddTroop(1, {1});
  troop().SetUp(1);
  TRuxgMonsterItem& monster = troop().At(0);
  monster.X = 10;
  monster.Y = 10;
  monster.Picture.SetSize(4, 4);
  monster.Picture.SetPaletteEntry(1, 255, 255, 255);
  monster.Picture.FillRect(monster.Picture.GetRect(), 1);
  monster.Picture.UpdateColors();
  TOrlithBoard board(20, 20);
  const auto drawn = [&] {
    board.Clear();
    troop().Draw(board);
    return board.Pixel(10, 10);
  };
  // The white 4 x 4 picture covers board pixel (10, 10) and shows as 0xFFFF.
  EXPECT_EQ(drawn(), 0xFFFF);
  // Blinking hides the member while the counter's last digit is 5..9.
  for (int counter : {4, 10, 14}) {
    monster.SetBlink(counter);
    EXPECT_EQ(drawn(), 0xFFFF) << counter;
  }
  for (int counter : {5, 9, 15}) {
    monster.SetBlink(counter);
    EXPECT_EQ(drawn(), 0) << counter;
  }
  monster.SetBlink(0);
  // At 0 HP without a fade the member is not drawn at all.
  monster.Hp = 0;
  EXPECT_EQ(drawn(), 0);
  monster.StartFade();  // 36 x 7 of 255: nearly opaque at first.
  EXPECT_NE(drawn(), 0);
  EXPECT_EQ(monster.Picture.Opacity, 36 * 7);
  rig.db.Monster().Get(1).Transparent = true;  // Semi-transparent: 160 of 255 of that.
  drawn();
  // With a fade counter of 36 the opacity is 36 × 7 = 252. The transparent flag then scales it to
  // 252 × 160 / 255 = 158 in integer division.
  EXPECT_EQ(monster.Picture.Opacity, 36 * 7 * 160 / 255);
}

// After 10 updates the burst counter is 10. The opacity is 10 × 12 = 120, and the 4-pixel picture
// at 1.5 times is 6 wide, covering columns 7..12 around X 10, so column 5 stays empty.
TEST_F(Troop, ABurstingMemberSwells) {
  rig.AddMonster(1, 50, 0);
  rig.AddTroop(1, {1});
  troop().SetUp(1);
  TRuxgMonsterItem& monster = troop().At(0);
  monster.X = 10;
  monster.Y = 10;
  monster.Picture.SetSize(4, 4);  // Columns 8..11 at full size.
  monster.Picture.SetPaletteEntry(1, 255, 255, 255);
  monster.Picture.FillRect(monster.Picture.GetRect(), 1);
  monster.Picture.UpdateColors();
  TOrlithBoard board(20, 20);
  troop().Draw(board);
  EXPECT_EQ(board.Pixel(7, 10), 0);
  monster.StartBurst();
  for (int n = 0; n < 10; ++n) troop().Update();  // 10 of 20 frames left: 1.5 times the size.
  board.Clear();
  troop().Draw(board);
  EXPECT_EQ(monster.Picture.Opacity, 10 * 12);
  EXPECT_NE(board.Pixel(7, 10), 0);
  EXPECT_NE(board.Pixel(12, 10), 0);
  EXPECT_EQ(board.Pixel(5, 10), 0);
}
