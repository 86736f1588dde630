// The name-entry command.
#include <gtest/gtest.h>

#include <memory>

#include "interpreter/ScripterRig.h"
#include "screens/LS_Name.h"
#include "shell/GameScenes.h"
#include "ui/RigGame.h"

namespace {

using namespace scriptertest;

// The scene is built on the rig's game and registered under its scene number; the reference taken
// before the move is how the test reads what the command wrote into it.
TEST(LGD_ScripterName, InputNameHandsTheActorToTheNameSceneAndEndsTheFrame) {
  TScripterRig rig;
  TRigGame played(rig.draw, rig.input, rig.dataBase, rig.mapTree, rig.map, *rig.saveData);
  auto owned = std::make_unique<TRuxNameScene>(played.game);
  TRuxNameScene& scene = *owned;
  SetSceneObject(TRuxNameScene::kSceneNumber, std::move(owned));
  RuxgScripter->StartList(0, Script({Cmd(ecInputName, 0, {2, 1, 1}), SetVar(0, 1, 7)}));
  rig.Main().UpdateMain();
  EXPECT_EQ(RuxgSystem->Scene, TRuxgSystem::kSceneName);
  EXPECT_EQ(scene.ActorId, 2);
  EXPECT_EQ(scene.Page, 1);
  EXPECT_TRUE(scene.ShowCurrentName);
  // The list goes on only once the field is current again.
  EXPECT_EQ(rig.Var(1), 0);
  RuxgSystem->Scene = TRuxgSystem::kSceneField;
  rig.Main().UpdateMain();
  EXPECT_EQ(rig.Var(1), 7);
  // Clears the registration before played, whose game the scene was built on, goes out of scope.
  SetSceneObject(TRuxNameScene::kSceneNumber, nullptr);
}

}  // namespace
