// The battle scene headless with a small battle of its own: two actors against
// two monsters, short terms, named system sounds, and a look at every frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/GameRandom.h"
#include "battle/LS_Battle.h"
#include "data/DataBaseObj.h"
#include "ui/RigGame.h"
#include "world/LGD_Monster.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_Screen.h"
#include "world/LGD_System.h"
#include "world/SilentAudioPort.h"
#include "world/WorldRig.h"

namespace battleactiontest {

using Act = TRuxgUnitActItem;

// The battle scene with a look at every frame it draws.
class TWatchedBattle final : public TRuxBattleScene {
public:
  using TRuxBattleScene::TRuxBattleScene;
  // Draws the frame first, then counts it and runs the hook, so the hook sees the state as that
  // frame was drawn.
  void Draw() override {
    TRuxBattleScene::Draw();
    ++Frames;
    // OnFrame is optional, and tests replace it freely between steps.
    if (OnFrame) OnFrame();
  }
  int Frames = 0;
  std::function<void()> OnFrame;
};

// Sounds by file name, with the frame they started in and the lines shown then.
class TSoundLog final : public TSilentAudioPort {
public:
  // Holds a reference to the pointer rather than a copy of it, because the fixture creates the log
  // before the battle and only sets `watched` afterwards.
  explicit TSoundLog(const TWatchedBattle*& scene) : m_scene(scene) {}
  void PlaySoundEx(const std::string& path, int, int, int) override {
    // Keeps the text after the last '/'. A path with no '/' gives npos + 1 == 0, so the whole path
    // is kept.
    Sounds.push_back(path.substr(path.find_last_of('/') + 1));
    // A sound played while no scene is watched is recorded with frame -1.
    Frames.push_back(m_scene ? m_scene->Frames : -1);
  }

  std::vector<std::string> Sounds;
  std::vector<int> Frames;

private:
  const TWatchedBattle*& m_scene;
};

// "<lead>", thin space, amount, thin space, "<term>": the battle's amount lines.
std::string Amount(const std::string& lead, int amount, const std::string& term) {
  // The two separators are the single byte '\x01'. For example, Amount("Hero  ", 9, " hurt") gives
  // "Hero  " '\x01' "9" '\x01' " hurt".
  return lead + '\x01' + std::to_string(amount) + '\x01' + term;
}

// A headless program in battle: actors 1..3 (party 1, 2), monsters 1 ("Slime")
// and 2 ("Bat") in troop positions 0 and 1, states 1 (incapacitation), 2
// ("Poison"), 3 ("Sleep", cannot act), 4 ("Rage", berserk), attributes 1
// (physical) and 2 (magical), terms with short texts, named system sounds.
class BattleAction : public testing::Test {
protected:
  enum : int { kPoison = 2, kSleep = 3, kRage = 4 };

  // The database is filled in first. The log is attached to the save data before the scene is
  // built, and the troop is refilled after the scene's constructor has cleared it.
  BattleAction() {
    TRuxDataBase& db = rig.dataBase;
    for (int id = 1; id <= 3; ++id) {
      TRuxPlayerItem& actor = *db.Player().GetOrCreate(id);
      actor.Name = id == 1 ? "Hero" : id == 2 ? "Mage" : "Thief";
      // Actor criticals are disabled, so attack damage in the tests is deterministic apart from
      // the variance roll.
      actor.CanCritical = false;
    }
    db.System().StartParty = {1, 2};
    db.System().StartPartyCount = 2;
    // The battle reads these term ids as its message texts, and the tests compare lines made from
    // them.
    const std::pair<int, const char*> terms[] = {
        {11, " attacks!"},  {12, "Smash!"},      {13, "Ouch!"},
        {14, " defends."},  {15, " watches."},   {16, " gathers strength."},
        {17, " explodes!"}, {18, " flees."},     {19, " changes."},
        {20, " damage"},    {21, " is unhurt."}, {22, " hurt"},
        {23, " is fine."},  {24, " fail0"},      {25, " fail1"},
        {26, " fail2"},     {27, " dodges."},    {28, " used"},
        {29, " up"},        {30, " raised"},     {31, " down"},
        {32, " drained"},   {33, " sapped"},     {34, " resists"},
        {35, " weakens"},   {124, "HP"},         {125, "SP"},
        {132, "ATK"},       {133, "DEF"},        {134, "SPI"},
        {135, "AGI"}};
    for (const auto& [id, text] : terms) db.Vocabulary().SetTerm(id, text);
    // Creates all four states before configuring them, because Get does not create a missing
    // record.
    for (int id = 1; id <= 4; ++id) db.Status().GetOrCreate(id);
    TRuxStatusItem& down = db.Status().Get(1);
    down.ActorMessage = " falls.";
    down.MonsterMessage = " is slain.";
    down.RecoverMessage = " revives.";
    TRuxStatusItem& poison = db.Status().Get(kPoison);
    poison.Name = "Poison";
    poison.ActorMessage = " is poisoned.";
    poison.MonsterMessage = " looks ill.";
    poison.AlreadyMessage = " is still poisoned.";
    poison.TurnMessage = " suffers.";
    poison.RecoverMessage = " is cured.";
    TRuxStatusItem& sleep = db.Status().Get(kSleep);
    sleep.Name = "Sleep";
    // A Restriction of 1 marks sleep as a state that stops the holder from acting. Tests rely on
    // this to make a target unmissable.
    sleep.Restriction = 1;
    sleep.RecoverMessage = " wakes up.";
    db.Status().Get(kRage).Restriction = 2;
    db.Attrib().GetOrCreate(1)->Name = "Blade";
    db.Attrib().Get(1).Type = 0;
    db.Attrib().GetOrCreate(2)->Name = "Flame";
    db.Attrib().Get(2).Type = 1;
    for (int id = 1; id <= 2; ++id) {
      TRuxMonsterItem& monster = *db.Monster().GetOrCreate(id);
      monster.Name = id == 1 ? "Slime" : "Bat";
      monster.MaxHp = 500;
      monster.MaxSp = 50;
      monster.Attack = 20;
      monster.Defense = 0;
      monster.Spirit = 10;
      monster.Agility = 10;
    }
    // These are pointers to sound members of TRuxSystem, so one loop can name each system sound.
    const std::pair<TRuxSound TRuxSystem::*, const char*> sounds[] = {
        {&TRuxSystem::EscapeSound, "Escape"},     {&TRuxSystem::MonsterAttackSound, "Claw"},
        {&TRuxSystem::MonsterDamageSound, "Hit"}, {&TRuxSystem::ActorDamageSound, "Hurt"},
        {&TRuxSystem::EvasionSound, "Dodge"},     {&TRuxSystem::MonsterDefeatSound, "Defeat"},
        {&TRuxSystem::ItemSound, "Item"}};
    for (const auto& [sound, name] : sounds) (db.System().*sound).Name = name;
    // Clears the save data before setting the audio port, so the port is the last thing set on the
    // cleared state.
    rig.saveData->ClearAll();
    rig.saveData->System().SetAudioPort(&log);
    battle = std::make_unique<TWatchedBattle>(played.game, TRuxSceneFlags{});  // Clears the troop.
    watched = battle.get();
    played.game.SetScenes(*rig.field, *battle);
    // Troop positions 0 and 1 hold monster ids 1 and 2, each at full HP and SP.
    for (int position = 0; position < 2; ++position) {
      TRuxgMonsterItem& monster = *rig.saveData->Monster().GetOrCreate(position + 1);
      monster.MonsterId = position + 1;
      monster.Hp = 500;
      monster.Sp = 50;
    }
    rig.saveData->System().Scene = TRuxgSystem::kSceneBattle;
    battle->ClearLines();
    // A fixed seed makes every roll in a test repeatable unless the test reseeds.
    RandomSeed(7);
  }
  // Detaches the log from the save data while it still exists. The members are destroyed in
  // reverse order, so `log` goes before `rig`.
  ~BattleAction() override {
    rig.saveData->System().SetAudioPort(nullptr);
    watched = nullptr;
  }

  TRuxgPlayerItem& Hero() { return rig.saveData->Player().Get(1); }
  TRuxgPlayerItem& Mage() { return rig.saveData->Player().Get(2); }
  // The troop is reached by position, not by monster id.
  TRuxgMonsterItem& Slime() { return *rig.saveData->Monster().Items(0); }
  TRuxgMonsterItem& Bat() { return *rig.saveData->Monster().Items(1); }
  TRuxMonsterItem& SlimeRecord() { return rig.dataBase.Monster().Get(1); }
  TRuxSkillItem& Skill(int id) { return *rig.dataBase.Skill().GetOrCreate(id); }
  TRuxItemRecord& Item(int id) { return *rig.dataBase.Item().GetOrCreate(id); }
  // The scene's four message lines, indexed 0..3.
  const std::array<std::string, 4>& Lines() const { return battle->MessageLines.Lines; }

  // A skill whose effect is exactly `effect` (no influences, no variance).
  TRuxSkillItem& PlainSkill(int id, int scope, int effect) {
    TRuxSkillItem& skill = Skill(id);
    skill.Name = "Skill" + std::to_string(id);
    skill.Type = TRuxSkillItem::kNormal;
    skill.Scope = uint8_t(scope);
    skill.BaseEffect = effect;
    skill.AttackInfluence = 0;
    skill.SpiritInfluence = 0;
    skill.Variance = 0;
    skill.SuccessRate = 100;
    skill.SpCost = 0;
    skill.AffectHp = false;
    return skill;
  }
  // Sets the actor's base parameters through its permanent bonuses.
  static void SetAgility(TRuxgPlayerItem& actor, int agility) {
    // Moves the bonus by the gap between the wanted value and BaseAgility(). For example, going
    // from 30 to 999 adds 969.
    actor.AgilityBonus += agility - actor.BaseAgility();
  }

  // The declaration order matters. `watched` must exist before `log` binds to it, and `battle`
  // comes last so it is destroyed first.
  worldtest::TWorldRig rig;
  TRigGame played{rig.draw, rig.input, rig.dataBase, rig.mapTree, rig.map, *rig.saveData};
  const TWatchedBattle* watched = nullptr;
  // The log sees whatever `watched` points to at the time each sound plays.
  TSoundLog log{watched};
  std::unique_ptr<TWatchedBattle> battle;
};

}  // namespace battleactiontest
