// The nine scene objects and the frame loop that runs the current one.
#include "shell/GameScenes.h"

#include "base/ProgramFlags.h"
#include "base/SceneFlags.h"
#include "battle/LS_Battle.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithDraw.h"
#include "scenes/LS_Field.h"
#include "screens/LS_Debug.h"
#include "screens/LS_GameOver.h"
#include "screens/LS_Menu.h"
#include "screens/LS_Name.h"
#include "screens/LS_SaveFile.h"
#include "screens/LS_Shop.h"
#include "screens/LS_Title.h"
#include "shell/GameMain.h"
#include "world/LGD_Party.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"

namespace {

constexpr int kBattleScene = 2;

// Transition 16 zooms at the player character while the field scene is current.
void PartyScreenPosition(int& x, int& y) {
  if (RuxgSystem->Scene != 0) return;
  x = RuxgParty->ScreenX();
  y = RuxgParty->ScreenY();
}

}  // namespace

void CreateScenes(TRuxGame& game, const TRuxSceneFlags& flags) {
  // Each scene joins here, in the order of its number, as it is built.
  auto field = std::make_unique<TRuxFieldScene>(game);
  FieldScene = field.get();
  PlayerScreenPosition = &PartyScreenPosition;
  SetSceneObject(0, std::move(field));
  SetSceneObject(TRuxMenuScene::kSceneNumber, std::make_unique<TRuxMenuScene>(game));
  auto battle = std::make_unique<TRuxBattleScene>(game, flags);
  BattleScene = battle.get();
  SetSceneObject(TRuxBattleScene::kSceneNumber, std::move(battle));
  SetSceneObject(TRuxShopScene::kSceneNumber, std::make_unique<TRuxShopScene>(game));
  SetSceneObject(TRuxNameScene::kSceneNumber, std::make_unique<TRuxNameScene>(game));
  SetSceneObject(TRuxSaveFileScene::kSceneNumber, std::make_unique<TRuxSaveFileScene>(game));
  SetSceneObject(TRuxTitleScene::kSceneNumber, std::make_unique<TRuxTitleScene>(game, flags));
  SetSceneObject(TRuxGameOverScene::kSceneNumber, std::make_unique<TRuxGameOverScene>(game));
  SetSceneObject(TRuxDebugScene::kSceneNumber, std::make_unique<TRuxDebugScene>(game));
  game.SetScenes(*FieldScene, *BattleScene);
}

void DestroyScenes() {
  PlayerScreenPosition = nullptr;
  FieldScene = nullptr;
  BattleScene = nullptr;
  for (int scene = 0; scene < kSceneCount; ++scene) SetSceneObject(scene, nullptr);
}

void OrlithDrawMain() {
  ResetGame();
  for (;;) {
    if (IsBattleTest && RuxgSystem->Scene != kBattleScene) {
      OrlithDraw->Close();
      return;
    }
    const int scene = RuxgSystem->Scene;
    ++RuxgSystem->FrameCount;
    MultiInput->Poll();
    if (TRuxScene* updated = SceneObject(scene)) updated->Update();
    // A scene change starts the next pass at once: the new scene updates without delay.
    if (RuxgSystem->Scene != scene) continue;
    TRuxScene* current = SceneObject(scene);
    // Nothing draws once the window has closed; under lag only the field scene's forced
    // draw comes through.
    const bool draw = OrlithDraw->ScreenBoard() != nullptr &&
                      (OrlithDraw->FrameLag() < OrlithDraw->MaxLag() / 2 ||
                       (scene == 0 && current && current->ForcesDraw()));
    if (draw) {
      if (current) current->Draw();
      OrlithDraw->Present();
    }
    OrlithDraw->WaitFrame();
  }
}
