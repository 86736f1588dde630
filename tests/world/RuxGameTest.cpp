#include "world/RuxGame.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "world/RuxGameRig.h"

namespace {

TEST(RuxGame, HandsOutThePartsItWasBuiltWithAndTheScenesOnlyOnceSet) {
  TRuxGameRig rig;
  const TRuxGame& game = rig.game;
  EXPECT_EQ(&game.Draw(), &rig.draw);
  EXPECT_EQ(&game.Input(), &rig.input);
  EXPECT_EQ(&game.Audio(), &rig.audio);
  EXPECT_EQ(&game.DataBase(), &rig.dataBase);
  EXPECT_EQ(&game.MapTree(), &rig.mapTree);
  EXPECT_EQ(&game.Map(), &rig.map);
  EXPECT_EQ(&game.State(), &rig.state);
  EXPECT_EQ(&game.MessagePool(), &rig.messagePool);
  EXPECT_EQ(&game.MessageWindow(), &rig.messageWindow);
  // Before the builder sets the scenes, asking for one is its fault, not a null to follow.
  EXPECT_THROW(game.Field(), std::logic_error);
  EXPECT_THROW(game.Battle(), std::logic_error);
}

}  // namespace
