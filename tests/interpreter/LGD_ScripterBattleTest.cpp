// The battle-event commands, the troop's battle event pages and the end of a
// list after an escape.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>

#include "battle/LS_Battle.h"
#include "interpreter/EventCode.h"
#include "interpreter/ScripterRig.h"
#include "shell/GameScenes.h"
#include "ui/RigGame.h"
#include "world/LGD_Monster.h"
#include "world/LGD_Player.h"

namespace {

using namespace scriptertest;

// The scripter rig with a troop of three monsters (the third hidden) set up,
// a battle scene among the scenes, and the battle scene current.
class BattleEvents : public testing::Test {
protected:
  // Sets up statuses 1 to 4, player 2 and a troop of three copies of monster 1 (50 HP, 20 SP), the
  // third member hidden. The battle scene is made here, given to the played game and to the global
  // BattleScene, and then handed over to the scene table, which owns it from then on; scene keeps
  // only a plain pointer to it.
  BattleEvents() {
    for (int id = 1; id <= 4; ++id) rig.dataBase.Status().GetOrCreate(id);
    rig.dataBase.Player().GetOrCreate(2);
    RuxgPlayer->ResetActors();
    TRuxMonsterItem& monster = *rig.dataBase.Monster().GetOrCreate(1);
    monster.MaxHp = 50;
    monster.MaxSp = 20;
    TRuxMonGroupItem& troop = *rig.dataBase.MonGroup().GetOrCreate(1);
    for (int i = 0; i < 3; ++i) troop.Members.AddNew()->MonsterId = 1;
    troop.Members.Items(2)->Hidden = true;
    auto owned = std::make_unique<TRuxBattleScene>(played.game, TRuxSceneFlags{});
    scene = owned.get();
    played.game.SetScenes(*rig.field, *scene);
    BattleScene = scene;
    SetSceneObject(TRuxBattleScene::kSceneNumber, std::move(owned));
    RuxgSystem->Scene = TRuxgSystem::kSceneBattle;
    // Monster positions 0 to 2 are the troop's three members in order, so Monster(2) is the hidden
    // one.
    RuxgMonster->SetUp(1);  // After the scene, whose reset clears the troop.
  }
  // The global BattleScene is cleared before the scene object is released, so it never points at a
  // destroyed scene.
  ~BattleEvents() override {
    BattleScene = nullptr;
    SetSceneObject(TRuxBattleScene::kSceneNumber, nullptr);
  }

  // Runs the list on the battle interpreter as far as it goes in one frame.
  void RunBattleList(const TRuxEventScriptList& list) {
    // The list starts at indent 0 on the battle interpreter. A single UpdateBattle runs it until
    // it ends, waits or throws, so the results can be checked right after the call.
    RuxgBattleScripter->StartList(0, list);
    rig.Battle().UpdateBattle();
  }
  TRuxgMonsterItem& Monster(int position) { return RuxgMonster->At(position); }
  // Page id's commands set variable id to 1, so Var(id) shows whether that page ran. Each call
  // resets only Flags and Commands; other trigger fields keep whatever an earlier call on the same
  // page set.
  TRuxBattleEventPageItem& Page(int id, uint8_t flags) {
    TRuxBattleEventPage& pages = rig.dataBase.MonGroup().Get(1).Pages;
    TRuxBattleEventPageItem& page = *pages.GetOrCreate(id);
    page.Trigger.Flags = flags;
    page.Commands = Script({SetVar(0, id, 1)});
    return page;
  }

  TScripterRig rig;
  // The played game is built from the rig's own parts, so both see the same database, map and save
  // data.
  TRigGame played{rig.draw, rig.input, rig.dataBase, rig.mapTree, rig.map, *rig.saveData};
  TRuxBattleScene* scene = nullptr;
};

}  // namespace

TEST_F(BattleEvents, MonsterHpSpAndStates) {
  RuxgSystem->SetVariable(5, 12);
  // The parameter order used here is position, gain or lose, constant or variable, amount, and
  // whether the change may kill.
  RunBattleList(Script({
      Cmd(ecChangeMonsterHp, 0, {0, 1, 1, 5, 0}),  // Lose variable 5's 12, not killing.
      Cmd(ecChangeMonsterSp, 0, {0, 1, 0, 15}),
      Cmd(ecChangeMonsterSp, 0, {1, 0, 0, 99}),
      Cmd(ecChangeMonsterHp, 0, {1, 1, 0, 80, 0}),  // Not allowed to kill: 1 HP left.
      Cmd(ecChangeMonsterHp, 0, {1, 0, 0, 5}),
      Cmd(ecShowMonster, 0, {2}),
  }));
  // Monster 0: 50 - 12 = 38 HP, 20 - 15 = 5 SP. Monster 1 gains 99 SP but stays at its maximum of
  // 20. It loses 80 HP with no kill allowed, so 1 is left, then gains 5 for 6. Showing the hidden
  // third member brings the living count to 3.
  EXPECT_EQ(Monster(0).Hp, 38);
  EXPECT_EQ(Monster(0).Sp, 5);
  EXPECT_EQ(Monster(1).Sp, 20);
  EXPECT_EQ(Monster(1).Hp, 6);
  EXPECT_EQ(Monster(1).FadeCounter, 0);
  EXPECT_TRUE(Monster(2).Shown);
  EXPECT_EQ(RuxgMonster->LivingCount(), 3);

  // A kill fades the monster out; state 1 given by command takes it at once.
  RunBattleList(Script({
      Cmd(ecChangeMonsterHp, 0, {0, 1, 0, 999, 1}),
      Cmd(ecChangeMonsterState, 0, {1, 0, 1}),
      Cmd(ecChangeMonsterState, 0, {2, 0, 3}),
      Cmd(ecChangeMonsterState, 0, {2, 1, 3}),
      Cmd(ecChangeMonsterState, 0, {2, 0, 4}),
  }));
  // Monster 0 has its kill allowed, so it drops to 0 HP and starts a full fade. State 1 also
  // leaves monster 1 at 0 HP, but with no fade. On monster 2, state 3 is added and then removed,
  // and state 4 stays.
  EXPECT_EQ(Monster(0).Hp, 0);
  EXPECT_EQ(Monster(0).FadeCounter, TRuxgMonsterItem::kFadeFrames);
  EXPECT_EQ(Monster(1).Hp, 0);
  EXPECT_TRUE(Monster(1).HasState(1));
  EXPECT_EQ(Monster(1).FadeCounter, 0);
  EXPECT_FALSE(Monster(2).HasState(3));
  EXPECT_TRUE(Monster(2).HasState(4));
  // A fading monster is still drawn; one that took state 1 is not.
  const std::vector<TMonsterOrder> order = RuxgMonster->DrawOrder();
  // Only monsters 2 and 0 are still drawn, in that order; monster 1 is left out.
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0].Position, 2);
  EXPECT_EQ(order[1].Position, 0);

  // The troop has positions 0 to 2, so position 3 raises a runtime_error with the invalid monster
  // message instead of failing quietly.
  try {
    RunBattleList(Script({Cmd(ecShowMonster, 0, {3})}));
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), Msg::kInvalidMonsterChara);
  }
}

TEST_F(BattleEvents, BattleBranch) {
  // Status 3 gets restriction 3 and is given to actor 2 and monster 1. Those two are the
  // "confused" cases below, while actor 1 and monster 0 can still act.
  TRuxStatusItem& confusion = rig.dataBase.Status().Get(3);
  confusion.Restriction = 3;
  RuxgPlayer->Get(2).AddState(3);
  Monster(1).AddState(3);
  RuxgSystem->SetSwitch(4, 1);
  RuxgSystem->SetVariable(6, 10);
  struct Case {
    const char* what;
    std::vector<int32_t> params;
    bool holds;
  };
  // Variable 6 holds 10. So "at least 10" holds, and comparing variable 6 with itself for "above"
  // fails because 10 > 10 is false.
  const Case cases[] = {
      {"switch on", {0, 4, 0}, true},
      {"switch off", {0, 4, 1}, false},
      {"variable at least 10", {1, 6, 0, 10, 1}, true},
      {"variable above variable 6", {1, 6, 1, 6, 3}, false},
      {"actor that can act", {2, 1}, true},
      {"confused actor", {2, 2}, false},
      {"monster that can act", {3, 0}, true},
      {"confused monster", {3, 1}, false},
      {"no such kind", {4, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Variable 1 is reset on each pass. Then 1 means the branch was taken and 2 means the else
    // branch ran.
    RuxgSystem->SetVariable(1, 0);
    RunBattleList(Script({
        Cmd(ecBattleBranch, 0, c.params),
        SetVar(1, 1, 1),
        Cmd(ecBattleElseBranch, 0),
        SetVar(1, 1, 2),
        EndIf(0),
    }));
    EXPECT_EQ(TScripterRig::Var(1), c.holds ? 1 : 2);
  }
  // Actor 99 does not exist, so the branch throws instead of taking its else path.
  try {
    RunBattleList(Script({Cmd(ecBattleBranch, 0, {2, 99})}));
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), Msg::kInvalidHero);
  }
}

TEST_F(BattleEvents, AnimationsAndTheirWait) {
  rig.dataBase.Animation().GetOrCreate(1);  // 20 frames.
  // Target -1 sets the animation on all monsters, and the last parameter 1 makes the list wait.
  RunBattleList(Script({Cmd(ecShowBattleAnimation, 0, {1, -1, 1}), SetVar(0, 1, 1)}));
  EXPECT_TRUE(RuxgMonster->AnimationPlaying);
  EXPECT_EQ(RuxgMonster->AnimationTarget, TRuxgMonster::kTargetAllMonsters);
  EXPECT_EQ(RuxgBattleScripter->WaitFrames, 40 - 1);  // 2 x 20 frames, one spent already.
  EXPECT_EQ(TScripterRig::Var(1), 0);                 // The list waits.
  // A new list with target 2 and no wait: the SetVar after it runs in the same frame.
  RunBattleList(Script({Cmd(ecShowBattleAnimation, 0, {1, 2, 0}), SetVar(0, 1, 1)}));
  EXPECT_EQ(RuxgMonster->AnimationTarget, 2);
  EXPECT_EQ(TScripterRig::Var(1), 1);
}

TEST_F(BattleEvents, BackgroundIsReloadedAtOnce) {
  // Pixel 3 of each row is 3 % 7 + 1 = 4. Seeing it right after one update shows the file was
  // loaded during the command, not later.
  rig.WritePicture("Cave", 320, 160, [](int x, int) { return x % 7 + 1; });
  RunBattleList(Script({Cmd(ecChangeBattleBackground, 0, {}, "Cave")}));
  EXPECT_EQ(scene->Request.BackgroundName, "Cave");
  EXPECT_EQ(scene->Background.Width(), 320);
  EXPECT_EQ(scene->Background.Pixels()[3], 4);
}

TEST_F(BattleEvents, EndBattleRunsNoCaseOfTheBattleCommand) {
  // The map's list that waits for the outcome at indent 0.
  RuxgScripter->StartList(0, Script({
                                 Cmd(ecVictoryCase, 0),
                                 SetVar(1, 1, 1),
                                 Cmd(ecEscapeCase, 0),
                                 SetVar(1, 1, 2),
                                 Cmd(ecDefeatCase, 0),
                                 SetVar(1, 1, 3),
                                 Cmd(ecEndBattleCases, 0),
                                 SetVar(0, 2, 9),
                             }));
  TRuxgScriptData& frame = RuxgScripter->TopFrame();
  frame.BranchSlot(0);
  // The battle's outcome is written into branch slot 0 of the map list's top frame, where its
  // outcome cases read it.
  scene->Request.OutcomeSlot = TRuxResultSlot(RuxgScripter->BranchSlotAccess(frame.ID, 0));
  RuxgBattleScripter->StartList(0, Script({Cmd(ecEndBattle, 0), SetVar(0, 3, 1)}));
  // ecEndBattle leaves UpdateBattle by throwing ERuxBattleEnd, so the SetVar after it never runs.
  // The outcome is recorded as kAborted and the game goes back to the map.
  EXPECT_THROW(rig.Battle().UpdateBattle(), ERuxBattleEnd);
  EXPECT_EQ(TScripterRig::Var(3), 0);
  EXPECT_EQ(RuxgScripter->TopFrame().BranchSlot(0), TRuxBattleScene::kAborted);
  EXPECT_EQ(RuxgSystem->Scene, TRuxgSystem::kSceneField);
  // An aborted outcome matches none of the victory, escape or defeat cases. Variable 1 stays 0,
  // and the list goes on after the cases and sets variable 2 to 9.
  rig.Main().UpdateMain();
  EXPECT_EQ(TScripterRig::Var(1), 0);
  EXPECT_EQ(TScripterRig::Var(2), 9);

  // On the map there is no battle to end: the command does nothing.
  RuxgScripter->StartList(0, Script({Cmd(ecEndBattle, 0), SetVar(0, 3, 1)}));
  rig.Main().UpdateMain();
  EXPECT_EQ(TScripterRig::Var(3), 1);
}

TEST_F(BattleEvents, StartBattleFillsTheSceneAndTakesTheOutcome) {
  // Escape setting 2 runs the escape case; setting 1 ends the list instead.
  for (int escape : {2, 1}) {
    SCOPED_TRACE(escape);
    // Each pass starts back on the map, because the pass before it ends there after the hand-back.
    RuxgSystem->Scene = TRuxgSystem::kSceneField;
    RuxgSystem->SetVariable(1, 0);
    RuxgSystem->SetVariable(4, 1);
    RuxgScripter->StartList(0, Script({
                                   Cmd(ecStartBattle, 0, {1, 4, 1, escape, 1, 1}, "Cave"),
                                   Cmd(ecVictoryCase, 0),
                                   SetVar(1, 1, 1),
                                   Cmd(ecEscapeCase, 0),
                                   SetVar(1, 1, 2),
                                   Cmd(ecEndBattleCases, 0),
                                   AddVar(0, 1, 10),
                               }));
    rig.Main().UpdateMain();
    ASSERT_EQ(RuxgSystem->Scene, TRuxgSystem::kSceneBattle);
    EXPECT_EQ(scene->Request.TroopId, 1);  // From variable 4.
    EXPECT_EQ(scene->Request.BackgroundName, "Cave");
    EXPECT_EQ(scene->Request.CanEscape, 1);
    EXPECT_EQ(scene->Request.DefeatContinues, 1);
    EXPECT_EQ(scene->Request.FirstStrike, 1);
    EXPECT_EQ(RuxgScripter->EndOnEscape, escape == 1);
    // The battle ends in an escape and hands back to the map.
    scene->Request.OutcomeSlot.Write(TRuxBattleScene::kEscape);
    RuxgSystem->Scene = TRuxgSystem::kSceneField;
    rig.Main().UpdateMain();
    EXPECT_FALSE(RuxgScripter->IsRunning());
    // With setting 2 the escape case sets 2 and the AddVar after the cases adds 10, for 12. With
    // setting 1 the list ends at once, so variable 1 stays 0.
    EXPECT_EQ(TScripterRig::Var(1), escape == 2 ? 12 : 0);
  }
}

TEST_F(BattleEvents, StartBattleBackgrounds) {
  // The party's current terrain gets the background "Grass", which is used only when the map gives
  // none.
  rig.dataBase.Ground().GetOrCreate(RuxgParty->TerrainID())->BattleBackground = "Grass";
  struct Case {
    int32_t fromText;
    const char* mapBackground;
    const char* want;
  };
  const Case cases[] = {
      {1, "Sky", "Cave"},  // The command's own file.
      {0, "Sky", "Sky"},   // The map's.
      {0, "", "Grass"},    // The terrain's under the party.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    RuxgSystem->Scene = TRuxgSystem::kSceneField;
    RuxgSystem->BattleBackground = c.mapBackground;
    // Troop 1 is given directly. Escape and first strike are 0, so the request must come out with
    // both cleared.
    RuxgScripter->StartList(0,
                            Script({Cmd(ecStartBattle, 0, {0, 1, c.fromText, 0, 0, 0}, "Cave")}));
    rig.Main().UpdateMain();
    EXPECT_EQ(scene->Request.BackgroundName, c.want);
    EXPECT_EQ(scene->Request.CanEscape, 0);
    EXPECT_EQ(scene->Request.FirstStrike, 0);
  }
}

TEST_F(BattleEvents, AnEncounterAsksForItsTroopWithNoOutcomeSlotAndNoSecondChance) {
  rig.mapTree.Get(1).Encounters.GetOrCreate(1)->TroopID = 1;
  rig.mapTree.TreeOrder = {1};
  RuxgSystem->BattleBackground = "Sky";
  RuxgSystem->Scene = TRuxgSystem::kSceneField;
  // What an earlier event-started battle left behind must not carry over.
  uint8_t earlier = 0;
  // Leftovers from an earlier event-started battle: an outcome slot pointing at a local byte, and
  // DefeatContinues set. The encounter must clear both.
  scene->Request.OutcomeSlot = TRuxResultSlot([&earlier] { return &earlier; });
  scene->Request.DefeatContinues = 1;
  RuxgParty->StartEncounter();
  ASSERT_EQ(RuxgSystem->Scene, TRuxgSystem::kSceneBattle);
  EXPECT_EQ(scene->Request.TroopId, 1);
  EXPECT_EQ(scene->Request.BackgroundName, "Sky");
  EXPECT_EQ(scene->Request.CanEscape, 1);
  EXPECT_EQ(scene->Request.DefeatContinues, 0);
  EXPECT_FALSE(scene->Request.OutcomeSlot.IsSet());
  EXPECT_EQ(scene->ScreenWasBlack, 1);  // The rig's screen is dark.
}

TEST_F(BattleEvents, PagesStartOnceWhenTheirConditionsHold) {
  Page(1, 0);  // No condition: never runs.
  Page(2, TRuxBattleEventTrigger::kSwitchA).Trigger.SwitchAId = 7;
  Page(3, TRuxBattleEventTrigger::kTurn).Trigger.TurnB = 1;  // Turn 1 exactly.
  // Page 1 has no condition flags, the switch is off and no turn condition holds yet, so no page
  // starts.
  EXPECT_FALSE(rig.Battle().StartBattlePage(1));
  RuxgPartyInfo->TurnCount = 1;
  ASSERT_TRUE(rig.Battle().StartBattlePage(1));
  rig.Battle().UpdateBattle();
  // At turn 1 only page 3 holds. Page 1 never runs, so variable 1 stays 0.
  EXPECT_EQ(TScripterRig::Var(3), 1);
  EXPECT_EQ(TScripterRig::Var(1), 0);
  EXPECT_FALSE(rig.Battle().StartBattlePage(1));  // Each page once per battle.
  RuxgSystem->SetSwitch(7, 1);
  ASSERT_TRUE(rig.Battle().StartBattlePage(1));
  rig.Battle().UpdateBattle();
  EXPECT_EQ(TScripterRig::Var(2), 1);
  EXPECT_FALSE(rig.Battle().StartBattlePage(1));
  // A new battle clears the marks; the first eligible page starts first.
  RuxgBattleScripter->ResetPageFlags();
  RuxgSystem->SetVariable(2, 0);
  ASSERT_TRUE(rig.Battle().StartBattlePage(1));
  rig.Battle().UpdateBattle();
  EXPECT_EQ(TScripterRig::Var(2), 1);
}

TEST_F(BattleEvents, PageTurnConditions) {
  struct Case {
    int32_t every, start;
    std::set<int> turns;  // Of turns 0..8.
  };
  const Case cases[] = {
      {0, 3, {3}},
      {2, 1, {1, 3, 5, 7}},
      {2, 4, {4, 6, 8}},
  };
  for (const Case& c : cases) {
    TRuxBattleEventTrigger& trigger = Page(1, TRuxBattleEventTrigger::kTurn).Trigger;
    trigger.TurnA = c.every;
    trigger.TurnB = c.start;
    for (int turn = 0; turn <= 8; ++turn) {
      SCOPED_TRACE(testing::Message() << c.every << "/" << c.start << " turn " << turn);
      // Reset clears the ran-once marks, so every turn is judged afresh.
      RuxgBattleScripter->Reset();
      RuxgPartyInfo->TurnCount = turn;
      EXPECT_EQ(rig.Battle().StartBattlePage(1), c.turns.count(turn) == 1);
    }
  }
}

TEST_F(BattleEvents, PageConditions) {
  using T = TRuxBattleEventTrigger;
  struct Case {
    const char* what;
    uint8_t flags;
    std::function<void(TRuxBattleEventTrigger&)> trigger;
    bool holds;
  };
  RuxgSystem->SetSwitch(1, 1);
  RuxgSystem->SetVariable(3, 10);
  // Monster 1 is at 25 of its 50 HP, so its share is exactly 50 percent. The actor is set to half
  // its maximum, and that percentage is worked out the same way for the exact-range case.
  Monster(1).Hp = 25;
  TRuxgPlayerItem& actor = RuxgPlayer->Get(1);
  actor.Hp = actor.MaxHp() / 2;
  const int32_t actorPercent = actor.Hp * 100 / actor.MaxHp();
  const int32_t exhaustion = RuxgPartyInfo->Exhaustion();
  // The variable condition holds when the value reaches VariableValue (10 against 10), and the
  // exhaustion and HP ranges include both ends. Every flag that is set must hold.
  const Case cases[] = {
      {"switches A and B on", T::kSwitchA | T::kSwitchB,
       [](T& t) { t.SwitchAId = t.SwitchBId = 1; }, true},
      {"switch B off", T::kSwitchA | T::kSwitchB,
       [](T& t) {
         t.SwitchAId = 1;
         t.SwitchBId = 2;
       },
       false},
      {"variable reaches 10", T::kVariable,
       [](T& t) {
         t.VariableId = 3;
         t.VariableValue = 10;
       },
       true},
      {"variable below 11", T::kVariable,
       [](T& t) {
         t.VariableId = 3;
         t.VariableValue = 11;
       },
       false},
      {"exhaustion in range", T::kExhaustion,
       [&](T& t) {
         t.ExhaustionMin = exhaustion;
         t.ExhaustionMax = exhaustion;
       },
       true},
      {"exhaustion out of range", T::kExhaustion,
       [&](T& t) {
         t.ExhaustionMin = exhaustion + 1;
         t.ExhaustionMax = 100;
       },
       false},
      {"monster at half HP", T::kMonsterHp,
       [](T& t) {
         t.MonsterIndex = 1;
         t.MonsterHpMin = 50;
         t.MonsterHpMax = 50;
       },
       true},
      {"monster not below half", T::kMonsterHp,
       [](T& t) {
         t.MonsterIndex = 1;
         t.MonsterHpMin = 0;
         t.MonsterHpMax = 49;
       },
       false},
      {"actor HP in range", T::kActorHp,
       [&](T& t) {
         t.ActorId = 1;
         t.ActorHpMin = actorPercent;
         t.ActorHpMax = actorPercent;
       },
       true},
      {"every condition must hold", T::kSwitchA | T::kVariable,
       [](T& t) {
         t.SwitchAId = 1;
         t.VariableId = 3;
         t.VariableValue = 11;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RuxgBattleScripter->Reset();
    c.trigger(Page(1, c.flags).Trigger);
    EXPECT_EQ(rig.Battle().StartBattlePage(1), c.holds);
  }
  // A position that has no member is an error.
  RuxgBattleScripter->Reset();
  Page(1, T::kMonsterHp).Trigger.MonsterIndex = 5;
  EXPECT_THROW(rig.Battle().StartBattlePage(1), std::runtime_error);
}

TEST_F(BattleEvents, PagesPastTheHundredthNeverRun) {
  // Pages 1 to kPages are given no condition, so none of them can run and none hides the pages
  // checked below.
  for (int id = 1; id <= TRuxgBattleScriptState::kPages; ++id) Page(id, 0);
  // Variable 3 at least 0: holds.
  Page(TRuxgBattleScriptState::kPages + 1, TRuxBattleEventTrigger::kVariable).Trigger.VariableId =
      3;
  // Page kPages + 1 holds but is past the page limit, so nothing starts. Giving page kPages the
  // same condition makes a page start.
  EXPECT_FALSE(rig.Battle().StartBattlePage(1));
  Page(TRuxgBattleScriptState::kPages, TRuxBattleEventTrigger::kVariable).Trigger.VariableId = 3;
  EXPECT_TRUE(rig.Battle().StartBattlePage(1));
}
