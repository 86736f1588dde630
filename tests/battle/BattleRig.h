// A database and the game-state records battlers read (system state, actors,
// party information, teleport list, the troop), installed as the program-wide
// references.
#pragma once

#include <memory>

#include "base/GameRandom.h"
#include "battle/LGD_Monster.h"
#include "data/DataBaseObj.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_System.h"
#include "world/LGD_Teleport.h"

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
    // The system state first: without a database it loads no system graphic.
    DataBase = nullptr;
    system = std::make_unique<TRuxgSystem>();
    RuxgSystem = system.get();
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
    RuxgMonster = nullptr;
    RuxgPartyInfo = nullptr;
    RuxgTeleport = nullptr;
    RuxgPlayer = nullptr;
    RuxgSystem = nullptr;
    DataBase = m_saved;
  }
  TBattleRig(const TBattleRig&) = delete;
  TBattleRig& operator=(const TBattleRig&) = delete;

  // The game state built afresh from the database as it is now.
  void Reset() {
    RuxgMonster = nullptr;
    RuxgPartyInfo = nullptr;
    RuxgPlayer = nullptr;
    troop = std::make_unique<TRuxgMonster>();
    RuxgMonster = troop.get();
    player = std::make_unique<TRuxgPlayer>();
    RuxgPlayer = player.get();
    partyInfo = std::make_unique<TRuxgPartyInfo>();
    RuxgPartyInfo = partyInfo.get();
    teleport = std::make_unique<TRuxgTeleport>();
    RuxgTeleport = teleport.get();
  }

  static void AddLearning(TRuxPlayerItem& actor, int level, int skill) {
    TRuxPlayerLearningItem& entry = *actor.Skills.AddNew();
    entry.Level = level;
    entry.SkillID = skill;
  }
  TRuxgPlayerItem& Actor(int id) { return RuxgPlayer->Get(id); }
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
  std::unique_ptr<TRuxgSystem> system;
  std::unique_ptr<TRuxgMonster> troop;
  std::unique_ptr<TRuxgPlayer> player;
  std::unique_ptr<TRuxgPartyInfo> partyInfo;
  std::unique_ptr<TRuxgTeleport> teleport;

private:
  TRuxDataBase* m_saved = nullptr;
};

}  // namespace battletest
