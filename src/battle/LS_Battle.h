// The battle scene: a turn-based fight of the party against one troop, from the
// monsters' arrival through the party's commands and the turn's actions to victory,
// defeat, escape or abort, and the windows it shows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/LS_Base.h"
#include "base/SceneFlags.h"
#include "data/LD_Vocabulary.h"
#include "device/OrlithSheet.h"
#include "ui/GameMessage.h"
#include "ui/GameWindows.h"
#include "world/BattleRequest.h"

class TRuxSystemGraphic;
class TRuxgUnitItem;
class TRuxgPlayerItem;

// Raised by FinishBattle to leave the frames a battle runs in place, however deep;
// only the battle scene's Update catches it. Control flow, not an error: it does not
// derive from std::runtime_error, so no error handler swallows it.
class ERuxBattleEnd {};

// One row per party member: name, condition, HP and SP. Also the ally target list.
class TRuxBattleStatusWindow : public TRuxWindow {
public:
  static constexpr int kWidth = 244, kHeight = 80;

  using TRuxWindow::TRuxWindow;

  // Opens at (x, 160) with the party's rows written, the cursor hidden.
  void Rebuild(int x);
  void DrawItem(int x, int y, int index) override;
};

// The monsters that can be targeted (present, HP not 0), in troop order.
class TRuxBattleMonsterWindow : public TRuxWindow {
public:
  using TRuxWindow::TRuxWindow;

  // Opens at its place with the current targets, cursor on the first.
  void OpenTargets();
  void DrawItem(int x, int y, int index) override;
  // The troop position of the cursor row; -1 when the list is empty.
  int Selected() const;

  std::vector<int> Positions;  // Troop position of each row.
};

// The four text lines of the battle, written at (8, 8 + 16 k).
class TRuxBattleMessageWindow : public TRuxWindow {
public:
  static constexpr int kLines = 4;

  using TRuxWindow::TRuxWindow;

  // Opens at its place with four empty lines.
  void ClearLines();
  // Replaces line 0..3 and redraws; other line numbers are ignored.
  void SetLine(int line, const std::string& text);
  void DrawItem(int x, int y, int index) override;

  std::array<std::string, kLines> Lines;
};

// Scene 2. The field scene hands over a battle request and sets Scene to 2; the
// scene reads the party, the actors, the troop, the battle interpreter and the game
// system state of the running game it is built with, and draws with its message
// window. Waiting (messages, slides, target choice) runs whole frames in place;
// FinishBattle leaves them all by raising ERuxBattleEnd.
class TRuxBattleScene : public TRuxScene, public TRuxBattleRecipient {
public:
  static constexpr int kSceneNumber = 2;
  static constexpr int kBackgroundWidth = 320, kBackgroundHeight = 160;
  // Outcomes, as the outcome slot receives them.
  enum : uint8_t { kVictory = 0, kEscape = 1, kDefeat = 2, kAborted = 3 };
  // Values of Phase.
  enum : uint8_t { kPartyCommand = 0, kActorCommand = 1, kExecution = 2 };

  // The running game must outlive the scene. In a battle test the battle ends the
  // game; in test play F9 opens the debug screen.
  TRuxBattleScene(TRuxGame& game, const TRuxSceneFlags& flags);

  // Not started, no windows, no background, no troop, the battle interpreter reset.
  // The parameters stay.
  void Reset() override;
  // One frame; ERuxBattleEnd ends here, every other error passes on.
  void Update() override;
  void Draw() override;

  // Up to `frames` frames; after `count` of them decision or shift ends the wait; then
  // it goes on while cancel is held. The input is flushed at the end.
  void Pause(int count, int frames);
  // What happens in every frame of the battle, waits included: screen effects, troop,
  // windows, the battle interpreter, the party timer, and F9 in test play.
  void BattleFrame();
  // Stores the outcome, ends the battle for every actor, leaves for the map or the
  // game-over scene, and raises ERuxBattleEnd.
  [[noreturn]] void FinishBattle(int outcome);
  // Defeat when no member can ever act again, else victory when no monster is alive.
  void CheckBattleEnd();
  // The battle message window opened at its place with four empty lines.
  void ClearLines();
  void SetLine(int line, const std::string& text);
  // Request.BackgroundName into Background (320 x 160); the picture loader's error passes on.
  void LoadBackground();

  // The field scene's hand-over: the request and whether the screen was black.
  void TakeRequest(TRuxBattleRequest request, bool screenWasBlack) override;

  // Parameters, as the field scene (or the battle test) handed them over.
  TRuxBattleRequest Request;
  uint8_t ScreenWasBlack = 0;

  // State, cleared by Reset.
  bool Started = false;
  uint8_t Phase = kPartyCommand;
  int32_t ActorIndex = -1;
  TRuxgPlayerItem* Actor = nullptr;  // Party member ActorIndex while it chooses.
  int32_t ItemTopRow = 0, ItemIndex = 0;
  int32_t EscapeChance = 0;
  int32_t MessageLine = 0;                // Line of MessageLines that the next result message uses.
  std::vector<TRuxgUnitItem*> TurnOrder;  // Not owned: still to act this turn.
  TOrlithSheet Background;

  TRuxBattleStatusWindow StatusWindow;
  TRuxWindow PartyCommandWindow;
  TRuxWindow ActorCommandWindow;
  TRuxSkillWindow SkillWindow;
  TRuxItemWindow ItemWindow;
  TRuxBattleStatusWindow AllyTargetWindow;
  TRuxBattleMonsterWindow MonsterTargetWindow;
  TRuxBattleMessageWindow MessageLines;

  // Battle actions (LS_BattleAction.cpp)
  // The battler's turn of the execution phase: its state effects, then its
  // action, shown line by line with its sounds and pauses. Nothing happens for a
  // battler that can no longer do what it chose (out of the party, skill or item
  // gone, a target position beyond the party).
  void ExecuteAction(TRuxgUnitItem& unit);
  // State counters, recoveries and per-turn losses (never lethal) with their lines.
  void StateTurnEffects(TRuxgUnitItem& unit);
  // A single target that is down gives way to the first living battler of its
  // side; false when none lives.
  bool RetargetIfDown(TRuxgUnitItem& unit);
  void BasicAction(TRuxgUnitItem& unit);
  void NormalAttack(TRuxgUnitItem& unit);
  void AttackTarget(TRuxgUnitItem& unit, TRuxgUnitItem& target);
  // One hit: the miss, critical and variance rolls, the damage, the weapon's states.
  void AttackHit(TRuxgUnitItem& unit, TRuxgUnitItem& target);
  // The operations below that answer report whether anything happened (and was
  // shown). Chances are percent unless named otherwise.
  // damage capped at 999 after the defense halvings; cureTenths: chance in tenths
  // that the blow cures states.
  bool DealDamage(TRuxgUnitItem& target, int32_t damage, int cureTenths, int success);
  void ShowMiss(TRuxgUnitItem& target);
  void ShowDeath(TRuxgUnitItem& target, int line);
  void DamageCuresStates(TRuxgUnitItem& target, int line);
  void SelfDestruct(TRuxgUnitItem& unit);
  void MonsterFlees(TRuxgUnitItem& unit);
  void Transform(TRuxgUnitItem& unit);
  // The skill's lines and SP cost (none when an item casts it), then its effects.
  void UseSkill(TRuxgUnitItem& unit);
  void SkillEffects(TRuxgUnitItem& unit);
  void SkillOnTarget(TRuxgUnitItem& unit, TRuxgUnitItem& target);
  void UseItem(TRuxgUnitItem& unit);
  void MedicineOnTarget(TRuxgUnitItem& unit, TRuxgUnitItem& target);
  bool RestoreHp(TRuxgUnitItem& target, int32_t amount, int success);
  // kind 1 SP, 2..5 attack, defense, spirit, agility.
  bool LowerParameter(TRuxgUnitItem& target, int kind, int success, int32_t amount);
  bool RaiseParameter(TRuxgUnitItem& target, int kind, int success, int32_t amount);
  bool DrainHp(TRuxgUnitItem& unit, TRuxgUnitItem& target, int success, int32_t amount);
  bool DrainSp(TRuxgUnitItem& unit, TRuxgUnitItem& target, int success, int32_t amount);
  // True even when the state does not take.
  bool InflictState(TRuxgUnitItem& target, int state, int success);
  bool CureState(TRuxgUnitItem& target, int state, int success);
  bool LowerAttributeResistance(TRuxgUnitItem& target, int attribute, int success);
  bool RaiseAttributeResistance(TRuxgUnitItem& target, int attribute, int success);
  // Empties the lines from MessageLine to the last.
  void ClearFromLine();

private:
  void ShowResistance(TRuxgUnitItem& target, int attribute, TRuxTerm term);
  // Runs frames until the troop's animation has ended.
  void WaitForAnimation();

public:
  // End of battle actions

private:
  void BeginBattle();
  void OpenPartyCommands();
  void OpenActorCommands();
  void NextActor();
  void PreviousActor();
  void SlideIn();
  void SlideOut();
  void UpdatePartyCommand();
  void UpdateActorCommand();
  void UpdateExecution();
  bool ChooseMonsterTarget();
  bool ChooseAllyTarget();
  bool ChooseSkill();
  bool ChooseSkillTarget(int skillId);
  bool ChooseItem();
  bool ChooseItemTarget(int itemId);
  // Runs a skill or item list until a choice or cancel: `take` stores the row
  // under the cursor and tells whether it can be used now, `chooseTarget`
  // then asks for its target.
  bool ChooseFromList(TRuxWindow& window, const std::function<bool()>& take,
                      const std::function<bool()>& chooseTarget);
  void StartExecution();
  void RunBattleEvents();
  void Victory();
  void Defeat();
  void AutoBattle();
  void TryEscape();
  void ShowPooledMessages();
  // Poll, BattleFrame and an idle frame.
  void WaitFrame();
  // Runs frames until decision or cancel is newly pressed (with its sound); the
  // input is flushed after. True for decision.
  bool WaitDecision();
  // The windows in table order, then the message window.
  void UpdateWindows();
  // The debug screen's own loop while F9 is held in test play.
  void RunDebugScene();

  const std::string& Term(TRuxTerm term) const;

  TRuxGame& m_game;
  const TRuxSceneFlags m_flags;
  TRuxSystemGraphic& m_graphic;
};

// The battle scene, set while it exists.
extern TRuxBattleScene* BattleScene;
