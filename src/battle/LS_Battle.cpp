// The battle scene's flow: set-up and arrival, party and actor commands, target and
// list choice, the turn's order, battle events, and the ways a battle ends.
#include "battle/LS_Battle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

#include "base/GameFolders.h"
#include "base/GamePictures.h"
#include "base/GameRandom.h"
#include "base/LS_Base.h"
#include "base/ProgramFlags.h"
#include "data/DataBaseObj.h"
#include "device/Devices.h"
#include "device/Extended.h"
#include "device/MultiInput.h"
#include "device/OrlithDraw.h"
#include "graphics/GR_System.h"
#include "world/FieldControl.h"
#include "world/LGD_Map.h"
#include "world/LGD_Monster.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_Screen.h"
#include "world/LGD_ScriptState.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

TRuxBattleScene* BattleScene = nullptr;

namespace {

// The command and status windows share one band 80 pixels tall, starting at y = 160.
constexpr int kWindowTop = 160, kWindowHeight = 80;
constexpr int kCommandWindowWidth = 76;
constexpr int kStatusX = 76, kActorCommandX = 244;
// The row tops of a command window, 16 apart; WriteCommands indexes this array, so it takes at
// most four commands.
constexpr int kCommandRows[] = {8, 24, 40, 56};
// Text colour numbers; the disabled one marks Escape when the request forbids it.
constexpr int kEnabledColor = 0, kDisabledColor = 3;
constexpr int kTimerX = 4, kTimerY = 140;
// SlideIn and SlideOut move the windows 8 pixels a frame for 9 frames, 72 pixels in all.
constexpr int kSlideSteps = 9, kSlideStep = 8;

// True when bit `button` of an input mask is set.
bool Bit(uint16_t buttons, int button) { return (buttons >> button) & 1u; }

// Writes one command per row of a plain command window.
void WriteCommands(TRuxWindow& window,
                   std::initializer_list<std::pair<std::string, int>> commands) {
  // ItemCount is set to the number of rows written, so the cursor covers exactly these commands.
  int row = 0;
  for (const auto& [text, color] : commands)
    window.DrawText(8, kCommandRows[row++], true, color, text);
  window.ItemCount = row;
}

// The flash and the shake stop; the tint carries over into and out of the battle.
void ResetScreenEffects(TRuxgScreen& screen) {
  screen.SetFlash(0, 0, 0, 0, 0);
  screen.SetShake(0, 0, 0);
  screen.ShakeX = 0;
}

}  // namespace

const std::string& TRuxBattleScene::Term(TRuxTerm term) const {
  return m_game.DataBase().Vocabulary().Term(term);
}

// The windows are built from the game, and Reset then puts the scene in the same state
// FinishBattle leaves it in.
TRuxBattleScene::TRuxBattleScene(TRuxGame& game, const TRuxSceneFlags& flags)
    : StatusWindow(game),
      PartyCommandWindow(game),
      ActorCommandWindow(game),
      SkillWindow(game),
      ItemWindow(game),
      AllyTargetWindow(game),
      MonsterTargetWindow(game),
      MessageLines(game),
      m_game(game),
      m_flags(flags),
      m_graphic(game.State().System().SystemGraphic) {
  Reset();
}

// Reset runs when the scene is built, at the start of every battle and in FinishBattle. It closes
// every window and clears the actor, the list positions, the escape chance, the turn order, the
// monsters and the battle event state.
void TRuxBattleScene::Reset() {
  TRuxScene::Reset();
  Started = false;
  Phase = kPartyCommand;
  Background.Release();
  for (TRuxWindow* window :
       {static_cast<TRuxWindow*>(&StatusWindow), &PartyCommandWindow, &ActorCommandWindow,
        static_cast<TRuxWindow*>(&SkillWindow), static_cast<TRuxWindow*>(&ItemWindow),
        static_cast<TRuxWindow*>(&AllyTargetWindow), static_cast<TRuxWindow*>(&MonsterTargetWindow),
        static_cast<TRuxWindow*>(&MessageLines)})
    window->Close();
  ActorIndex = -1;
  Actor = nullptr;
  ItemTopRow = ItemIndex = 0;
  EscapeChance = 0;
  MessageLine = 0;
  TurnOrder.clear();
  m_game.State().Monster().Clear();
  m_game.State().BattleScripter().Reset();
}

void TRuxBattleScene::TakeRequest(TRuxBattleRequest request, bool screenWasBlack) {
  Request = std::move(request);
  // FinishBattle uses this to skip the field's show transition when the screen was black before
  // the battle.
  ScreenWasBlack = screenWasBlack ? 1 : 0;
}

void TRuxBattleScene::LoadBackground() {
  // The size is set before loading, so the picture lands on a board of the fixed background size.
  Background.SetSize(kBackgroundWidth, kBackgroundHeight);
  LoadGamePicture(Background, Request.BackgroundName);
}

// ---- Frames ----

void TRuxBattleScene::Update() {
  // The first call begins the battle. BeginBattle and the choosing steps run their own frame loops
  // through Pause, WaitDecision and ChooseFromList, so one Update can span many frames, and
  // ERuxBattleEnd unwinds out of any of them.
  try {
    if (!Started) BeginBattle();
    BattleFrame();
    switch (Phase) {
    case kPartyCommand: UpdatePartyCommand(); break;
    case kActorCommand: UpdateActorCommand(); break;
    case kExecution: UpdateExecution(); break;
    default: break;
    }
  } catch (const ERuxBattleEnd&) {
    // The battle is over; FinishBattle (or a game over) has chosen the next scene.
  }
}

// One frame of world update, without polling input or waiting; callers add those. A battle timer
// that reaches zero aborts the battle, and FinishBattle's throw ends the frame there.
void TRuxBattleScene::BattleFrame() {
  m_game.State().Screen().Update();
  m_game.State().Monster().Update();
  UpdateWindows();
  m_game.State().Scripts().UpdateBattle(m_game.State().BattleScripter());
  TRuxgPartyInfo& party = m_game.State().PartyInfo();
  if (party.TimerRunning && party.TimerInBattle) {
    party.UpdateTimer();
    if (party.TimerSeconds() == 0) FinishBattle(kAborted);
  }
  if (m_flags.TestPlay && m_game.Input().IsKeyDown(VirtualKey::F9)) RunDebugScene();
}

// Runs the debug scene inside this call for as long as the scene number stays on debug. Without a
// debug scene object, the number is set to kSceneNumber and the battle goes on. Drawing is skipped
// while frames lag by half the allowed lag or more, which lets the loop catch up.
void TRuxBattleScene::RunDebugScene() {
  m_game.State().System().Scene = TRuxgSystem::kSceneDebug;
  TRuxScene* debug = SceneObject(TRuxgSystem::kSceneDebug);
  if (!debug) {
    m_game.State().System().Scene = kSceneNumber;
    return;
  }
  while (m_game.State().System().Scene == TRuxgSystem::kSceneDebug) {
    m_game.Input().Poll();
    debug->Update();
    if (m_game.Draw().ScreenBoard() && m_game.Draw().FrameLag() < m_game.Draw().MaxLag() / 2) {
      debug->Draw();
      m_game.Draw().Present();
    }
    m_game.Draw().WaitFrame();
  }
}

void TRuxBattleScene::UpdateWindows() {
  StatusWindow.Update();
  PartyCommandWindow.Update();
  ActorCommandWindow.Update();
  SkillWindow.Update();
  ItemWindow.Update();
  AllyTargetWindow.Update();
  MonsterTargetWindow.Update();
  MessageLines.Update();
  m_game.MessageWindow().Update();
}

void TRuxBattleScene::WaitFrame() {
  m_game.Input().Poll();
  BattleFrame();
  IdleFrame();
}

// Waits at most `frames` frames; from frame `count` on, holding Decision or Shift ends the wait
// early. Pause(30, 90), for example, lasts between 30 and 90 frames. Afterwards it waits while
// Cancel is held and then flushes, so held buttons don't carry into the next step.
void TRuxBattleScene::Pause(int count, int frames) {
  m_game.Draw().ResetTiming();
  for (int frame = 1; frame <= frames; ++frame) {
    WaitFrame();
    const uint16_t held = m_game.Input().Press();
    if (frame >= count && (Bit(held, InputButton::Decision) || Bit(held, InputButton::Shift)))
      break;
  }
  while (Bit(m_game.Input().Press(), InputButton::Cancel)) WaitFrame();
  m_game.Input().Flush();
}

// Loops until Decision (true) or Cancel (false) is pressed, each with its sound; Decision is
// tested first, so it wins when both come in the same frame.
bool TRuxBattleScene::WaitDecision() {
  for (;;) {
    WaitFrame();
    const uint16_t pressed = m_game.Input().Trigger();
    if (Bit(pressed, InputButton::Decision)) {
      m_game.State().System().PlaySystemSound(ssDecision);
      return true;
    }
    if (Bit(pressed, InputButton::Cancel)) {
      m_game.State().System().PlaySystemSound(ssCancel);
      return false;
    }
  }
}

void TRuxBattleScene::ClearLines() { MessageLines.ClearLines(); }

void TRuxBattleScene::SetLine(int line, const std::string& text) {
  MessageLines.SetLine(line, text);
}

// ---- Set-up and commands ----

void TRuxBattleScene::BeginBattle() {
  Reset();
  Started = true;
  LoadBackground();
  m_game.State().Monster().SetUp(Request.TroopId);
  m_game.State().PartyInfo().ResetTurns();
  ResetScreenEffects(m_game.State().Screen());

  // The troop's agility against the party's: equal gives 50, twice as fast monsters 0.
  const TExtended ratio = static_cast<TExtended>(m_game.State().Monster().AverageAgility()) /
                          m_game.State().PartyInfo().AverageAgility() * 100;
  // Equal agility gives 150 - 100 = 50, and a party twice as fast gives 150 - 50 = 100.
  EscapeChance = std::clamp(150 - static_cast<int32_t>(ExtNearbyInt(ratio)), 0, 100);

  ClearLines();
  // The battle picture appears with its transition before any monster is announced.
  ShowScreen(m_game.State().System().GetTransition(stBattleStartShow));

  m_game.MessagePool().Clear();
  // Only monsters that are shown are announced.
  for (int i = 0; i < m_game.State().Monster().Count(); ++i) {
    const TRuxgMonsterItem& monster = *m_game.State().Monster().Items(i);
    if (monster.Shown)
      m_game.MessagePool().Push(monster.GetName() + Term(TRuxTerm::MonsterAppears));
  }
  // Lines fill a page of kLines, and each page starts with a cleared window and a 4-frame pause.
  // Lines within a page follow after 8 frames, while the last line of a page or of all messages
  // waits 30 to 90 frames.
  int line = 0;
  while (m_game.MessagePool().Count() > 0) {
    if (line == 0) {
      ClearLines();
      Pause(4, 4);
    }
    SetLine(line, m_game.MessagePool().Pop());
    line = (line + 1) % TRuxBattleMessageWindow::kLines;
    if (line != 0 && m_game.MessagePool().Count() > 0) Pause(8, 8);
    else Pause(30, 90);
  }
  if (Request.FirstStrike) {
    ClearLines();
    SetLine(0, Term(TRuxTerm::FirstStrike));
    Pause(30, 90);
  }
  MessageLines.Close();
  OpenPartyCommands();
}

// Battle events run first and may end the battle by throwing. When nobody takes commands,
// NextActor passes over every member and starts the turn at once.
void TRuxBattleScene::OpenPartyCommands() {
  RunBattleEvents();
  MessageLines.Close();
  if (!m_game.State().PartyInfo().AnyoneTakesCommands()) {
    ActorIndex = -1;
    NextActor();
    return;
  }
  ActorCommandWindow.SetCursorVisible(false);
  StatusWindow.Rebuild(kStatusX);
  PartyCommandWindow.Open(0, kWindowTop, kCommandWindowWidth, kWindowHeight, false);
  WriteCommands(PartyCommandWindow,
                {{Term(TRuxTerm::Fight), kEnabledColor},
                 {Term(TRuxTerm::Auto), kEnabledColor},
                 {Term(TRuxTerm::Escape), Request.CanEscape ? kEnabledColor : kDisabledColor}});
  PartyCommandWindow.SetCursorActive(true);
  Phase = kPartyCommand;
}

// Actor points at the member at ActorIndex, and the command choices that follow fill its Action.
void TRuxBattleScene::OpenActorCommands() {
  PartyCommandWindow.SetCursorActive(false);
  Actor = m_game.State().PartyInfo().Member(ActorIndex);
  StatusWindow.SetIndex(ActorIndex);
  StatusWindow.SetCursorVisible(true);
  ActorCommandWindow.Open(kActorCommandX, kWindowTop, kCommandWindowWidth, kWindowHeight, false);
  WriteCommands(ActorCommandWindow, {{Term(TRuxTerm::Attack), kEnabledColor},
                                     {Actor->SkillCommandName(), kEnabledColor},
                                     {Term(TRuxTerm::Defend), kEnabledColor},
                                     {Term(TRuxTerm::Item), kEnabledColor}});
  ActorCommandWindow.SetCursorActive(true);
  Phase = kActorCommand;
}

// Moves to the next member who takes commands. Each member passed over gets an automatic or an
// empty action for StartExecution, and running past the last member starts the turn.
void TRuxBattleScene::NextActor() {
  for (;;) {
    ++ActorIndex;
    if (ActorIndex >= m_game.State().PartyInfo().MemberCount) {
      StartExecution();
      return;
    }
    TRuxgPlayerItem& member = *m_game.State().PartyInfo().Member(ActorIndex);
    if (member.TakesCommands()) {
      OpenActorCommands();
      return;
    }
    member.Action.Kind =
        member.IsAutomatic() ? TRuxgUnitActItem::kAutomatic : TRuxgUnitActItem::kNone;
  }
}

// Steps back over members who cannot take commands; going back past the first returns to the party
// commands and slides the windows back out.
void TRuxBattleScene::PreviousActor() {
  for (;;) {
    --ActorIndex;
    if (ActorIndex < 0) {
      OpenPartyCommands();
      SlideOut();
      return;
    }
    if (m_game.State().PartyInfo().Member(ActorIndex)->TakesCommands()) {
      OpenActorCommands();
      return;
    }
  }
}

// Frame 1 puts the windows at -12, 64 and 308, and frame 9 at -76, 0 and 244: the party window
// leaves on the left while status and actor commands slide into place.
void TRuxBattleScene::SlideIn() {
  m_game.Draw().ResetTiming();
  for (int step = 1; step <= kSlideSteps; ++step) {
    const int d = kSlideStep * step;
    PartyCommandWindow.X = -d - 4;
    StatusWindow.X = 72 - d;
    ActorCommandWindow.X = 316 - d;
    BattleFrame();
    IdleFrame();
  }
  m_game.Input().Flush();
}

// The reverse of SlideIn: it ends with the party window at 0, status at 76 and the actor window at
// 320, just off the right edge.
void TRuxBattleScene::SlideOut() {
  m_game.Draw().ResetTiming();
  for (int step = kSlideSteps - 1; step >= 0; --step) {
    const int d = kSlideStep * step;
    PartyCommandWindow.X = -d;
    StatusWindow.X = 76 - d;
    ActorCommandWindow.X = 320 - d;
    BattleFrame();
    IdleFrame();
  }
  m_game.Input().Flush();
}

// Rows are Fight, Auto and Escape. Fight starts from before the first member, so NextActor opens
// the first member who takes commands.
void TRuxBattleScene::UpdatePartyCommand() {
  if (!Bit(m_game.Input().Trigger(), InputButton::Decision)) return;
  switch (PartyCommandWindow.Index) {
  case 0:
    m_game.State().System().PlaySystemSound(ssDecision);
    ActorIndex = -1;
    NextActor();
    SlideIn();
    break;
  case 1:
    m_game.State().System().PlaySystemSound(ssDecision);
    AutoBattle();
    break;
  case 2:
    if (Request.CanEscape) {
      m_game.State().System().PlaySystemSound(ssDecision);
      TryEscape();
    } else {
      m_game.State().System().PlaySystemSound(ssBuzzer);
    }
    break;
  default: break;
  }
}

// Rows are Attack, Skill, Defend and Item. A finished choice moves to the next member, a cancelled
// one gives the cursor back, and Cancel here returns to the previous member.
void TRuxBattleScene::UpdateActorCommand() {
  const uint16_t pressed = m_game.Input().Trigger();
  if (Bit(pressed, InputButton::Decision)) {
    m_game.State().System().PlaySystemSound(ssDecision);
    ActorCommandWindow.SetCursorActive(false);
    TRuxgUnitActItem& action = Actor->Action;
    bool chosen = false;
    switch (ActorCommandWindow.Index) {
    case 0:
      action.Kind = TRuxgUnitActItem::kBasic;
      action.BasicType = TRuxgUnitActItem::kAttack;
      // An actor who attacks all monsters needs no target choice.
      if (Actor->AttackAll()) {
        action.TargetKind = TRuxgUnitActItem::kAllMonsters;
        chosen = true;
      } else {
        chosen = ChooseMonsterTarget();
      }
      break;
    case 1:
      action.Kind = TRuxgUnitActItem::kSkill;
      chosen = ChooseSkill();
      break;
    case 2:
      action.Kind = TRuxgUnitActItem::kBasic;
      action.BasicType = TRuxgUnitActItem::kDefend;
      chosen = true;
      break;
    case 3:
      action.Kind = TRuxgUnitActItem::kItem;
      chosen = ChooseItem();
      break;
    default: break;
    }
    if (chosen) NextActor();
    else ActorCommandWindow.SetCursorActive(true);
  } else if (Bit(pressed, InputButton::Cancel)) {
    m_game.State().System().PlaySystemSound(ssCancel);
    PreviousActor();
  }
}

// Each call first runs battle events, which may end the battle, and then lets one battler act.
// With the order empty the turn is over: a first strike lasts just that one turn, and the party
// commands open again.
void TRuxBattleScene::UpdateExecution() {
  RunBattleEvents();
  if (!TurnOrder.empty()) {
    TRuxgUnitItem& unit = *TurnOrder.front();
    TurnOrder.erase(TurnOrder.begin());
    ExecuteAction(unit);
  } else {
    Request.FirstStrike = 0;
    OpenPartyCommands();
  }
}

// ---- Targets and lists ----

bool TRuxBattleScene::ChooseMonsterTarget() {
  // Decisions are ignored while there is no selection, so only Cancel leaves an empty list.
  MonsterTargetWindow.OpenTargets();
  bool chosen = false;
  while (WaitDecision()) {
    // An empty list offers nothing to choose.
    if (MonsterTargetWindow.Selected() < 0) continue;
    Actor->Action.TargetKind = TRuxgUnitActItem::kOneMonster;
    Actor->Action.TargetIndex = MonsterTargetWindow.Selected();
    chosen = true;
    break;
  }
  m_game.Input().Flush();
  MonsterTargetWindow.Close();
  return chosen;
}

// The target index is the chosen party position.
bool TRuxBattleScene::ChooseAllyTarget() {
  AllyTargetWindow.Rebuild(0);
  AllyTargetWindow.SetCursorActive(true);
  const bool chosen = WaitDecision();
  if (chosen) {
    Actor->Action.TargetKind = TRuxgUnitActItem::kOneActor;
    Actor->Action.TargetIndex = AllyTargetWindow.Index;
  }
  m_game.Input().Flush();
  AllyTargetWindow.Close();
  return chosen;
}

// The last skill and its top row are kept in the actor's action and restored on reopening. take
// records the choice even when the skill cannot be used, so the cursor comes back to it.
bool TRuxBattleScene::ChooseSkill() {
  TRuxgUnitActItem& action = Actor->Action;
  SkillWindow.OpenFor(Actor->ID);
  if (action.SkillId > 0) {
    SkillWindow.SetTopRow(action.SkillListTop);
    SkillWindow.SelectSkill(action.SkillId);
  }
  return ChooseFromList(
      SkillWindow,
      [&] {
        const int skill = Actor->SkillAt(SkillWindow.Index);
        action.SkillListTop = SkillWindow.TopRow;
        action.SkillId = skill;
        return Actor->CanUseSkill(skill);
      },
      [&] { return ChooseSkillTarget(action.SkillId); });
}

// Teleport, escape and switch skills need no target. Scopes 0..4 are one monster, all monsters,
// the actor itself, one ally and all allies; any other scope returns false, which keeps the list
// open.
bool TRuxBattleScene::ChooseSkillTarget(int skillId) {
  const TRuxSkillItem& skill = m_game.DataBase().Skill().Get(skillId);
  TRuxgUnitActItem& action = Actor->Action;
  if (skill.Type == TRuxSkillItem::kTeleport || skill.Type == TRuxSkillItem::kEscape ||
      skill.Type == TRuxSkillItem::kSwitch) {
    action.TargetKind = TRuxgUnitActItem::kNoTarget;
    return true;
  }
  switch (skill.Scope) {
  case 0: return ChooseMonsterTarget();
  case 1: action.TargetKind = TRuxgUnitActItem::kAllMonsters; return true;
  case 2:
    action.TargetKind = TRuxgUnitActItem::kOneActor;
    action.TargetIndex = ActorIndex;
    return true;
  case 3: return ChooseAllyTarget();
  case 4: action.TargetKind = TRuxgUnitActItem::kAllActors; return true;
  default: return false;
  }
}

// The list position is one for the whole scene, shared by every actor, and 0 restores nothing.
bool TRuxBattleScene::ChooseItem() {
  ItemWindow.OpenFor(Actor->ID);
  if (ItemIndex > 0) {
    ItemWindow.SetTopRow(ItemTopRow);
    ItemWindow.SetIndex(ItemIndex);
  }
  return ChooseFromList(
      ItemWindow,
      [&] {
        ItemTopRow = ItemWindow.TopRow;
        ItemIndex = ItemWindow.Index;
        Actor->Action.ItemId = m_game.State().PartyInfo().ItemIDAt(ItemWindow.Index);
        return Actor->CanUseItem(Actor->Action.ItemId);
      },
      [&] { return ChooseItemTarget(Actor->Action.ItemId); });
}

// Cancel leaves with false. Decision asks take: false buzzes and stays, true moves on to choosing
// a target, and cancelling that reactivates the list. Every exit flushes input and closes the
// window.
bool TRuxBattleScene::ChooseFromList(TRuxWindow& window, const std::function<bool()>& take,
                                     const std::function<bool()>& chooseTarget) {
  bool chosen = false;
  for (;;) {
    WaitFrame();
    const uint16_t pressed = m_game.Input().Trigger();
    if (Bit(pressed, InputButton::Cancel)) {
      m_game.State().System().PlaySystemSound(ssCancel);
      break;
    }
    if (!Bit(pressed, InputButton::Decision)) continue;
    if (!take()) {
      m_game.State().System().PlaySystemSound(ssBuzzer);
      continue;
    }
    m_game.State().System().PlaySystemSound(ssDecision);
    window.SetCursorActive(false);
    if (chooseTarget()) {
      chosen = true;
      break;
    }
    window.SetCursorActive(true);
  }
  m_game.Input().Flush();
  window.Close();
  return chosen;
}

// Medicine of scope 0 asks for one ally, and any other scope covers all allies. Special items use
// their skill's targeting, and every other item needs no target.
bool TRuxBattleScene::ChooseItemTarget(int itemId) {
  const TRuxItemRecord& item = m_game.DataBase().Item().Get(itemId);
  TRuxgUnitActItem& action = Actor->Action;
  if (item.Type == TRuxItemRecord::kMedicine) {
    if (item.Scope == 0) return ChooseAllyTarget();
    action.TargetKind = TRuxgUnitActItem::kAllActors;
    return true;
  }
  if (item.Type == TRuxItemRecord::kSpecial) return ChooseSkillTarget(item.SkillID);
  action.TargetKind = TRuxgUnitActItem::kNoTarget;
  return true;
}

// ---- The turn ----

void TRuxBattleScene::StartExecution() {
  // On a first strike the monsters do nothing. Otherwise the order holds every member and then the
  // shown monsters; automatic actions are chosen now, each battler rolls its speed, and the order
  // is sorted fastest first.
  m_game.State().PartyInfo().CountTurn();
  if (Request.FirstStrike) {
    for (int i = 0; i < m_game.State().Monster().Count(); ++i)
      m_game.State().Monster().Items(i)->Action.Kind = TRuxgUnitActItem::kNone;
  } else {
    m_game.State().Monster().ChooseActions();
  }
  StatusWindow.Close();
  PartyCommandWindow.Close();
  ActorCommandWindow.Close();
  ClearLines();
  TurnOrder.clear();
  for (int position = 0; position < m_game.State().PartyInfo().MemberCount; ++position)
    TurnOrder.push_back(m_game.State().PartyInfo().Member(position));
  for (int i = 0; i < m_game.State().Monster().Count(); ++i)
    if (m_game.State().Monster().Items(i)->Shown)
      TurnOrder.push_back(m_game.State().Monster().Items(i));
  for (TRuxgUnitItem* battler : TurnOrder)
    if (battler->Action.Kind == TRuxgUnitActItem::kAutomatic) battler->ChooseAction();
  for (TRuxgUnitItem* battler : TurnOrder) battler->RollSpeed();
  // Equal speeds come in no defined order.
  std::sort(TurnOrder.begin(), TurnOrder.end(),
            [](const TRuxgUnitItem* a, const TRuxgUnitItem* b) { return a->Speed > b->Speed; });
  Phase = kExecution;
}

// Checks for the battle's end, then runs event pages until none starts. Each page is stepped frame
// by frame through BattleFrame, and the end is checked again after it, since events can change HP
// or monsters.
void TRuxBattleScene::RunBattleEvents() {
  CheckBattleEnd();
  ClearLines();
  TRuxgBattleScriptState& events = m_game.State().BattleScripter();
  for (;;) {
    while (events.IsRunning()) {
      m_game.Input().Poll();
      BattleFrame();
      if (events.IsRunning()) IdleFrame();
    }
    // An event's game over leaves the battle as it stands; the reset that follows
    // the game-over screen clears it.
    if (m_game.State().System().Scene == TRuxgSystem::kSceneGameOver) throw ERuxBattleEnd();
    CheckBattleEnd();
    if (!m_game.State().Scripts().StartBattlePage(events, Request.TroopId)) return;
  }
}

// Defeat wins over victory, and with no members at all allDown stays true. Both paths end in
// FinishBattle's throw.
void TRuxBattleScene::CheckBattleEnd() {
  bool allDown = true;
  for (int position = 0; position < m_game.State().PartyInfo().MemberCount; ++position)
    if (!m_game.State().PartyInfo().Member(position)->IsPermanentlyDown()) allDown = false;
  if (allDown) Defeat();
  else if (m_game.State().Monster().LivingCount() == 0) Victory();
}

// ---- The end ----

void TRuxBattleScene::Victory() {
  m_game.State().System().PlayMusic(m_game.State().System().GetSystemMusic(smBattleEnd));
  MessageLines.Close();
  m_game.MessageWindow().Open();

  // Experience, gold and drops come only from monsters that are shown.
  int32_t exp = 0, gold = 0;
  std::vector<int32_t> found;
  for (int i = 0; i < m_game.State().Monster().Count(); ++i) {
    const TRuxgMonsterItem& monster = *m_game.State().Monster().Items(i);
    if (!monster.Shown) continue;
    const TRuxMonsterItem& record = monster.Record();
    exp += record.Exp;
    gold += record.Gold;
    // A chance of 0 still finds the item once in a hundred.
    if (record.DropItem > 0 && record.DropChance >= RandomInt(100))
      found.push_back(record.DropItem);
  }

  m_game.MessagePool().Clear();
  m_game.MessagePool().Push(Term(TRuxTerm::Victory) + "\\|");
  char text[512];
  if (exp > 0) {
    std::snprintf(text, sizeof text, "%d\x01%s\\.", exp, Term(TRuxTerm::ExperienceGained).c_str());
    m_game.MessagePool().Push(text);
  }
  if (gold > 0) {
    std::snprintf(text, sizeof text, "%s\x01%d%s%s\\.", Term(TRuxTerm::GoldFoundBefore).c_str(),
                  gold, Term(TRuxTerm::Currency).c_str(), Term(TRuxTerm::GoldFoundAfter).c_str());
    m_game.MessagePool().Push(text);
  }
  for (int32_t item : found)
    m_game.MessagePool().Push(m_game.DataBase().Item().Get(item).Name + Term(TRuxTerm::ItemFound) +
                              "\\.");
  ShowPooledMessages();

  // Every member with HP above 0 gets the whole experience sum, not a share; the messages GainExp
  // returns are shown after the spoils.
  for (int position = 0; position < m_game.State().PartyInfo().MemberCount; ++position) {
    TRuxgPlayerItem& member = *m_game.State().PartyInfo().Member(position);
    if (member.Hp > 0) m_game.MessagePool().PushAll(member.GainExp(exp, true));
  }
  // Gold and items are added only after their messages have been shown.
  m_game.State().PartyInfo().AddGold(gold);
  for (int32_t item : found) m_game.State().PartyInfo().AddItem(item, 1);
  ShowPooledMessages();
  ClearLines();
  FinishBattle(kVictory);
}

// Pages hold up to four lines; an empty string ends a page that already has lines and is dropped
// at the start of one. Each page waits until the window hides or starts closing.
void TRuxBattleScene::ShowPooledMessages() {
  TRuxMessageWindow& window = m_game.MessageWindow();
  while (m_game.MessagePool().Count() > 0) {
    m_game.State().System().MessageFromEvent = false;
    window.Open();
    // Up to four lines a page; an empty line ends the page early.
    while (m_game.MessagePool().Count() > 0 && window.LineCount() <= 3) {
      const std::string line = m_game.MessagePool().Pop();
      if (!line.empty()) window.AddLine(line);
      else if (window.LineCount() > 0) break;
    }
    if (window.LineCount() == 0) continue;
    while (window.IsVisible() && !window.IsClosing()) WaitFrame();
  }
  window.Close();
}

void TRuxBattleScene::Defeat() {
  m_game.State().System().PlayMusic(m_game.State().System().GetSystemMusic(smGameOver));
  MessageLines.Close();
  TRuxMessageWindow& window = m_game.MessageWindow();
  m_game.State().System().MessageFromEvent = false;
  window.Open();
  window.AddLine(Term(TRuxTerm::Defeat));
  while (window.IsVisible() && !window.IsClosing()) WaitFrame();
  window.Close();
  ClearLines();
  FinishBattle(kDefeat);
}

void TRuxBattleScene::AutoBattle() {
  for (int position = 0; position < m_game.State().PartyInfo().MemberCount; ++position)
    m_game.State().PartyInfo().Member(position)->Action.Kind = TRuxgUnitActItem::kAutomatic;
  StartExecution();
}

// Nobody in the party acts this turn. A roll below the chance, or a first strike, escapes, and
// FinishBattle throws, so the lines below run only after a failure, when the monsters still act.
void TRuxBattleScene::TryEscape() {
  for (int position = 0; position < m_game.State().PartyInfo().MemberCount; ++position)
    m_game.State().PartyInfo().Member(position)->Action.Kind = TRuxgUnitActItem::kNone;
  ClearLines();
  if (RandomInt(100) < EscapeChance || Request.FirstStrike) {
    SetLine(0, Term(TRuxTerm::EscapeSuccess));
    Pause(10, 40);
    m_game.State().System().PlaySystemSound(ssEscape);
    FinishBattle(kEscape);
  }
  SetLine(0, Term(TRuxTerm::EscapeFailure));
  Pause(10, 40);
  // Not clamped: every failed attempt makes the next one likelier.
  EscapeChance += 10;
  StartExecution();
}

// Writes the outcome to the interpreter's slot, ends the battle for every player, erases the
// screen and resets. A battle test goes to game over after 30 frames. Any other outcome except a
// defeat that does not continue returns to the field with counts and the return music, and such a
// defeat goes to game over. The method always ends by throwing.
void TRuxBattleScene::FinishBattle(int outcome) {
  Request.OutcomeSlot.Write(static_cast<uint8_t>(outcome));
  for (int i = 0; i < m_game.State().Player().Count(); ++i)
    m_game.State().Player().Items(i)->EndBattle();
  EraseScreen(m_game.State().System().GetTransition(stBattleEndErase));
  Reset();
  ResetScreenEffects(m_game.State().Screen());
  if (m_flags.BattleTest) {
    Pause(30, 30);
    m_game.State().System().Scene = TRuxgSystem::kSceneGameOver;
  } else if (outcome != kDefeat || Request.DefeatContinues) {
    TRuxgPartyInfo& party = m_game.State().PartyInfo();
    party.CountBattle();
    if (outcome == kVictory) party.CountWin();
    if (outcome == kEscape) party.CountEscape();
    if (outcome == kDefeat) party.CountDefeat();
    m_game.State().Map().Events.RefreshAll();
    m_game.State().System().Scene = TRuxgSystem::kSceneField;
    TRuxMusic music;
    music.Assign(m_game.State().System().BattleReturnMusic);
    music.FadeIn = 0;
    m_game.State().System().PlayMusic(music);
    TRuxFieldControl& field = m_game.Field();
    // A screen that was black before the battle stays black for the field to show later.
    if (!ScreenWasBlack) field.ShowScreen(m_game.State().System().GetTransition(stBattleEndShow));
    field.Started = true;
  } else {
    m_game.State().System().Scene = TRuxgSystem::kSceneGameOver;
  }
  throw ERuxBattleEnd();
}

// ---- Drawing ----

void TRuxBattleScene::Draw() {
  // Without a board nothing is drawn. The background is tinted and drawn at the shake offset;
  // monsters, weather, windows and the timer follow in that order, so the windows cover the
  // battlers.
  TOrlithBoard* board = m_game.Draw().ScreenBoard();
  if (!board) return;
  board->Clear();
  const int shakeX = m_game.State().Screen().ShakeX, shakeY = m_game.State().Screen().ShakeY;
  if (!Background.Empty()) {
    m_game.State().Screen().ApplyScreenTone(Background);
    board->Draw(shakeX, shakeY, {0, 0, kBackgroundWidth, kBackgroundHeight}, Background);
  }
  m_game.State().Monster().Draw(*board);
  m_game.State().Screen().DrawWeather(*board);
  StatusWindow.Draw();
  PartyCommandWindow.Draw();
  ActorCommandWindow.Draw();
  SkillWindow.Draw();
  ItemWindow.Draw();
  AllyTargetWindow.Draw();
  MonsterTargetWindow.Draw();
  MessageLines.Draw();
  m_game.MessageWindow().Draw();
  const TRuxgPartyInfo& party = m_game.State().PartyInfo();
  if (party.TimerRunning && party.TimerInBattle && party.TimerVisible)
    m_graphic.DrawTimer(*board, kTimerX, kTimerY, party.TimerFrames);
}
