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
#include "world/RuxGame.h"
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

TRuxgSaveData& TRuxFieldScene::State() const { return m_game.State(); }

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
  State().Map().SyncEventCells();
  State().Party().MessageShown = [] { return MessageWindow && MessageWindow->IsVisible(); };
  const std::vector<TRuxgCharacter*> characters = MapCharacters();
  for (TRuxgCharacter* character : characters) character->Updated = false;
  RunParallelCommonEvents();
  for (TRuxgCharacter* character : characters) character->Update();
  if (MessageWindow) MessageWindow->Update();
  State().PartyInfo().UpdateTimer();
  State().Screen().Update();
  State().Picture().Update();
  State().Scripts().UpdateMain(State().Scripter());
  State().Panorama().Update();
  PerformTeleport();
  // The frame in which the closing window disappears is drawn even while lagging.
  if (MessageWindow && MessageWindow->CloseStep == 7) ForceDraw = true;
  if (State().System().Scene != TRuxgSystem::kSceneField) {
    FadeOut(kFadeStep);
    Started = false;
  } else if (IsTestPlay && MultiInput->IsKeyDown(VirtualKey::F9)) {
    // Straight to the debug screen, without a fade: it comes back the same way.
    State().System().Scene = TRuxgSystem::kSceneDebug;
  }
}

void TRuxFieldScene::Draw() {
  ForceDraw = false;
  TOrlithBoard* board = OrlithDraw->ScreenBoard();
  if (!board) return;
  board->Clear();
  const TRuxgScreen& screen = State().Screen();
  TRuxgMap& map = State().Map();
  TRuxgPanorama& panorama = State().Panorama();
  const TRuxMapOrigin origin =
      TRuxMapOrigin::FromScroll(map.ScrollX, map.ScrollY, screen.ShakeX, screen.ShakeY);
  m_cells.Collect(
      origin, map.ChipSet, [&map](int x, int y) { return map.LowerTileAt(x, y); },
      [&map](int x, int y) { return map.UpperTileAt(x, y); });
  TRuxChipSetGraphic& tiles = map.ChipSetGraphic();
  screen.ApplyScreenTone(tiles.Sheet);
  screen.ApplyScreenTone(panorama.Sheet);
  const int frame = State().System().FrameCount;
  CollectCharacters();
  DrawBottomPass(*board, tiles, m_cells, frame, CoveredRows(),
                 [board, &screen, &panorama](int x, int y) {
                   panorama.DrawCell(*board, x, y, screen.ShakeY, screen.ShakeX);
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
  State().Screen().DrawWeather(*board);
  State().Screen().DrawAnimation(*board);
  State().Picture().Draw(*board);
  if (MessageWindow) MessageWindow->Draw();
  DrawTimer(*board);
}

void TRuxFieldScene::DrawTimer(TOrlithBoard& board) {
  const TRuxgPartyInfo& party = State().PartyInfo();
  if (!party.TimerVisible) return;
  // The setting, not the place of the window now shown: the timer keeps its corner while
  // messages come and go.
  const int y = State().System().MessagePosition == 0 ? kTimerLowY : kTimerY;
  State().System().SystemGraphic.DrawTimer(board, kTimerX, y, party.TimerFrames);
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
  const TRuxgEvent& events = State().Map().Events;
  for (int i = 0; i < events.Count(); ++i) {
    TRuxgEventItem* event = events.Items(i);
    if (!event->IsOnScreen()) continue;
    if (event->Layer == TRuxgCharacter::kBelow) m_below.push_back(event);
    else if (event->Layer == TRuxgCharacter::kSame) m_middle.push_back(event);
    else m_above.push_back(event);
  }
  m_middle.push_back(&State().Party());
  for (TRuxgShip* vehicle : {&State().Boat(), &State().Ship(), &State().Airship()})
    if (vehicle->IsOnScreen() && !vehicle->Flying) m_middle.push_back(vehicle);
  // By layer, screen y, the party after others on the same line, screen x.
  const TRuxgCharacter* party = &State().Party();
  auto order = [party](const TRuxgCharacter* a, const TRuxgCharacter* b) {
    if (a->Layer != b->Layer) return a->Layer < b->Layer;
    if (a->ScreenY() != b->ScreenY()) return a->ScreenY() < b->ScreenY();
    if ((a == party) != (b == party)) return b == party;
    return a->ScreenX() < b->ScreenX();
  };
  for (std::vector<TRuxgCharacter*>* list : {&m_below, &m_middle, &m_above})
    std::stable_sort(list->begin(), list->end(), order);
}

void TRuxFieldScene::DrawFlyingAirship(TOrlithBoard& board) {
  if (State().Airship().Flying && State().Airship().IsOnScreen()) State().Airship().Draw(board);
}

void TRuxFieldScene::UpdateMapEventsOnce() {
  TRuxgEvent& events = State().Map().Events;
  for (int i = 0; i < events.Count(); ++i) events.Items(i)->Updated = false;
  RunParallelCommonEvents();
  for (int i = 0; i < events.Count(); ++i) events.Items(i)->Update();
}

void TRuxFieldScene::RunParallelCommonEvents() {
  for (int i = 0; i < State().CommonEvent().Count(); ++i)
    TRuxgCommonEvent::RunParallel(*State().CommonEvent().Items(i), State().Scripts());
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
  const int erase = State().System().GetTransition(stTeleportErase);
  if (!black && erase != kTransitionNone) EraseScreen(erase);
  while (TeleportQueued) {
    TeleportQueued = false;
    const int32_t previousMap = State().Party().MapID;
    State().Party().PlaceAt(TeleportMapID, TeleportX, TeleportY);
    if (State().Party().MapID != previousMap) {
      // Another map: the flash, the pictures and the map's animation end; tint,
      // shake and weather go on.
      State().Screen().SetFlash(0, 0, 0, 0, 0);
      State().Picture().EraseAll();
      State().Screen().AnimationPlaying = false;
    }
    UpdateMapEventsOnce();
    OrlithDraw->ResetTiming();
  }
  if (black) return;
  ShowScreen(State().System().GetTransition(stTeleportShow));
}

void TRuxFieldScene::StartBattle(TRuxBattleRequest request) {
  if (MessageWindow) MessageWindow->Close();
  if (State().System().GetTransition(stTeleportErase) != kTransitionNone)
    State().Party().ResetPattern();
  IdleFrame();
  State().System().BattleReturnMusic.Assign(State().System().CurrentMusic);
  if (OrlithAudio) OrlithAudio->StopSound();
  State().System().PlaySystemSound(ssBattleStart);
  State().System().PlayMusic(State().System().GetSystemMusic(smBattle));
  State().System().FaceName.clear();
  State().System().LoadFace();
  TOrlithBoard* board = OrlithDraw->ScreenBoard();
  const bool black = !board || board->Brightness == 0;
  if (auto* battle = dynamic_cast<TRuxBattleRecipient*>(SceneObject(TRuxgSystem::kSceneBattle)))
    battle->TakeRequest(std::move(request), black);
  if (!black) FlashScreen();
  EraseScreen(State().System().GetTransition(stBattleStartErase));
  State().System().Scene = TRuxgSystem::kSceneBattle;
}

void TRuxFieldScene::StayAtInn() {
  const TRuxMusic kept = State().System().CurrentMusic;
  State().System().FadeOutMusic(kInnMusicFadeMs);
  if (MessageWindow) MessageWindow->Close();
  State().Party().ResetPattern();
  FadeOut(kInnFadeStep);
  State().System().PlayMusic(State().System().GetSystemMusic(smInn));
  for (int i = 0; i < State().PartyInfo().MemberCount; ++i)
    State().PartyInfo().Member(i)->RecoverAll();
  for (int frame = 1;; ++frame) {
    OrlithDraw->Present();
    OrlithDraw->WaitFrame();
    if (frame >= kInnMaxFrames || !OrlithAudio || !OrlithAudio->GetMusicPlaying() ||
        OrlithAudio->GetMusicLooping())
      break;
  }
  State().System().PlayMusic(kept);
  FadeIn(kInnFadeStep);
}

void TRuxFieldScene::CheckGameOver() {
  if (State().PartyInfo().MemberCount == 0) return;
  for (int i = 0; i < State().PartyInfo().MemberCount; ++i)
    if (State().PartyInfo().Member(i)->CanAct()) return;
  if (State().System().Scene == TRuxgSystem::kSceneField && MessageWindow &&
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
  State().System().PlayMusic(State().System().GetSystemMusic(smGameOver), false);
  State().System().Scene = TRuxgSystem::kSceneGameOver;
  FadeOut(kGameOverFadeStep);
}
