// The switch, variable, timer, gold, item and key-input commands.
#include <gtest/gtest.h>

#include <map>

#include "base/GameRandom.h"
#include "data/LD_Status.h"
#include "interpreter/ScripterRig.h"
#include "ui/GameMessage.h"
#include "world/LGD_Monster.h"
#include "world/LGD_Player.h"

namespace {

using namespace scriptertest;

// Starts a list and runs it in one main update; the assertion records a failure when a command is
// still waiting afterwards, though only this helper returns early.
void RunList(TScripterRig& rig, const TRuxEventScriptList& list) {
  RuxgScripter->StartList(0, list);
  rig.Main().UpdateMain();
  ASSERT_FALSE(RuxgScripter->IsRunning());
}

TEST(LGD_ScripterParty, ChangeVariables) {
  struct Case {
    const char* name;
    std::map<int, int32_t> before;
    std::vector<int32_t> params;
    std::map<int, int32_t> after;  // Variables 1..6 not named are 0.
  };
  // Parameters: P[0] target kind (0 one variable, 1 a range, 2 the variable whose id variable P[1]
  // holds), P[1] and P[2] first and last id, P[3] operation (0 set, 1 add, 2 subtract, 3 multiply,
  // 4 divide, 5 modulo), P[4] operand kind (0 constant, 1 variable, 2 variable through variable),
  // P[5] its value. Results stay within -999999..999999, so 999999 x 999999 gives 999999.
  const Case cases[] = {
      {"set", {}, {0, 1, 0, 0, 0, 42}, {{1, 42}}},
      {"add", {{1, 5}}, {0, 1, 0, 1, 0, 3}, {{1, 8}}},
      {"subtract", {{1, 5}}, {0, 1, 0, 2, 0, 7}, {{1, -2}}},
      {"multiply", {{1, 5}}, {0, 1, 0, 3, 0, -4}, {{1, -20}}},
      {"divide truncates", {{1, -7}}, {0, 1, 0, 4, 0, 2}, {{1, -3}}},
      {"modulo takes the sign of the value", {{1, -7}}, {0, 1, 0, 5, 0, 3}, {{1, -1}}},
      {"divide by 0 divides by 1", {{1, 9}}, {0, 1, 0, 4, 0, 0}, {{1, 9}}},
      {"modulo by 0 gives 0", {{1, 9}}, {0, 1, 0, 5, 0, 0}, {{1, 0}}},
      {"unknown operation leaves it", {{1, 9}}, {0, 1, 0, 6, 0, 4}, {{1, 9}}},
      {"a product clamps without overflow", {{1, 999999}}, {0, 1, 0, 3, 0, 999999}, {{1, 999999}}},
      {"clamped below", {{1, -999999}}, {0, 1, 0, 2, 0, 5}, {{1, -999999}}},
      {"a range", {}, {1, 2, 4, 0, 0, 3}, {{2, 3}, {3, 3}, {4, 3}}},
      {"a reversed range changes nothing", {}, {1, 5, 3, 0, 0, 3}, {}},
      {"an operand in the range sees values already written",
       {{1, 1}, {2, 1}, {3, 1}},
       {1, 1, 3, 1, 1, 1},
       {{1, 2}, {2, 3}, {3, 3}}},
      {"the target named by a variable", {{1, 5}}, {2, 1, 0, 0, 0, 8}, {{1, 5}, {5, 8}}},
      {"operand from a variable", {{2, 6}}, {0, 1, 0, 0, 1, 2}, {{1, 6}, {2, 6}}},
      {"operand through a variable",
       {{2, 3}, {3, 11}},
       {0, 1, 0, 0, 2, 2},
       {{1, 11}, {2, 3}, {3, 11}}},
      {"unknown operand kind is 0", {{1, 4}}, {0, 1, 0, 1, 9, 5}, {{1, 4}}},
  };
  // Worked values: -7 / 2 gives -3 and -7 % 3 gives -1. In the range 1..3 adding variable 1,
  // variable 1 becomes 2 first, so variables 2 and 3 each get 1 + 2 = 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScripterRig rig;
    // Each case starts from a fresh rig, so only the variables listed in before are non-zero.
    for (const auto& [id, value] : c.before) RuxgSystem->SetVariable(id, value);
    RunList(rig, Script({Cmd(ecChangeVariables, 0, c.params)}));
    for (int id = 1; id <= 6; ++id) {
      const auto it = c.after.find(id);
      EXPECT_EQ(rig.Var(id), it == c.after.end() ? 0 : it->second) << "variable " << id;
    }
  }
}

// One command sets variables 1..20 with operand kind 3, a roll between P[5] and P[6], here given
// high bound first. The fixed seed makes the rolls repeatable.
TEST(LGD_ScripterParty, RandomOperandsRollPerTargetWithinEitherOrder) {
  TScripterRig rig;
  RandomSeed(11);
  RunList(rig, Script({Cmd(ecChangeVariables, 0, {1, 1, 20, 0, 3, 1000000, 1})}));
  std::set<int32_t> values;
  for (int id = 1; id <= 20; ++id) {
    EXPECT_GE(rig.Var(id), 1);
    EXPECT_LE(rig.Var(id), 999999);  // Within the roll, then clamped.
    values.insert(rig.Var(id));
  }
  // More than one distinct value shows that each target rolls for itself rather than all sharing
  // one roll.
  EXPECT_GT(values.size(), 1u);
  std::set<int32_t> dice;
  // Two hundred rolls of 1..6 into variable 1 are expected to reach every face, and the seed keeps
  // that outcome fixed.
  for (int roll = 0; roll < 200; ++roll) {
    RunList(rig, Script({Cmd(ecChangeVariables, 0, {0, 1, 0, 0, 3, 6, 1})}));
    dice.insert(rig.Var(1));
  }
  EXPECT_EQ(dice, (std::set<int32_t>{1, 2, 3, 4, 5, 6}));
}

// Operand kinds 4, 6 and 7 read the game. Kind 4 reads an item's quantity. Kind 6 reads a field of
// the character P[5] names, with 10001 used for the party here. Kind 7, with P[5] alone, reads
// gold, timer seconds, party size, save count or battles.
TEST(LGD_ScripterParty, OperandsFromTheWorld) {
  struct Case {
    const char* name;
    std::vector<int32_t> operand;  // P[4], P[5], P[6]
    int32_t value;
  };
  const Case cases[] = {
      {"item held", {4, 3, 0}, 7},
      {"party map", {6, 10001, 0}, 1},
      {"party x", {6, 10001, 1}, 5},
      {"party y", {6, 10001, 2}, 5},
      {"party facing as a keypad number", {6, 10001, 3}, 4},
      {"party screen x", {6, 10001, 4}, 5 * 16 + 8},  // A 20 x 15 map never scrolls.
      {"party screen y", {6, 10001, 5}, 6 * 16},
      {"character field out of range", {6, 10001, 6}, 0},
      {"gold", {7, 0}, 250},
      {"timer seconds", {7, 1}, 30},
      {"party size", {7, 2}, 1},
      {"save count", {7, 3}, 2},
      {"battles", {7, 4}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScripterRig rig;
    RuxgPartyInfo->AddItem(3, 7);
    RuxgPartyInfo->AddGold(250);
    RuxgPartyInfo->SetTimerSeconds(30);
    RuxgSystem->SaveCount = 2;
    RuxgParty->Facing = 3;
    // P[0..3] = 0, 1, 0, 0 sets variable 1. The case's operand kind and arguments fill P[4]
    // onwards, so kind 7 operands end at P[5].
    std::vector<int32_t> params = {0, 1, 0, 0};
    params.insert(params.end(), c.operand.begin(), c.operand.end());
    RunList(rig, Script({Cmd(ecChangeVariables, 0, params)}));
    EXPECT_EQ(rig.Var(1), c.value);
  }
}

TEST(LGD_ScripterParty, OperandsFromTheTroop) {
  TScripterRig rig;
  // Troop 1 holds two copies of monster 1, whose stats all differ so each field case tells them
  // apart. Member 1's current HP and SP are then lowered below their maxima.
  TRuxMonsterItem& record = *rig.dataBase.Monster().GetOrCreate(1);
  record.MaxHp = 50;
  record.MaxSp = 20;
  record.Attack = 31;
  record.Defense = 12;
  record.Spirit = 13;
  record.Agility = 14;
  TRuxMonGroupItem& troop = *rig.dataBase.MonGroup().GetOrCreate(1);
  for (int i = 0; i < 2; ++i) troop.Members.AddNew()->MonsterId = 1;
  RuxgMonster->SetUp(1);
  RuxgMonster->At(1).Hp = 7;
  RuxgMonster->At(1).Sp = 3;
  // Fields 0..7 of member 1: HP, SP, max HP, max SP, attack, defense, spirit, agility.
  const int32_t values[] = {7, 3, 50, 20, 31, 12, 13, 14, 0};
  // Operand kind 8 reads field P[6] of troop member P[5]. Field 8 lies past the eight listed
  // fields and reads 0.
  for (int field = 0; field < 9; ++field) {
    SCOPED_TRACE(field);
    RunList(rig, Script({Cmd(ecChangeVariables, 0, {0, 1, 0, 0, 8, 1, field})}));
    EXPECT_EQ(rig.Var(1), values[field]);
  }
  // Member 2 is expected to throw out of UpdateMain with the invalid-monster message; FAIL catches
  // the case where nothing is thrown.
  try {
    RunList(rig, Script({Cmd(ecChangeVariables, 0, {0, 1, 0, 0, 8, 2, 0})}));
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), Msg::kInvalidMonsterChara);
  }
}

TEST(LGD_ScripterParty, ChangeSwitches) {
  struct Case {
    const char* name;
    std::set<int> before;
    std::vector<int32_t> params;
    std::set<int> after;
  };
  // Switch parameters follow the variable layout: P[0] target kind, P[1] and P[2] the range, and
  // P[3] 0 on, 1 off, 2 toggle. Toggling 1..4 while 2 and 3 are on leaves 1 and 4 on.
  const Case cases[] = {
      {"on", {}, {0, 2, 0, 0}, {2}},
      {"off", {2, 3}, {0, 2, 0, 1}, {3}},
      {"toggle a range", {2, 3}, {1, 1, 4, 2}, {1, 4}},
      {"a reversed range changes nothing", {2}, {1, 4, 1, 0}, {2}},
      {"unknown operation leaves it", {2}, {0, 2, 0, 3}, {2}},
      {"the switch named by variable 1 (value 5)", {}, {2, 1, 0, 0}, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScripterRig rig;
    // Variable 1 holds 5 in every case, which is the switch that target kind 2 names.
    RuxgSystem->SetVariable(1, 5);
    for (int id : c.before) RuxgSystem->SetSwitch(id, 1);
    RunList(rig, Script({Cmd(ecChangeSwitches, 0, c.params)}));
    std::set<int> on;
    for (int id = 1; id <= 8; ++id)
      if (RuxgSystem->GetSwitch(id)) on.insert(id);
    EXPECT_EQ(on, c.after);
  }
}

TEST(LGD_ScripterParty, HugeRangesStopAtWhatCanBeStored) {
  TScripterRig rig;
  // The range -2000000000..2000000000 is cut to the ids that exist, so id 1 and the highest
  // variable and switch ids are all set.
  RunList(rig, Script({Cmd(ecChangeVariables, 0, {1, -2000000000, 2000000000, 0, 0, 1}),
                       Cmd(ecChangeSwitches, 0, {1, -2000000000, 2000000000, 0})}));
  EXPECT_EQ(rig.Var(1), 1);
  EXPECT_EQ(rig.Var(TRuxgSystem::kMaxVariables), 1);
  EXPECT_EQ(RuxgSystem->GetSwitch(TRuxgSystem::kMaxSwitches), 1);
}

TEST(LGD_ScripterParty, TimerGoldAndItems) {
  TScripterRig rig;
  // Variable 9 holds 40 and is used three times: as the timer's seconds, as the gold subtracted
  // (500 - 40 = 460), and as the id of the item given 200 of, which stops at 99. Item 4 gains 3
  // and then loses 1.
  RuxgSystem->SetVariable(9, 40);
  RunList(rig, Script({
                   Cmd(ecControlTimer, 0, {0, 1, 9}),        // Seconds from variable 9.
                   Cmd(ecControlTimer, 0, {1, 0, 0, 1, 0}),  // Start, shown, not in battle.
                   Cmd(ecChangeGold, 0, {0, 0, 500}),
                   Cmd(ecChangeGold, 0, {1, 1, 9}),  // Minus variable 9.
                   Cmd(ecChangeItems, 0, {0, 0, 4, 0, 3}), Cmd(ecChangeItems, 0, {1, 0, 4, 0, 1}),
                   Cmd(ecChangeItems, 0, {0, 1, 9, 0, 200}),  // Item 40: at most 99.
               }));
  EXPECT_EQ(RuxgPartyInfo->TimerSeconds(), 40);
  EXPECT_TRUE(RuxgPartyInfo->TimerRunning);
  EXPECT_TRUE(RuxgPartyInfo->TimerVisible);
  EXPECT_FALSE(RuxgPartyInfo->TimerInBattle);
  EXPECT_EQ(RuxgPartyInfo->Gold, 460);
  EXPECT_EQ(RuxgPartyInfo->QuantityOf(4), 2);
  EXPECT_EQ(RuxgPartyInfo->QuantityOf(40), 99);
  // P[0] = 2 stops the timer. Subtracting 9999 from 460 gold leaves 0 rather than a negative
  // amount.
  RunList(rig, Script({Cmd(ecControlTimer, 0, {2}), Cmd(ecChangeGold, 0, {1, 0, 9999})}));
  EXPECT_FALSE(RuxgPartyInfo->TimerRunning);
  EXPECT_EQ(RuxgPartyInfo->Gold, 0);
}

TEST(LGD_ScripterParty, KeyInputWithoutWaitingReadsHeldKeys) {
  TScripterRig rig;
  rig.Keys({VirtualKey::Left});
  // Without waiting, the command reads the keys held in this frame: holding Left stores 2 in
  // variable 3, and the list ends within the same update.
  RunList(rig, Script({Cmd(ecKeyInput, 0, {3, 0, 1, 0, 0})}));
  EXPECT_EQ(rig.Var(3), 2);
  EXPECT_FALSE(RuxgScripter->WaitingForKey);
  rig.Keys({});
  // With no key held, the same variable reads 0 even with the later parameters set.
  RunList(rig, Script({Cmd(ecKeyInput, 0, {3, 0, 1, 1, 1})}));
  EXPECT_EQ(rig.Var(3), 0);
}

}  // namespace

namespace {

TEST(LGD_ScripterParty, PartyAndActorCommands) {
  TScripterRig rig;
  rig.dataBase.Player().GetOrCreate(2)->Name = "Mira";
  RuxgPlayer->ResetActors();
  TRuxgPlayerItem& ren = RuxgPlayer->Get(1);
  ren.Hp = ren.MaxHp();
  const int32_t maxHp = ren.MaxHp();
  // Attack 200 x defense / 400 cancels out: the damage is half the HP.
  const int32_t attack = maxHp / 2 + 200 * ren.Defense() / 400;
  RunList(
      rig,
      Script({
          Cmd(ecDealDamage, 0, {1, 1, attack, 200, 0, 0, 1, 3}),  // Damage into variable 3.
          Cmd(ecChangeParty, 0, {0, 0, 2}),                       // Actor 2 joins.
          Cmd(ecChangeVariables, 0, {0, 1, 0, 0, 7, 2}),          // Party size.
          Cmd(ecChangeActorName, 0, {1}, "Renard"),
          Cmd(ecChangeLevel, 0, {1, 1, 0, 0, 2, 0}),         // Actor 1 gains 2 levels.
          Cmd(ecChangeVariables, 0, {0, 2, 0, 0, 5, 1, 0}),  // Its level.
          Cmd(ecConditionalBranch, 0, {5, 1, 1}, "Renard"),  // Named so now.
          SetVar(1, 4, 1), EndIf(0), Cmd(ecChangeHp, 0, {0, 0, 0, 0, 5}),  // Everyone gains 5 HP.
      }));
  // Variable 1 holds the party size after the join, variable 2 actor 1's level after its gains,
  // and variable 3 the damage. Variable 4 is set only if the name branch matched.
  EXPECT_EQ(RuxgPartyInfo->MemberCount, 2);
  EXPECT_EQ(rig.Var(1), 2);
  EXPECT_EQ(ren.GetName(), "Renard");
  EXPECT_EQ(rig.Var(2), ren.Level);
  EXPECT_GE(ren.Level, 2);
  EXPECT_EQ(rig.Var(3), maxHp / 2);
  EXPECT_EQ(rig.Var(4), 1);
  EXPECT_EQ(ren.Hp, maxHp - maxHp / 2 + 5);
  // For the whole party of an empty party nothing happens.
  RunList(rig, Script({Cmd(ecChangeParty, 0, {1, 0, 1}), Cmd(ecChangeParty, 0, {1, 0, 2}),
                       Cmd(ecDealDamage, 0, {0, 0, 100, 0, 0, 0, 1, 5})}));
  // Removing actors 1 and 2 empties the party, so the whole-party damage has no target and
  // variable 5 keeps 0.
  EXPECT_EQ(RuxgPartyInfo->MemberCount, 0);
  EXPECT_EQ(rig.Var(5), 0);
}

// The lines of a level gained wait in the message pool, actor after actor, when the
// command shows them, and the window takes the first page in the same frame; without
// showing, or without a level gained, none.
TEST(LGD_ScripterParty, LevelsGainedQueueTheirLinesWhenShown) {
  TScripterRig rig;
  rig.dataBase.Vocabulary().SetTerm(123, "LV");
  rig.dataBase.Vocabulary().SetTerm(36, "up!");
  rig.dataBase.Player().GetOrCreate(2)->Name = "Mira";
  RuxgPlayer->ResetActors();
  TRuxMessagePool pool;
  // The pool and window are published through the globals the commands use. They are cleared at
  // the end, so later tests never reach these locals.
  MessagePool = &pool;
  TRuxMessageWindow window(
      {rig.saveData->System().SystemGraphic, rig.draw, rig.input, rig.dataBase, *rig.saveData},
      false);
  MessageWindow = &window;
  RunList(rig, Script({
                   Cmd(ecChangeParty, 0, {0, 0, 2}),           // Actor 2 joins.
                   Cmd(ecChangeLevel, 0, {0, 0, 0, 0, 1, 0}),  // Everyone gains a level, silently.
                   Cmd(ecChangeExperience, 0, {0, 0, 0, 0, 0, 1}),  // No experience, no level.
               }));
  // The silent level gain and the zero-experience change leave both the pool and the window empty.
  EXPECT_TRUE(pool.Lines.empty());
  EXPECT_EQ(window.LineCount(), 0);
  // P[5] = 1 shows the gains. After the silent gain and this one, both actors are at level 3.
  RuxgScripter->StartList(0, Script({Cmd(ecChangeLevel, 0, {0, 0, 0, 0, 1, 1})}));
  rig.Main().UpdateMain();
  const TRuxgPlayerItem& first = RuxgPlayer->Get(1);
  ASSERT_EQ(first.Level, 3);
  ASSERT_EQ(RuxgPlayer->Get(2).Level, 3);
  EXPECT_EQ(window.Lines, (std::vector<std::string>{first.GetName() + "  LV\x01"
                                                                      "3\x01up!"}));
  // Actor 2's line waits in the pool behind the first page, followed by an empty line.
  EXPECT_EQ(pool.Lines, (std::deque<std::string>{"Mira  LV\x01"
                                                 "3\x01up!",
                                                 ""}));
  RuxgScripter->Reset();
  MessageWindow = nullptr;
  MessagePool = nullptr;
}

TEST(LGD_ScripterParty, NobodyLeftWhoCanActEndsTheGameInTheFieldOnly) {
  struct Case {
    const char* what;
    int scene;
    bool secondMember;
    bool gameOver;
  };
  // Actor 1 loses 9999 HP in each case. The game ends only in the field scene, and only when no
  // other member is left.
  const Case cases[] = {
      {"the only member falls on the field", TRuxgSystem::kSceneField, false, true},
      {"one of two falls", TRuxgSystem::kSceneField, true, false},
      {"the only member falls in a battle's event", TRuxgSystem::kSceneBattle, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TScripterRig rig;
    TRuxStatusItem& down = *rig.dataBase.Status().GetOrCreate(1);
    down.Restriction = 1;
    rig.dataBase.Player().GetOrCreate(2)->Name = "Mira";
    RuxgPlayer->ResetActors();
    // A second member, who keeps all their HP, is enough to prevent the game over.
    if (c.secondMember) RuxgPartyInfo->AddMember(2);
    RuxgSystem->Scene = c.scene;
    RuxgScripter->StartList(
        0, Script({Cmd(ecChangeHp, 0, {1, 1, 1, 0, 9999, 1})}));  // Actor 1 loses all.
    rig.Main().UpdateMain();
    EXPECT_EQ(RuxgPlayer->Get(1).Hp, 0);
    EXPECT_EQ(RuxgSystem->Scene == TRuxgSystem::kSceneGameOver, c.gameOver);
  }
}

}  // namespace
