// The nine scene objects and the frame loop that runs the current one.
#include "shell/GameScenes.h"

#include <array>

#include "battle/LS_Battle.h"
#include "device/MultiInput.h"
#include "device/OrlithDraw.h"
#include "screens/LS_Debug.h"
#include "screens/LS_GameOver.h"
#include "screens/LS_Menu.h"
#include "screens/LS_Name.h"
#include "screens/LS_SaveFile.h"
#include "screens/LS_Shop.h"
#include "screens/LS_Title.h"
#include "shell/GameMain.h"
#include "world/LGD_System.h"
#include "world/LS_Field.h"

namespace {

std::array<std::unique_ptr<TRuxScene>, kSceneCount> scenes;

constexpr int kBattleScene = 2;

}  // namespace

TRuxScene* SceneObject(int scene) {
  return scene >= 0 && scene < kSceneCount ? scenes[scene].get() : nullptr;
}

void CreateScenes() {
  // Each scene joins here, in the order of its number, as it is built.
  auto field = std::make_unique<TRuxFieldScene>();
  FieldScene = field.get();
  scenes[0] = std::move(field);
  scenes[TRuxMenuScene::kSceneNumber] = std::make_unique<TRuxMenuScene>(RuxgSystem->SystemGraphic);
  auto battle = std::make_unique<TRuxBattleScene>(RuxgSystem->SystemGraphic);
  BattleScene = battle.get();
  scenes[TRuxBattleScene::kSceneNumber] = std::move(battle);
  scenes[TRuxShopScene::kSceneNumber] = std::make_unique<TRuxShopScene>(RuxgSystem->SystemGraphic);
  scenes[TRuxNameScene::kSceneNumber] = std::make_unique<TRuxNameScene>(RuxgSystem->SystemGraphic);
  scenes[TRuxSaveFileScene::kSceneNumber] = std::make_unique<TRuxSaveFileScene>(RuxgSystem->SystemGraphic);
  scenes[TRuxTitleScene::kSceneNumber] = std::make_unique<TRuxTitleScene>(RuxgSystem->SystemGraphic);
  scenes[TRuxGameOverScene::kSceneNumber] = std::make_unique<TRuxGameOverScene>();
  scenes[TRuxDebugScene::kSceneNumber] = std::make_unique<TRuxDebugScene>(RuxgSystem->SystemGraphic);
}

void DestroyScenes() {
  FieldScene = nullptr;
  BattleScene = nullptr;
  for (auto& scene : scenes) scene.reset();
}

void SetSceneObject(int scene, std::unique_ptr<TRuxScene> object) {
  if (scene >= 0 && scene < kSceneCount) scenes[scene] = std::move(object);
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
