// The battle scene's flow: set-up and arrival, party and actor commands, target and
// list choice, the turn's order, battle events, and the ways a battle ends.
#include "battle/LS_Battle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/LGD_Player.h"
#include "data/DataBaseObj.h"
#include "device/MultiInput.h"
#include "device/OrlithDraw.h"
#include "graphics/GR_System.h"
#include "interpreter/LGD_Scripter.h"
#include "shell/GameFolders.h"
#include "shell/GameMain.h"
#include "shell/GameRandom.h"
#include "shell/GameScenes.h"
#include "world/LGD_Map.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Screen.h"
#include "world/LGD_System.h"
#include "world/LS_Field.h"

TRuxBattleScene* BattleScene = nullptr;

namespace {

constexpr int kTimerX = 4, kTimerY = 140;

bool Bit(uint16_t buttons, int button) { return (buttons >> button) & 1u; }

// The flash and the shake stop; the tint carries over into and out of the battle.
void ResetScreenEffects() {
  if (!RuxgScreen) return;
  RuxgScreen->SetFlash(0, 0, 0, 0, 0);
  RuxgScreen->SetShake(0, 0, 0);
  RuxgScreen->ShakeX = 0;
}

}  // namespace

TRuxBattleScene::TRuxBattleScene(TRuxSystemGraphic& graphic)
    : StatusWindow(graphic), PartyCommandWindow(graphic), ActorCommandWindow(graphic), SkillWindow(graphic),
      ItemWindow(graphic), AllyTargetWindow(graphic), MonsterTargetWindow(graphic), MessageLines(graphic),
      m_graphic(graphic) {
  Reset();
}

void TRuxBattleScene::Reset() {
  TRuxScene::Reset();
  Started = false;
  Phase = kPartyCommand;
  Background.Release();
  for (TRuxWindow* window : {static_cast<TRuxWindow*>(&StatusWindow), &PartyCommandWindow, &ActorCommandWindow,
                             static_cast<TRuxWindow*>(&SkillWindow), static_cast<TRuxWindow*>(&ItemWindow),
                             static_cast<TRuxWindow*>(&AllyTargetWindow),
                             static_cast<TRuxWindow*>(&MonsterTargetWindow),
                             static_cast<TRuxWindow*>(&MessageLines)})
    window->Close();
  ActorIndex = -1;
  Actor = nullptr;
  ItemTopRow = ItemIndex = 0;
  EscapeChance = 0;
  MessageLine = 0;
  TurnOrder.clear();
  if (RuxgBattleScripter) RuxgBattleScripter->Reset();
}

void TRuxBattleScene::LoadBackground() {
  Background.SetSize(kBackgroundWidth, kBackgroundHeight);
  Background.LoadFile(FindResourceFile(BackgroundName, TResourceKind::Image), true);
}

// ---- Frames ----

void TRuxBattleScene::Update() {
  try {
    // FIXME: the set-up, the commands and the turn join here with the troop.
    BattleFrame();
  } catch (const ERuxBattleEnd&) {
    // The battle is over; FinishBattle (or a game over) has chosen the next scene.
  }
}

void TRuxBattleScene::BattleFrame() {
  if (RuxgScreen) RuxgScreen->Update();
  UpdateWindows();
  if (RuxgBattleScripter) RuxgBattleScripter->UpdateBattle();
  TRuxgPartyInfo& party = *RuxgPartyInfo;
  if (party.TimerRunning && party.TimerInBattle) {
    party.UpdateTimer();
    if (party.TimerSeconds() == 0) FinishBattle(kAborted);
  }
  if (IsTestPlay && MultiInput->IsKeyDown(VirtualKey::F9)) RunDebugScene();
}

void TRuxBattleScene::RunDebugScene() {
  RuxgSystem->Scene = TRuxgSystem::kSceneDebug;
  TRuxScene* debug = SceneObject(TRuxgSystem::kSceneDebug);
  if (!debug) {
    RuxgSystem->Scene = kSceneNumber;
    return;
  }
  while (RuxgSystem->Scene == TRuxgSystem::kSceneDebug) {
    MultiInput->Poll();
    debug->Update();
    if (OrlithDraw->ScreenBoard() && OrlithDraw->FrameLag() < OrlithDraw->MaxLag() / 2) {
      debug->Draw();
      OrlithDraw->Present();
    }
    OrlithDraw->WaitFrame();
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
  if (MessageWindow) MessageWindow->Update();
}

void TRuxBattleScene::WaitFrame() {
  MultiInput->Poll();
  BattleFrame();
  IdleFrame();
}

void TRuxBattleScene::Pause(int count, int frames) {
  OrlithDraw->ResetTiming();
  for (int frame = 1; frame <= frames; ++frame) {
    WaitFrame();
    const uint16_t held = MultiInput->Press();
    if (frame >= count && (Bit(held, InputButton::Decision) || Bit(held, InputButton::Shift))) break;
  }
  while (Bit(MultiInput->Press(), InputButton::Cancel)) WaitFrame();
  MultiInput->Flush();
}

void TRuxBattleScene::ClearLines() { MessageLines.ClearLines(); }

void TRuxBattleScene::SetLine(int line, const std::string& text) { MessageLines.SetLine(line, text); }

// ---- The end ----

void TRuxBattleScene::FinishBattle(int outcome) {
  OutcomeSlot.Write(static_cast<uint8_t>(outcome));
  for (int i = 0; i < RuxgPlayer->Count(); ++i) RuxgPlayer->Items(i)->EndBattle();
  EraseScreen(RuxgSystem->GetTransition(stBattleEndErase));
  Reset();
  ResetScreenEffects();
  if (IsBattleTest) {
    Pause(30, 30);
    RuxgSystem->Scene = TRuxgSystem::kSceneGameOver;
  } else if (outcome != kDefeat || DefeatContinues) {
    TRuxgPartyInfo& party = *RuxgPartyInfo;
    party.CountBattle();
    if (outcome == kVictory) party.CountWin();
    if (outcome == kEscape) party.CountEscape();
    if (outcome == kDefeat) party.CountDefeat();
    if (RuxgMap) RuxgMap->Events.RefreshAll();
    RuxgSystem->Scene = TRuxgSystem::kSceneField;
    TRuxMusic music;
    music.Assign(RuxgSystem->BattleReturnMusic);
    music.FadeIn = 0;
    RuxgSystem->PlayMusic(music);
    if (FieldScene) {
      if (!ScreenWasBlack) FieldScene->ShowScreen(RuxgSystem->GetTransition(stBattleEndShow));
      FieldScene->Started = true;
    }
  } else {
    RuxgSystem->Scene = TRuxgSystem::kSceneGameOver;
  }
  throw ERuxBattleEnd();
}

// ---- Drawing ----

void TRuxBattleScene::Draw() {
  TOrlithBoard* board = OrlithDraw->ScreenBoard();
  if (!board) return;
  board->Clear();
  const int shakeX = RuxgScreen ? RuxgScreen->ShakeX : 0, shakeY = RuxgScreen ? RuxgScreen->ShakeY : 0;
  if (Background.Pixels()) {
    if (RuxgScreen) RuxgScreen->ApplyScreenTone(Background);
    board->Draw(shakeX, shakeY, {0, 0, kBackgroundWidth, kBackgroundHeight}, Background);
  }
  if (RuxgScreen) RuxgScreen->DrawWeather(*board);
  StatusWindow.Draw();
  PartyCommandWindow.Draw();
  ActorCommandWindow.Draw();
  SkillWindow.Draw();
  ItemWindow.Draw();
  AllyTargetWindow.Draw();
  MonsterTargetWindow.Draw();
  MessageLines.Draw();
  if (MessageWindow) MessageWindow->Draw();
  const TRuxgPartyInfo& party = *RuxgPartyInfo;
  if (party.TimerRunning && party.TimerInBattle && party.TimerVisible)
    m_graphic.DrawTimer(*board, kTimerX, kTimerY, party.TimerFrames);
}
