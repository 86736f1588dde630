// The battle scene run headless: escape chance, escapes, first strike, victory
// rewards and counters, defeat, the timer's abort and the message pause.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "base/GameRandom.h"
#include "base/ProgramFlags.h"
#include "battle/LS_Battle.h"
#include "device/Devices.h"
#include "interpreter/ScripterRig.h"
#include "screens/LS_Debug.h"
#include "shell/GameScenes.h"
#include "ui/GameMessage.h"
#include "ui/RigGame.h"
#include "world/LGD_Monster.h"
#include "world/LGD_Player.h"

namespace {

using scriptertest::TScripterRig;

// The scripter rig's world on the map with the program's message window and pool and
// a battle scene; keys come from a script read at every frame tick.
struct TBattleSceneRig : TScripterRig {
  explicit TBattleSceneRig(const TRuxSceneFlags& flags = {}) : scene(played.game, flags) {
    played.game.SetScenes(*field, scene);
    MessageWindow = &window;
    MessagePool = &pool;
    BattleScene = &scene;
    scene.Request.CanEscape = 1;
    draw.ScreenBoard()->Brightness = 100;
    draw.OnTickBegin = [this](uint64_t tick) { ApplyScript(tick); };
    // Party: actors 1 and 2 of the world's database, agility 20 each.
    for (int id = 1; id <= 2; ++id)
      dataBase.Player().GetOrCreate(id)->Name = "Actor" + std::to_string(id);
    saveData->Player().ResetActors();
    while (saveData->PartyInfo().MemberCount > 0)
      saveData->PartyInfo().RemoveMember(saveData->PartyInfo().MemberID(0));
    for (int id = 1; id <= 2; ++id) {
      saveData->PartyInfo().AddMember(id);
      SetAgility(saveData->Player().Get(id), 20);
      saveData->Player().Get(id).RecoverAll();
    }
    for (int id = 1; id <= 4; ++id)
      dataBase.Item().GetOrCreate(id)->Name = "Item" + std::to_string(id);
    dataBase.Status().GetOrCreate(1)->Name = "Down";
  }
  ~TBattleSceneRig() {
    draw.OnTickBegin = nullptr;
    BattleScene = nullptr;
    MessageWindow = nullptr;
    MessagePool = nullptr;
  }

  // The script's keys for this tick, sampled as a frame tick does.
  void ApplyScript(uint64_t tick) {
    if (limit && tick > limit)
      throw std::runtime_error("the battle waits for keys that never come");
    const std::set<int> keys = script ? script(tick) : std::set<int>{};
    for (int key : m_held)
      if (!keys.count(key)) host.SetKeyDown(key, false);
    for (int key : keys) host.SetKeyDown(key, true);
    m_held = keys;
    input.Sample();
  }
  static void SetAgility(TRuxgPlayerItem& actor, int32_t agility) {
    actor.AgilityBonus += agility - actor.Agility();
  }

  // A monster of the database; every monster has the default action, a plain attack.
  TRuxMonsterItem& Monster(int id, int32_t agility, int32_t maxHp = 10) {
    TRuxMonsterItem& monster = *dataBase.Monster().GetOrCreate(id);
    monster.Name = "Monster" + std::to_string(id);
    monster.Agility = agility;
    monster.MaxHp = maxHp;
    return monster;
  }
  // Troop 1 with these monsters (a hidden one with a negative ID).
  void Troop(std::initializer_list<int> monsters) {
    TRuxMonGroupItem& troop = *dataBase.MonGroup().GetOrCreate(1);
    int position = 0;
    for (int monster : monsters) {
      TRuxMonGroupMonsterItem& member = *troop.Members.GetOrCreate(++position);
      member.MonsterId = monster < 0 ? -monster : monster;
      member.Hidden = monster < 0;
      member.X = 60 * position;
      member.Y = 80;
    }
    scene.Request.TroopId = 1;
  }
  // Enters the battle as the field's start would: the frame loop's passes with the
  // scene current, until it leaves or the frames are spent.
  void Run(int frames) {
    saveData->System().Scene = TRuxgSystem::kSceneBattle;
    // A scene that waits inside one frame for keys that never come fails the test
    // instead of hanging it.
    limit = draw.Ticks() + 5000;
    for (int frame = 0; frame < frames && saveData->System().Scene == TRuxgSystem::kSceneBattle;
         ++frame) {
      input.Poll();
      scene.Update();
      if (saveData->System().Scene != TRuxgSystem::kSceneBattle) break;
      scene.Draw();
      draw.Present();
      draw.WaitFrame();
    }
  }
  // One press of the key, seen by the frame after the next; the scene takes it in that
  // frame (and runs whatever it starts to its end or its next wait for the player).
  void Tap(int key) {
    const uint64_t at = draw.Ticks() + 1;
    script = [key, at](uint64_t tick) { return tick == at ? std::set<int>{key} : std::set<int>{}; };
    Run(2);
  }
  // The keys pressed one after another, one every `spacing` ticks from the next tick
  // on, whatever loop of the scene runs then; then `after` frames more.
  void Press(std::vector<int> keys, int after = 0, uint64_t spacing = 12) {
    const uint64_t start = draw.Ticks();
    script = [keys, start, spacing](uint64_t tick) {
      const uint64_t step = tick - start;
      if (step % spacing != 1 || step / spacing >= keys.size()) return std::set<int>{};
      return std::set<int>{keys[step / spacing]};
    };
    Run(int(spacing * keys.size()) + 2 + after);
  }
  // The key pressed on every other tick: each press is new.
  static std::function<std::set<int>(uint64_t)> Tapping(int key) {
    return [key](uint64_t tick) { return tick % 2 == 0 ? std::set<int>{key} : std::set<int>{}; };
  }

  TRigGame played{draw, input, dataBase, mapTree, map, *saveData};
  TRuxMessageWindow& window = played.messageWindow;
  TRuxMessagePool& pool = played.messagePool;
  TRuxBattleScene scene;
  std::function<std::set<int>(uint64_t)> script;
  uint64_t limit = 0;

private:
  std::set<int> m_held;
};

TEST(BattleScene, EscapeChanceComparesTheTroopsAgilityWithTheParty) {
  struct Case {
    int32_t monsterAgility;
    int32_t expected;
  };
  // Party agility 20: 150 - monster / party x 100, kept within 0..100.
  for (const Case c : {Case{30, 0}, Case{10, 100}, Case{25, 25}, Case{21, 45}}) {
    SCOPED_TRACE(c.monsterAgility);
    TBattleSceneRig rig;
    rig.Monster(1, c.monsterAgility);
    rig.Troop({1});
    rig.Run(1);
    EXPECT_TRUE(rig.scene.Started);
    EXPECT_EQ(rig.scene.Phase, TRuxBattleScene::kPartyCommand);
    EXPECT_EQ(rig.scene.EscapeChance, c.expected);
  }
}

TEST(BattleScene, AFailedEscapeRaisesTheChanceByTenAndTheMonstersAct) {
  TBattleSceneRig rig;
  rig.Monster(1, 30);  // Chance 0.
  rig.Troop({1});
  rig.Run(1);
  ASSERT_EQ(rig.scene.EscapeChance, 0);
  rig.Tap(VirtualKey::Up);  // The cursor wraps to the escape command.
  ASSERT_EQ(rig.scene.PartyCommandWindow.Index, 2);
  rig.Tap(VirtualKey::Enter);
  EXPECT_EQ(rig.scene.EscapeChance, 10);
  EXPECT_EQ(rig.scene.Phase, TRuxBattleScene::kExecution);
  EXPECT_EQ(rig.saveData->PartyInfo().TurnCount, 1);
  EXPECT_EQ(rig.saveData->System().Scene, TRuxgSystem::kSceneBattle);
  // The monster chose its attack for the turn; the party does nothing.
  EXPECT_EQ(rig.saveData->Monster().At(0).Action.Kind, TRuxgUnitActItem::kBasic);
  EXPECT_EQ(rig.saveData->Player().Get(1).Action.Kind, TRuxgUnitActItem::kNone);
}

TEST(BattleScene, AFirstStrikeAlwaysEscapes) {
  TBattleSceneRig rig;
  rig.Monster(1, 30);
  rig.Troop({1});
  rig.scene.Request.FirstStrike = 1;
  uint8_t outcome = 255;
  rig.scene.Request.OutcomeSlot = TRuxResultSlot([&outcome] { return &outcome; });
  rig.Run(1);
  rig.Tap(VirtualKey::Up);
  ASSERT_EQ(rig.scene.PartyCommandWindow.Index, 2);
  rig.Tap(VirtualKey::Enter);
  EXPECT_EQ(outcome, TRuxBattleScene::kEscape);
  EXPECT_EQ(rig.saveData->System().Scene, TRuxgSystem::kSceneField);
  EXPECT_EQ(rig.saveData->PartyInfo().EscapeCount, 1);
  EXPECT_EQ(rig.saveData->PartyInfo().BattleCount, 1);
  EXPECT_FALSE(rig.scene.Started);
}

TEST(BattleScene, AFirstStrikeKeepsTheMonstersStillForTheFirstTurnOnly) {
  TBattleSceneRig rig;
  rig.Monster(1, 10, 999);  // Outlasts the party's attacks of the first turn.
  rig.Troop({1});
  rig.scene.Request.FirstStrike = 1;
  rig.Run(1);
  rig.Tap(VirtualKey::Down);
  ASSERT_EQ(rig.scene.PartyCommandWindow.Index, 1);
  rig.Tap(VirtualKey::Enter);  // The automatic battle.
  ASSERT_EQ(rig.scene.Phase, TRuxBattleScene::kExecution);
  EXPECT_EQ(rig.saveData->Monster().At(0).Action.Kind, TRuxgUnitActItem::kNone);
  // The turn order (party first, then the troop) is sorted by speed.
  ASSERT_EQ(rig.scene.TurnOrder.size(), 3u);
  for (size_t i = 1; i < rig.scene.TurnOrder.size(); ++i)
    EXPECT_GE(rig.scene.TurnOrder[i - 1]->Speed, rig.scene.TurnOrder[i]->Speed);
  // The turn runs out and the next one starts without the first strike.
  rig.script = nullptr;
  rig.Run(4);
  ASSERT_EQ(rig.scene.Phase, TRuxBattleScene::kPartyCommand);
  EXPECT_EQ(rig.scene.Request.FirstStrike, 0);
  rig.Tap(VirtualKey::Down);
  rig.Tap(VirtualKey::Enter);
  ASSERT_EQ(rig.scene.Phase, TRuxBattleScene::kExecution);
  EXPECT_EQ(rig.saveData->PartyInfo().TurnCount, 2);
  EXPECT_EQ(rig.saveData->Monster().At(0).Action.Kind, TRuxgUnitActItem::kBasic);
}

TEST(BattleScene, TheActorsCommandsFillTheirActions) {
  TBattleSceneRig rig;
  rig.Monster(1, 10);
  rig.Troop({-1, 1, 1});  // Position 0 is hidden: the target list starts at 1.
  TRuxSkillItem& skill = *rig.dataBase.Skill().GetOrCreate(1);
  skill.Name = "Cheer";
  skill.Scope = 4;
  rig.saveData->Player().Get(1).LearnSkill(1);
  TRuxItemRecord& medicine = rig.dataBase.Item().Get(1);
  medicine.Type = TRuxItemRecord::kMedicine;
  medicine.Scope = 1;
  rig.saveData->PartyInfo().AddItem(1, 1);
  rig.Run(1);
  const TRuxgUnitActItem& first = rig.saveData->Player().Get(1).Action;
  const TRuxgUnitActItem& second = rig.saveData->Player().Get(2).Action;

  // Fight, attack, the second row of the target list.
  rig.Press({VirtualKey::Enter, VirtualKey::Enter, VirtualKey::Down, VirtualKey::Enter});
  EXPECT_EQ(rig.scene.Phase, TRuxBattleScene::kActorCommand);
  EXPECT_EQ(rig.scene.ActorIndex, 1);
  EXPECT_EQ(first.Kind, TRuxgUnitActItem::kBasic);
  EXPECT_EQ(first.BasicType, TRuxgUnitActItem::kAttack);
  EXPECT_EQ(first.TargetKind, TRuxgUnitActItem::kOneMonster);
  EXPECT_EQ(first.TargetIndex, 2);

  // Back to the first actor, who casts the skill on the whole party; the second
  // uses the medicine on everybody, and the turn runs.
  rig.Press({VirtualKey::Escape});
  EXPECT_EQ(rig.scene.ActorIndex, 0);
  rig.Press({VirtualKey::Down, VirtualKey::Enter, VirtualKey::Enter});
  EXPECT_EQ(first.Kind, TRuxgUnitActItem::kSkill);
  EXPECT_EQ(first.SkillId, 1);
  EXPECT_EQ(first.TargetKind, TRuxgUnitActItem::kAllActors);
  rig.Press(
      {VirtualKey::Down, VirtualKey::Down, VirtualKey::Down, VirtualKey::Enter, VirtualKey::Enter});
  EXPECT_EQ(second.Kind, TRuxgUnitActItem::kItem);
  EXPECT_EQ(second.ItemId, 1);
  EXPECT_EQ(second.TargetKind, TRuxgUnitActItem::kAllActors);
  EXPECT_EQ(rig.saveData->PartyInfo().TurnCount, 1);
}

TEST(BattleScene, VictoryPaysThePresentMonstersToTheLivingMembers) {
  TBattleSceneRig rig;
  for (int id = 5; id <= 6; ++id)
    rig.dataBase.Item().GetOrCreate(id)->Name = "Item" + std::to_string(id);
  // One drop roll 0..99 per shown monster with a drop item, in troop order.
  RandomSeed(5);
  int32_t rolls[4];
  for (int32_t& roll : rolls) roll = RandomInt(100);
  ASSERT_GT(rolls[1], 0);
  ASSERT_GT(rolls[2], 0);
  ASSERT_GT(rolls[3], 0);
  struct Drop {
    int32_t exp, gold, item, chance;
  };
  const Drop drops[] = {
      {10, 5, 3, 100},          // Always found.
      {20, 7, 4, 0},            // Found only on a roll of 0.
      {0, 0, 5, rolls[2]},      // Found: the chance reaches the roll.
      {0, 0, 6, rolls[3] - 1},  // Missed by one.
  };
  int id = 0;
  for (const Drop& drop : drops) {
    // Monsters without HP are beaten as soon as the battle looks.
    TRuxMonsterItem& monster = rig.Monster(++id, 10, 0);
    monster.Exp = drop.exp;
    monster.Gold = drop.gold;
    monster.DropItem = drop.item;
    monster.DropChance = drop.chance;
  }
  TRuxMonsterItem& hidden = rig.Monster(5, 10);
  hidden.Exp = 1000;
  hidden.Gold = 1000;
  rig.Troop({1, 2, -5, 3, 4});
  TRuxgPlayerItem& living = rig.saveData->Player().Get(1);
  TRuxgPlayerItem& fallen = rig.saveData->Player().Get(2);
  fallen.AddState(1);
  const int32_t livingExp = living.Exp, fallenExp = fallen.Exp,
                gold = rig.saveData->PartyInfo().Gold;
  RandomSeed(5);
  rig.script = TBattleSceneRig::Tapping(VirtualKey::Enter);
  rig.Run(3);
  EXPECT_EQ(rig.saveData->System().Scene, TRuxgSystem::kSceneField);
  EXPECT_EQ(living.Exp, livingExp + 30);
  EXPECT_EQ(fallen.Exp, fallenExp);
  EXPECT_EQ(rig.saveData->PartyInfo().Gold, gold + 12);
  EXPECT_EQ(rig.saveData->PartyInfo().QuantityOf(3), 1);
  EXPECT_EQ(rig.saveData->PartyInfo().QuantityOf(4), 0);
  EXPECT_EQ(rig.saveData->PartyInfo().QuantityOf(5), 1);
  EXPECT_EQ(rig.saveData->PartyInfo().QuantityOf(6), 0);
  EXPECT_EQ(rig.saveData->PartyInfo().WinCount, 1);
  EXPECT_EQ(rig.saveData->PartyInfo().BattleCount, 1);
  EXPECT_EQ(rig.saveData->PartyInfo().DefeatCount + rig.saveData->PartyInfo().EscapeCount, 0);
  EXPECT_TRUE(MessagePool->Lines.empty());
  EXPECT_FALSE(MessageWindow->IsVisible());
}

TEST(BattleScene, DefeatReturnsToTheMapOnlyWhenTheBattleSaysSo) {
  for (const uint8_t continues : {uint8_t{1}, uint8_t{0}}) {
    SCOPED_TRACE(int(continues));
    TBattleSceneRig rig;
    rig.Monster(1, 10);
    rig.Troop({1});
    // Incapacitation without natural recovery: nobody can ever act again.
    TRuxStatusItem& down = *rig.dataBase.Status().GetOrCreate(1);
    down.Restriction = 1;
    down.RecoveryChance = 0;
    for (int id = 1; id <= 2; ++id) rig.saveData->Player().Get(id).AddState(1);
    rig.scene.Request.DefeatContinues = continues;
    uint8_t outcome = 255;
    rig.scene.Request.OutcomeSlot = TRuxResultSlot([&outcome] { return &outcome; });
    rig.script = TBattleSceneRig::Tapping(VirtualKey::Enter);
    rig.Run(3);
    EXPECT_EQ(outcome, TRuxBattleScene::kDefeat);
    EXPECT_EQ(rig.saveData->System().Scene,
              continues ? TRuxgSystem::kSceneField : TRuxgSystem::kSceneGameOver);
    EXPECT_EQ(rig.saveData->PartyInfo().DefeatCount, continues ? 1 : 0);
    EXPECT_EQ(rig.saveData->PartyInfo().BattleCount, continues ? 1 : 0);
  }
}

TEST(BattleScene, TheTimerRunningOutAbortsTheBattle) {
  TBattleSceneRig rig;
  rig.Monster(1, 10);
  rig.Troop({1});
  rig.saveData->PartyInfo().SetTimerSeconds(1);
  rig.saveData->PartyInfo().StartTimer(true, true);
  uint8_t outcome = 255;
  rig.scene.Request.OutcomeSlot = TRuxResultSlot([&outcome] { return &outcome; });
  rig.Run(200);
  EXPECT_EQ(outcome, TRuxBattleScene::kAborted);
  EXPECT_EQ(rig.saveData->System().Scene, TRuxgSystem::kSceneField);
  EXPECT_EQ(rig.saveData->PartyInfo().BattleCount, 1);
  EXPECT_EQ(rig.saveData->PartyInfo().WinCount + rig.saveData->PartyInfo().EscapeCount +
                rig.saveData->PartyInfo().DefeatCount,
            0);
}

TEST(BattleScene, ABattleEventThatEndsTheBattleAbortsIt) {
  TBattleSceneRig rig;
  rig.Monster(1, 10);
  rig.Troop({1});
  TRuxBattleEventPageItem& page = rig.dataBase.MonGroup().Get(1).Pages.Get(1);
  page.Trigger.Flags = TRuxBattleEventTrigger::kSwitchA;
  page.Trigger.SwitchAId = 1;
  page.Commands =
      scriptertest::Script({scriptertest::SetVar(0, 1, 7), scriptertest::Cmd(ecEndBattle, 0),
                            scriptertest::SetVar(0, 1, 8)});
  rig.saveData->System().SetSwitch(1, 1);
  uint8_t outcome = 255;
  rig.scene.Request.OutcomeSlot = TRuxResultSlot([&outcome] { return &outcome; });
  rig.Run(1);
  EXPECT_EQ(TScripterRig::Var(1), 7);
  EXPECT_EQ(outcome, TRuxBattleScene::kAborted);
  EXPECT_EQ(rig.saveData->System().Scene, TRuxgSystem::kSceneField);
  EXPECT_EQ(rig.saveData->PartyInfo().BattleCount, 1);
  EXPECT_EQ(rig.saveData->PartyInfo().WinCount + rig.saveData->PartyInfo().EscapeCount +
                rig.saveData->PartyInfo().DefeatCount,
            0);
}

TEST(BattleScene, F9InTestPlayOpensTheDebugScreenWhichReturnsToTheBattle) {
  TBattleSceneRig rig({.TestPlay = true});
  rig.Monster(1, 10);
  rig.Troop({1});
  rig.Run(1);
  auto debug = std::make_unique<TRuxDebugScene>(rig.played.game);
  const TRuxDebugScene& screen = *debug;
  SetSceneObject(TRuxDebugScene::kSceneNumber, std::move(debug));
  // F9 for one tick; cancel ten ticks later leaves the debug screen.
  const uint64_t at = rig.draw.Ticks() + 1;
  int sceneMeanwhile = -1;
  rig.script = [at, &sceneMeanwhile, &rig](uint64_t tick) {
    if (tick == at + 5) sceneMeanwhile = rig.saveData->System().Scene;
    if (tick == at) return std::set<int>{VirtualKey::F9};
    if (tick == at + 10) return std::set<int>{VirtualKey::Escape};
    return std::set<int>{};
  };
  rig.Run(3);
  EXPECT_EQ(sceneMeanwhile, TRuxgSystem::kSceneDebug);
  EXPECT_FALSE(screen.Entered);
  EXPECT_EQ(rig.saveData->System().Scene, TRuxgSystem::kSceneBattle);
  EXPECT_EQ(rig.scene.Phase, TRuxBattleScene::kPartyCommand);
  EXPECT_GE(rig.draw.Ticks(), at + 11);
  SetSceneObject(TRuxDebugScene::kSceneNumber, nullptr);
}

TEST(BattleScene, PauseEndsEarlyOnDecisionOrShiftAndWaitsWhileCancelIsHeld) {
  struct Case {
    const char* keys;
    std::set<int> held;
    uint64_t releaseAfter;  // Ticks after the start at which the keys are let go.
    uint64_t expected;
  };
  const Case cases[] = {
      {"none", {}, 0, 90},
      {"decision", {VirtualKey::Enter}, 1000, 30},
      {"shift", {VirtualKey::Shift}, 1000, 30},
      // Frames 91..150 see cancel held; frame 151 sees it let go.
      {"cancel", {VirtualKey::Escape}, 150, 151},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TBattleSceneRig rig;
    const uint64_t start = rig.draw.Ticks();
    rig.script = [&c, start](uint64_t tick) {
      return tick < start + c.releaseAfter ? c.held : std::set<int>{};
    };
    rig.ApplyScript(start);
    rig.scene.Pause(30, 90);
    EXPECT_EQ(rig.draw.Ticks() - start, c.expected);
  }
}

}  // namespace
