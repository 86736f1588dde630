// A database and the whole game state, installed as the program-wide references;
// battlers read the system state, actors, party information, teleport list and troop.
#pragma once

#include <memory>

#include "base/GameRandom.h"
#include "data/DataBaseObj.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "device/MultiInput.h"
#include "device/OrlithAudio.h"
#include "device/OrlithDraw.h"
#include "device/OrlithNullHost.h"
#include "interpreter/LGD_Scripter.h"
#include "ui/GameMessage.h"
#include "world/LGD_Monster.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_System.h"
#include "world/LGD_Teleport.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace battletest {

// Records of the rig's database (the tests change fields as they need):
// - actors 1..3 with the default curves; actor 1 starts at level 1, learns
//   skill 1 at level 1, skill 2 at level 3 and skill 3 at level 4;
// - skills 1..6, items 1..12, states 1..4, attributes 1 (physical, "Sword")
//   and 2 (magical, "Fire");
// - the starting party: actors 1 and 2;
// - no monsters or troops until a test adds them (AddMonster, AddTroop); the
//   troop itself starts empty.
// The scene starts as the field.
class TBattleRig {
public:
  TBattleRig() {
    m_saved = DataBase;
    // The state first: without a database its system state loads no system graphic.
    DataBase = nullptr;
    state = std::make_unique<TRuxgSaveData>();
    messageWindow = std::make_unique<TRuxMessageWindow>(
        TRuxWindowParts{state->System().SystemGraphic, draw, input, db, *state}, false);
    game = std::make_unique<TRuxGame>(draw, input, audio, db, mapTree, map, *state, messagePool,
                                      *messageWindow);
    scripts = std::make_unique<TRuxgScripts>(*game);
    state->SetScripts(scripts.get());
    system = &state->System();
    troop = &state->Monster();
    player = &state->Player();
    partyInfo = &state->PartyInfo();
    teleport = &state->Teleport();
    DataBase = &db;
    for (int id = 1; id <= 3; ++id)
      db.Player().GetOrCreate(id)->Name = "Actor" + std::to_string(id);
    TRuxPlayerItem& hero = db.Player().Get(1);
    hero.Name = "Hero";
    hero.Title = "Knight";
    AddLearning(hero, 1, 1);
    AddLearning(hero, 3, 2);
    AddLearning(hero, 4, 3);
    for (int id = 1; id <= 6; ++id) db.Skill().GetOrCreate(id)->Name = "Skill" + std::to_string(id);
    for (int id = 1; id <= 12; ++id) db.Item().GetOrCreate(id)->Name = "Item" + std::to_string(id);
    for (int id = 1; id <= 4; ++id)
      db.Status().GetOrCreate(id)->Name = "State" + std::to_string(id);
    db.Attrib().GetOrCreate(1)->Name = "Sword";
    db.Attrib().Get(1).Type = 0;
    db.Attrib().GetOrCreate(2)->Name = "Fire";
    db.Attrib().Get(2).Type = 1;
    db.System().StartParty = {1, 2};
    db.System().StartPartyCount = 2;
    RandomSeed(1);
    Reset();
  }
  ~TBattleRig() {
    state->SetScripts(nullptr);
    scripts.reset();
    game.reset();
    messageWindow.reset();
    state.reset();
    DataBase = m_saved;
  }
  TBattleRig(const TBattleRig&) = delete;
  TBattleRig& operator=(const TBattleRig&) = delete;

  // The battlers' records cleared from the database as it is now; the system state
  // keeps its fields.
  void Reset() {
    troop->Clear();
    player->Clear();
    player->ResetActors();
    partyInfo->Clear();
    teleport->Clear();
  }

  static void AddLearning(TRuxPlayerItem& actor, int level, int skill) {
    TRuxPlayerLearningItem& entry = *actor.Skills.AddNew();
    entry.Level = level;
    entry.SkillID = skill;
  }
  TRuxgPlayerItem& Actor(int id) { return player->Get(id); }
  // A database monster with these parameters (attack, defense, spirit and
  // agility alike) and its one default action.
  TRuxMonsterItem& AddMonster(int id, int32_t maxHp, int32_t maxSp, int32_t parameters = 10) {
    TRuxMonsterItem& monster = *db.Monster().GetOrCreate(id);
    monster.Name = "Monster" + std::to_string(id);
    monster.MaxHp = maxHp;
    monster.MaxSp = maxSp;
    monster.Attack = monster.Defense = monster.Spirit = monster.Agility = parameters;
    return monster;
  }
  // A database troop of these monsters, standing 40 pixels apart on y = 100.
  TRuxMonGroupItem& AddTroop(int id, std::initializer_list<int> monsterIds) {
    TRuxMonGroupItem& group = *db.MonGroup().GetOrCreate(id);
    group.Members.Clear();
    for (int monsterId : monsterIds) {
      TRuxMonGroupMonsterItem& member = *group.Members.AddNew();
      member.MonsterId = monsterId;
      member.X = 40 * member.ID;
      member.Y = 100;
    }
    return group;
  }
  void SetScene(uint8_t scene) { system->Scene = scene; }

  TRuxDataBase db;
  // The other parts of a running game, which the battlers do not read.
  TOrlithNullHost host;
  TOrlithDraw draw{host};
  TMultiInput input{host, false};
  TOrlithAudio audio{TOrlithAudio::TMode::Headless};
  TRuxMapTree mapTree;
  TRuxMap map;
  TRuxMessagePool messagePool;
  std::unique_ptr<TRuxgSaveData> state;
  std::unique_ptr<TRuxMessageWindow> messageWindow;
  std::unique_ptr<TRuxGame> game;
  std::unique_ptr<TRuxgScripts> scripts;
  // The state's records the tests reach most.
  TRuxgSystem* system;
  TRuxgMonster* troop;
  TRuxgPlayer* player;
  TRuxgPartyInfo* partyInfo;
  TRuxgTeleport* teleport;

private:
  TRuxDataBase* m_saved = nullptr;
};

}  // namespace battletest
