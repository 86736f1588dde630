// The game-over scene: the picture, a key, and the soft reset back to the title.
#include "screens/LS_GameOver.h"

#include "base/GameFolders.h"
#include "base/GamePictures.h"
#include "data/DataBaseObj.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithDraw.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

void TRuxGameOverScene::Reset() {
  TRuxScene::Reset();
  Entered = false;
  Picture.Release();
}

void TRuxGameOverScene::Enter() {
  Picture.SetSize(TOrlithBoard::kScreenWidth, TOrlithBoard::kScreenHeight);
  LoadGamePicture(Picture, m_game.DataBase().System().GameOverPicture);
  Entered = true;
  // The fade flushes the input: keys pressed meanwhile do not end the scene.
  FadeIn(1);
}

void TRuxGameOverScene::Leave() {
  FadeOut(1);
  Reset();
  m_game.Draw().RequestReset();
}

void TRuxGameOverScene::Update() {
  if (!Entered) Enter();
  const uint16_t pressed = m_game.Input().Trigger();
  if ((pressed >> InputButton::Decision) & 1u || (pressed >> InputButton::Cancel) & 1u) Leave();
}

void TRuxGameOverScene::Draw() {
  if (!Entered) return;
  TOrlithBoard* board = m_game.Draw().ScreenBoard();
  board->FillColor(board->GetRect(), 0, 0, 0);
  board->Draw(0, 0, Picture.GetRect(), Picture);
}
