// The field scene: the frame order, the layered drawing and the teleport.
#include "world/LS_Field.h"

#include <algorithm>
#include <vector>

#include "device/OrlithDraw.h"
#include "screens/GameMessage.h"
#include "shell/GameMain.h"
#include "world/LGD_Map.h"
#include "world/LGD_Panorama.h"
#include "world/LGD_Character.h"
#include "world/LGD_Party.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Ship.h"
#include "world/LGD_System.h"

TRuxFieldScene* FieldScene = nullptr;

namespace {

constexpr double kFadeStep = 10;

}  // namespace

void TRuxFieldScene::Reset() {
  TRuxScene::Reset();
  Started = false;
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
  const std::vector<TRuxgCharacter*> characters = MapCharacters();
  for (TRuxgCharacter* character : characters) character->Updated = false;
  for (TRuxgCharacter* character : characters) character->Update();
  if (MessageWindow) MessageWindow->Update();
  RuxgPartyInfo->UpdateTimer();
  RuxgPanorama->Update();
  PerformTeleport();
  // The frame in which the closing window disappears is drawn even while lagging.
  if (MessageWindow && MessageWindow->CloseStep == 7) ForceDraw = true;
  if (RuxgSystem->Scene != TRuxgSystem::kSceneField) {
    FadeOut(kFadeStep);
    Started = false;
  }
}

void TRuxFieldScene::Draw() {
  ForceDraw = false;
  TOrlithBoard* board = OrlithDraw->ScreenBoard();
  if (!board) return;
  board->Clear();
  const TRuxMapOrigin origin = TRuxMapOrigin::FromScroll(RuxgMap->ScrollX, RuxgMap->ScrollY, 0, 0);
  m_cells.Collect(origin, RuxgMap->ChipSet,
                  [](int x, int y) { return RuxgMap->LowerTileAt(x, y); },
                  [](int x, int y) { return RuxgMap->UpperTileAt(x, y); });
  TRuxChipSetGraphic& tiles = RuxgMap->ChipSetGraphic();
  const int frame = RuxgSystem->FrameCount;
  DrawBottomPass(*board, tiles, m_cells, frame, CoveredRows(),
                 [board](int x, int y) { RuxgPanorama->DrawCell(*board, x, y, 0, 0); });
  DrawParty(*board);
  DrawTopPass(*board, tiles, m_cells, frame);
  DrawFlyingAirship(*board);
  if (MessageWindow) MessageWindow->Draw();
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

void TRuxFieldScene::DrawParty(TOrlithBoard& board) {
  // The characters of the map by screen y; on the same line the party last,
  // then by screen x. A flying airship is drawn over everything else.
  std::vector<TRuxgCharacter*> characters;
  for (TRuxgCharacter* character : MapCharacters())
    if (character->IsOnScreen() && !character->Flying) characters.push_back(character);
  std::stable_sort(characters.begin(), characters.end(), [](TRuxgCharacter* a, TRuxgCharacter* b) {
    if (a->ScreenY() != b->ScreenY()) return a->ScreenY() < b->ScreenY();
    if ((a == RuxgParty) != (b == RuxgParty)) return b == RuxgParty;
    return a->ScreenX() < b->ScreenX();
  });
  for (TRuxgCharacter* character : characters) character->Draw(board);
}

void TRuxFieldScene::DrawFlyingAirship(TOrlithBoard& board) {
  if (RuxgAirship && RuxgAirship->Flying && RuxgAirship->IsOnScreen()) RuxgAirship->Draw(board);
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
    RuxgParty->PlaceAt(TeleportMapID, TeleportX, TeleportY);
    OrlithDraw->ResetTiming();
  }
  if (black) return;
  ShowScreen(RuxgSystem->GetTransition(stTeleportShow));
}
