// Where events and battles meet: the troop's battle event pages, the commands
// of battle event lists (monsters, background, animations, the battle branch,
// ending the battle) and the end of a list after an escape.
#include <algorithm>
#include <iterator>
#include <utility>

#include "battle/LS_Battle.h"
#include "data/DataBaseObj.h"
#include "data/LD_MonGroup.h"
#include "interpreter/EventCode.h"
#include "interpreter/LGD_Scripter.h"
#include "world/FieldControl.h"
#include "world/LGD_Monster.h"
#include "world/LGD_Party.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

// (P[k], P[k+1]): the constant P[k+1], the value of variable P[k+1], or 0.
int32_t ValuePair(const TRuxgSystem& system, const TRuxEventScriptLine& line, int k) {
  switch (line.Param(k)) {
  case 0: return line.Param(k + 1);
  case 1: return system.GetVariable(line.Param(k + 1));
  }
  return 0;
}

// A pool without a maximum counts as 0 percent full rather than dividing by zero.
int64_t HpPercent(const TRuxgUnitItem& unit) {
  const int32_t maxHp = unit.MaxHp();
  return maxHp == 0 ? 0 : int64_t{unit.Hp} * 100 / maxHp;
}

bool InRange(int64_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

bool PageConditionsHold(const TRuxgSaveData& state, const TRuxBattleEventTrigger& trigger) {
  const TRuxgSystem& system = state.System();
  const TRuxgPartyInfo& partyInfo = state.PartyInfo();
  using T = TRuxBattleEventTrigger;
  const auto flag = [&](uint8_t bit) { return (trigger.Flags & bit) != 0; };
  if (flag(T::kSwitchA) && system.GetSwitch(trigger.SwitchAId) == 0) return false;
  if (flag(T::kSwitchB) && system.GetSwitch(trigger.SwitchBId) == 0) return false;
  if (flag(T::kVariable) && system.GetVariable(trigger.VariableId) < trigger.VariableValue)
    return false;
  if (flag(T::kTurn) && !partyInfo.TurnMatches(trigger.TurnA, trigger.TurnB)) return false;
  if (flag(T::kExhaustion) &&
      !InRange(partyInfo.Exhaustion(), trigger.ExhaustionMin, trigger.ExhaustionMax))
    return false;
  if (flag(T::kMonsterHp) && !InRange(HpPercent(state.Monster().At(trigger.MonsterIndex)),
                                      trigger.MonsterHpMin, trigger.MonsterHpMax))
    return false;
  if (flag(T::kActorHp) && !InRange(HpPercent(state.Player().Get(trigger.ActorId)),
                                    trigger.ActorHpMin, trigger.ActorHpMax))
    return false;
  return true;
}

}  // namespace

std::span<const TRuxgCommand> TRuxgBaseScripter::BattleCommands() {
  using T = TRuxgBaseScripter;
  static const TRuxgCommand commands[] = {
      {ecStartBattle, &T::CmdStartBattle, TRuxgCommandWait::MessageGone},
      {ecChangeMonsterHp, &T::CmdChangeMonsterHp},
      {ecChangeMonsterSp, &T::CmdChangeMonsterSp},
      {ecChangeMonsterState, &T::CmdChangeMonsterState},
      {ecShowMonster, &T::CmdShowMonster},
      {ecChangeBattleBackground, &T::CmdChangeBattleBackground},
      {ecShowBattleAnimation, &T::CmdShowBattleAnimation},
      {ecBattleBranch, &T::CmdBattleBranch},
      {ecEndBattle, &T::CmdEndBattle},
  };
  return commands;
}

bool TRuxgBaseScripter::EscapedFromBattle() {
  const TRuxBattleScene* battle = BattleScene;
  return battle && battle->Request.OutcomeSlot.Read() == TRuxBattleScene::kEscape;
}

void TRuxgBaseScripter::CmdStartBattle(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  if (!BattleScene || !FieldScene) return;
  TRuxBattleRequest request;
  request.TroopId = ValuePair(m_game.State().System(), line, 0);
  request.BackgroundName =
      line.Param(2) == 1 ? line.Text : m_game.State().Party().BattleBackground();
  request.CanEscape = line.Param(3) > 0 ? 1 : 0;
  request.DefeatContinues = line.Param(4) > 0 ? 1 : 0;
  request.FirstStrike = uint8_t(line.Param(5));
  frame.BranchSlot(line.Indent);  // The slot exists before the battle writes it.
  request.OutcomeSlot = TRuxResultSlot(m_state.BranchSlotAccess(frame.ID, line.Indent));
  FieldScene->StartBattle(std::move(request));
  // 1: an escape ends this list; 2: the escape case runs.
  m_state.EndOnEscape = line.Param(3) == 1;
}

void TRuxgBaseScripter::CmdChangeMonsterHp(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgMonsterItem& monster = m_game.State().Monster().At(line.Param(0));
  const bool wasAlive = monster.Hp > 0;
  const int32_t n = ValuePair(m_game.State().System(), line, 2);
  switch (line.Param(1)) {
  case 0: monster.GainHp(n); break;
  case 1: monster.LoseHp(n, line.Param(4) != 0); break;
  }
  if (wasAlive && monster.Hp == 0) {
    m_game.State().System().PlaySystemSound(ssEnemyDefeated);
    monster.StartFade();
  }
}

void TRuxgBaseScripter::CmdChangeMonsterSp(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgMonsterItem& monster = m_game.State().Monster().At(line.Param(0));
  const int32_t n = ValuePair(m_game.State().System(), line, 2);
  switch (line.Param(1)) {
  case 0: monster.GainSp(n); break;
  case 1: monster.LoseSp(n); break;
  }
}

void TRuxgBaseScripter::CmdChangeMonsterState(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgMonsterItem& monster = m_game.State().Monster().At(line.Param(0));
  // State 1 given this way takes the HP without the defeat sound or the fade.
  switch (line.Param(1)) {
  case 0: monster.AddState(line.Param(2)); break;
  case 1: monster.RemoveState(line.Param(2)); break;
  }
}

void TRuxgBaseScripter::CmdShowMonster(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  m_game.State().Monster().At(line.Param(0)).Shown = true;
}

void TRuxgBaseScripter::CmdChangeBattleBackground(TRuxgScriptData&,
                                                  const TRuxEventScriptLine& line) {
  if (TRuxBattleScene* battle = BattleScene) {
    battle->Request.BackgroundName = line.Text;
    battle->LoadBackground();
  }
}

void TRuxgBaseScripter::CmdShowBattleAnimation(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgMonster& troop = m_game.State().Monster();
  troop.PlayAnimation(line.Param(0), line.Param(1));
  // The plain enemy attack (animation 0) has no frames to wait for.
  if (line.Param(2) != 0) m_state.WaitFrames = 2 * troop.AnimationGraphic.FrameCount();
}

void TRuxgBaseScripter::CmdBattleBranch(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  bool holds = false;
  switch (line.Param(0)) {
  case 0:
  case 1: holds = ConditionHolds(frame, line); break;  // Switch, variable: as the map's branch.
  case 2: holds = m_game.State().Player().Get(line.Param(1)).CanCommand(); break;
  case 3: holds = m_game.State().Monster().At(line.Param(1)).CanCommand(); break;
  }
  uint8_t& slot = frame.BranchSlot(line.Indent);
  if (!holds) {
    slot = 1;
    SkipToSibling(frame, line);
    return;
  }
  slot = TRuxgScriptData::kCaseDone;
}

void TRuxgBaseScripter::CmdEndBattle(TRuxgScriptData&, const TRuxEventScriptLine&) {
  // Raises the battle's end: nothing after this line runs in this frame. On
  // the map there is no battle to leave, and nothing would catch the raise.
  if (m_game.State().System().Scene != TRuxgSystem::kSceneBattle) return;
  if (TRuxBattleScene* battle = BattleScene) battle->FinishBattle(TRuxBattleScene::kAborted);
}

bool TRuxgBattleScripter::StartBattlePage(int32_t troopId) {
  const TRuxBattleEventPage& pages = m_game.DataBase().MonGroup().Get(troopId).Pages;
  // Pages past the hundredth have no flag to mark them done; run again and
  // again they would hold the battle in its event loop, so they never run.
  const int count = std::min(pages.Count(), int(std::size(m_battle.PageDone)));
  for (int i = 0; i < count; ++i) {
    const TRuxBattleEventPageItem& page = *pages.Items(i);
    if (m_battle.PageDone[i] || page.Trigger.Flags == 0) continue;
    if (!PageConditionsHold(m_game.State(), page.Trigger)) continue;
    m_battle.PageDone[i] = true;
    m_state.PushList(0, page.Commands, TRuxgListOrigin::BattleEvent(troopId, page.ID));
    return true;
  }
  return false;
}
