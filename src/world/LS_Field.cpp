// The field scene: the frame order, the layered drawing and the teleport.
#include "world/LS_Field.h"

#include "device/OrlithDraw.h"
#include "shell/GameMain.h"
#include "world/LGD_Map.h"
#include "world/LGD_Panorama.h"
#include "world/LGD_Party.h"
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
  RuxgPanorama->Update();
  PerformTeleport();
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
  DrawBottomPass(*board, tiles, m_cells, frame, TRuxCoveredRows::None,
                 [board](int x, int y) { RuxgPanorama->DrawCell(*board, x, y, 0, 0); });
  DrawParty(*board);
  DrawTopPass(*board, tiles, m_cells, frame);
}

void TRuxFieldScene::DrawParty(TOrlithBoard& board) {
  if (RuxgParty->MapID == 0 || RuxgParty->CharSetName.empty()) return;
  int x = RuxgParty->X * 16 - RuxgMap->ScrollX / 16 + 8;
  int y = RuxgParty->Y * 16 - RuxgMap->ScrollY / 16 + 16;
  if (RuxgMap->LoopsHorizontally()) {
    const int width = RuxgMap->Width() * 16;
    while (x < -8) x += width;
    while (x > width + 7) x -= width;
  }
  if (RuxgMap->LoopsVertically()) {
    const int height = RuxgMap->Height() * 16;
    while (y < 0) y += height;
    while (y > height - 1) y -= height;
  }
  TRuxCharSetGraphic& sheets = RuxgMap->CharSetGraphic();
  const int sheet = sheets.Use(RuxgParty->CharSetName);
  sheets.Translucency = 0;
  // Standing: the middle pattern of the facing.
  sheets.DrawCharacter(board, x, y, 0, 1, RuxgParty->Facing, RuxgParty->CharSetIndex, sheet);
}

void TRuxFieldScene::RequestTeleport(int32_t mapId, int32_t x, int32_t y) {
  TeleportMapID = mapId;
  TeleportX = x;
  TeleportY = y;
  TeleportQueued = true;
}

void TRuxFieldScene::PerformTeleport() {
  if (!TeleportQueued) return;
  TOrlithBoard* board = OrlithDraw->ScreenBoard();
  const bool black = !board || board->Brightness == 0;
  const int erase = RuxgSystem->GetTransition(stTeleportErase);
  if (!black && erase != kTransitionNone) EraseScreen(erase);
  while (TeleportQueued) {
    TeleportQueued = false;
    RuxgParty->MoveTo(TeleportMapID, TeleportX, TeleportY);
    OrlithDraw->ResetTiming();
  }
  if (black) return;
  ShowScreen(RuxgSystem->GetTransition(stTeleportShow));
}
