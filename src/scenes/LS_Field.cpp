// The field scene: the frame order, the layered drawing and the teleport.
#include "scenes/LS_Field.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/ProgramFlags.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithAudio.h"
#include "device/OrlithDraw.h"
#include "interpreter/LGD_Scripter.h"
#include "ui/GameMessage.h"
#include "world/LGD_Character.h"
#include "world/LGD_CmnEvent.h"
#include "world/LGD_Event.h"
#include "world/LGD_Map.h"
#include "world/LGD_Panorama.h"
#include "world/LGD_Party.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Picture.h"
#include "world/LGD_Player.h"
#include "world/LGD_Screen.h"
#include "world/LGD_ScriptState.h"
#include "world/LGD_Ship.h"
#include "world/LGD_System.h"
#include "world/SaveData.h"

namespace {

constexpr double kFadeStep = 10;
constexpr double kInnFadeStep = 3;
constexpr int kInnMusicFadeMs = 800;
constexpr int kInnMaxFrames = 600;
constexpr double kGameOverFadeStep = 3;
// The timer stands in the top left corner, or in the bottom left one when messages are set
// to show at the top.
constexpr int kTimerX = 4, kTimerY = 4, kTimerLowY = 220;

}  // namespace

void TRuxFieldScene::Reset() {
  TRuxFieldControl::Reset();
  TeleportQueued = false;
  TeleportMapID = TeleportX = TeleportY = 0;
}

void TRuxFieldScene::Update() {
  if (!Started) {
    FadeIn(kFadeStep);
    Started = true;
  }
  // A message arriving after the frame in which the last one was dismissed opens anew.
  if (MessageWindow && MessageWindow->IsClosing()) MessageWindow->Continued = false;
  // Positions written behind the index's back (a loaded save) are caught here.
  RuxgMap->SyncEventCells();
  RuxgParty->MessageShown = [] { return MessageWindow && MessageWindow->IsVisible(); };
  const std::vector<TRuxgCharacter*> characters = MapCharacters();
  for (TRuxgCharacter* character : characters) character->Updated = false;
  RunParallelCommonEvents();
  for (TRuxgCharacter* character : characters) character->Update();
  if (MessageWindow) MessageWindow->Update();
  RuxgPartyInfo->UpdateTimer();
  RuxgScreen->Update();
  RuxgPicture->Update();
  GameState().Scripts().UpdateMain(*RuxgScripter);
  RuxgPanorama->Update();
  PerformTeleport();
  // The frame in which the closing window disappears is drawn even while lagging.
  if (MessageWindow && MessageWindow->CloseStep == 7) ForceDraw = true;
  if (RuxgSystem->Scene != TRuxgSystem::kSceneField) {
    FadeOut(kFadeStep);
    Started = false;
  } else if (IsTestPlay && MultiInput->IsKeyDown(VirtualKey::F9)) {
    // Straight to the debug screen, without a fade: it comes back the same way.
    RuxgSystem->Scene = TRuxgSystem::kSceneDebug;
  }
}

void TRuxFieldScene::Draw() {
  ForceDraw = false;
  TOrlithBoard* board = OrlithDraw->ScreenBoard();
  if (!board) return;
  board->Clear();
  const TRuxgScreen& screen = *RuxgScreen;
  const TRuxMapOrigin origin =
      TRuxMapOrigin::FromScroll(RuxgMap->ScrollX, RuxgMap->ScrollY, screen.ShakeX, screen.ShakeY);
  m_cells.Collect(
      origin, RuxgMap->ChipSet, [](int x, int y) { return RuxgMap->LowerTileAt(x, y); },
      [](int x, int y) { return RuxgMap->UpperTileAt(x, y); });
  TRuxChipSetGraphic& tiles = RuxgMap->ChipSetGraphic();
  screen.ApplyScreenTone(tiles.Sheet);
  screen.ApplyScreenTone(RuxgPanorama->Sheet);
  const int frame = RuxgSystem->FrameCount;
  CollectCharacters();
  DrawBottomPass(*board, tiles, m_cells, frame, CoveredRows(), [board, &screen](int x, int y) {
    RuxgPanorama->DrawCell(*board, x, y, screen.ShakeY, screen.ShakeX);
  });
  for (TRuxgCharacter* character : m_below) character->Draw(*board);
  // The characters' layer row band by row band, so that tiles of the top
  // pass cover them.
  for (int band = TRuxMapCells::kFirst; band <= TRuxMapCells::kRows - 1; ++band)
    for (TRuxgCharacter* character : m_middle)
      if (m_cells.CharacterBand(character->ScreenY()) == band) character->Draw(*board);
  DrawTopPass(*board, tiles, m_cells, frame);
  for (TRuxgCharacter* character : m_above) character->Draw(*board);
  DrawFlyingAirship(*board);
  RuxgScreen->DrawWeather(*board);
  RuxgScreen->DrawAnimation(*board);
  RuxgPicture->Draw(*board);
  if (MessageWindow) MessageWindow->Draw();
  DrawTimer(*board);
}

void TRuxFieldScene::DrawTimer(TOrlithBoard& board) {
  const TRuxgPartyInfo& party = *RuxgPartyInfo;
  if (!party.TimerVisible) return;
  // The setting, not the place of the window now shown: the timer keeps its corner while
  // messages come and go.
  const int y = RuxgSystem->MessagePosition == 0 ? kTimerLowY : kTimerY;
  RuxgSystem->SystemGraphic.DrawTimer(board, kTimerX, y, party.TimerFrames);
}

TRuxCoveredRows TRuxFieldScene::CoveredRows() const {
  // Only an opaque window at full size hides the map behind it.
  if (!MessageWindow || !MessageWindow->IsOpaqueAndActive()) return TRuxCoveredRows::None;
  switch (MessageWindow->Position) {
  case 0: return TRuxCoveredRows::Top;
  case 1: return TRuxCoveredRows::Middle;
  case 2: return TRuxCoveredRows::Bottom;
  default: return TRuxCoveredRows::None;
  }
}

void TRuxFieldScene::CollectCharacters() {
  m_below.clear();
  m_middle.clear();
  m_above.clear();
  const TRuxgEvent& events = RuxgMap->Events;
  for (int i = 0; i < events.Count(); ++i) {
    TRuxgEventItem* event = events.Items(i);
    if (!event->IsOnScreen()) continue;
    if (event->Layer == TRuxgCharacter::kBelow) m_below.push_back(event);
    else if (event->Layer == TRuxgCharacter::kSame) m_middle.push_back(event);
    else m_above.push_back(event);
  }
  m_middle.push_back(RuxgParty);
  for (TRuxgShip* vehicle : {RuxgBoat, RuxgShip, RuxgAirship})
    if (vehicle->IsOnScreen() && !vehicle->Flying) m_middle.push_back(vehicle);
  // By layer, screen y, the party after others on the same line, screen x.
  auto order = [](const TRuxgCharacter* a, const TRuxgCharacter* b) {
    if (a->Layer != b->Layer) return a->Layer < b->Layer;
    if (a->ScreenY() != b->ScreenY()) return a->ScreenY() < b->ScreenY();
    if ((a == RuxgParty) != (b == RuxgParty)) return b == RuxgParty;
    return a->ScreenX() < b->ScreenX();
  };
  for (std::vector<TRuxgCharacter*>* list : {&m_below, &m_middle, &m_above})
    std::stable_sort(list->begin(), list->end(), order);
}

void TRuxFieldScene::DrawFlyingAirship(TOrlithBoard& board) {
  if (RuxgAirship->Flying && RuxgAirship->IsOnScreen()) RuxgAirship->Draw(board);
}

void TRuxFieldScene::UpdateMapEventsOnce() {
  TRuxgEvent& events = RuxgMap->Events;
  for (int i = 0; i < events.Count(); ++i) events.Items(i)->Updated = false;
  RunParallelCommonEvents();
  for (int i = 0; i < events.Count(); ++i) events.Items(i)->Update();
}

void TRuxFieldScene::RunParallelCommonEvents() {
  for (int i = 0; i < RuxgCommonEvent->Count(); ++i)
    TRuxgCommonEvent::RunParallel(*RuxgCommonEvent->Items(i), GameState().Scripts());
}

void TRuxFieldScene::RequestTeleport(int32_t mapId, int32_t x, int32_t y) {
  TeleportMapID = mapId;
  TeleportX = x;
  TeleportY = y;
  TeleportQueued = true;
}

void TRuxFieldScene::PerformTeleport() {
  if (!TeleportQueued) return;
  if (MessageWindow) MessageWindow->Close();
  TOrlithBoard* board = OrlithDraw->ScreenBoard();
  const bool black = !board || board->Brightness == 0;
  const int erase = RuxgSystem->GetTransition(stTeleportErase);
  if (!black && erase != kTransitionNone) EraseScreen(erase);
  while (TeleportQueued) {
    TeleportQueued = false;
    const int32_t previousMap = RuxgParty->MapID;
    RuxgParty->PlaceAt(TeleportMapID, TeleportX, TeleportY);
    if (RuxgParty->MapID != previousMap) {
      // Another map: the flash, the pictures and the map's animation end; tint,
      // shake and weather go on.
      RuxgScreen->SetFlash(0, 0, 0, 0, 0);
      RuxgPicture->EraseAll();
      RuxgScreen->AnimationPlaying = false;
    }
    UpdateMapEventsOnce();
    OrlithDraw->ResetTiming();
  }
  if (black) return;
  ShowScreen(RuxgSystem->GetTransition(stTeleportShow));
}

void TRuxFieldScene::StartBattle(TRuxBattleRequest request) {
  if (MessageWindow) MessageWindow->Close();
  if (RuxgSystem->GetTransition(stTeleportErase) != kTransitionNone) RuxgParty->ResetPattern();
  IdleFrame();
  RuxgSystem->BattleReturnMusic.Assign(RuxgSystem->CurrentMusic);
  if (OrlithAudio) OrlithAudio->StopSound();
  RuxgSystem->PlaySystemSound(ssBattleStart);
  RuxgSystem->PlayMusic(RuxgSystem->GetSystemMusic(smBattle));
  RuxgSystem->FaceName.clear();
  RuxgSystem->LoadFace();
  TOrlithBoard* board = OrlithDraw->ScreenBoard();
  const bool black = !board || board->Brightness == 0;
  if (auto* battle = dynamic_cast<TRuxBattleRecipient*>(SceneObject(TRuxgSystem::kSceneBattle)))
    battle->TakeRequest(std::move(request), black);
  if (!black) FlashScreen();
  EraseScreen(RuxgSystem->GetTransition(stBattleStartErase));
  RuxgSystem->Scene = TRuxgSystem::kSceneBattle;
}

void TRuxFieldScene::StayAtInn() {
  const TRuxMusic kept = RuxgSystem->CurrentMusic;
  RuxgSystem->FadeOutMusic(kInnMusicFadeMs);
  if (MessageWindow) MessageWindow->Close();
  RuxgParty->ResetPattern();
  FadeOut(kInnFadeStep);
  RuxgSystem->PlayMusic(RuxgSystem->GetSystemMusic(smInn));
  for (int i = 0; i < RuxgPartyInfo->MemberCount; ++i) RuxgPartyInfo->Member(i)->RecoverAll();
  for (int frame = 1;; ++frame) {
    OrlithDraw->Present();
    OrlithDraw->WaitFrame();
    if (frame >= kInnMaxFrames || !OrlithAudio || !OrlithAudio->GetMusicPlaying() ||
        OrlithAudio->GetMusicLooping())
      break;
  }
  RuxgSystem->PlayMusic(kept);
  FadeIn(kInnFadeStep);
}

void TRuxFieldScene::CheckGameOver() {
  if (RuxgPartyInfo->MemberCount == 0) return;
  for (int i = 0; i < RuxgPartyInfo->MemberCount; ++i)
    if (RuxgPartyInfo->Member(i)->CanAct()) return;
  if (RuxgSystem->Scene == TRuxgSystem::kSceneField && MessageWindow &&
      MessageWindow->IsVisible()) {
    // The window closes on screen first. Only the window runs in these frames:
    // the command that asked is still inside the interpreter's step, which a
    // whole field frame would enter again.
    MessageWindow->StartClosing();
    while (MessageWindow->IsVisible()) {
      MessageWindow->Update();
      IdleFrame();
    }
  }
  RuxgSystem->PlayMusic(RuxgSystem->GetSystemMusic(smGameOver), false);
  RuxgSystem->Scene = TRuxgSystem::kSceneGameOver;
  FadeOut(kGameOverFadeStep);
}
