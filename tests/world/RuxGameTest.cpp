/*
 * Checks that the game hands back, by address, each object it was built with, and that it throws
 * std::logic_error for the field and battle scenes while neither is set.
 */
#include "world/RuxGame.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "data/DataBaseObj.h"
#include "device/MultiInput.h"
#include "device/OrlithDraw.h"
#include "device/OrlithNullHost.h"
#include "ui/RigGame.h"
#include "world/SaveData.h"

namespace {

TEST(RuxGame, HandsOutThePartsItWasBuiltWithAndTheScenesOnlyOnceSet) {
  TOrlithNullHost host;
  TOrlithDraw draw{host};
  TMultiInput input{host, false};
  TRuxDataBase dataBase;
  TRuxgSaveData state;
  // The rig is given only draw, input, database and state; it supplies the audio, map tree, map,
  // message pool and window from its own members.
  TRigGame rig(draw, input, dataBase, state);
  const TRuxGame& game = rig.game;
  // Address comparisons, so passing a copy of any part would fail here.
  EXPECT_EQ(&game.Draw(), &draw);
  EXPECT_EQ(&game.Input(), &input);
  EXPECT_EQ(&game.Audio(), &rig.audio);
  EXPECT_EQ(&game.DataBase(), &dataBase);
  EXPECT_EQ(&game.MapTree(), &rig.ownMapTree);
  EXPECT_EQ(&game.Map(), &rig.ownMap);
  EXPECT_EQ(&game.State(), &state);
  EXPECT_EQ(&game.MessagePool(), &rig.messagePool);
  EXPECT_EQ(&game.MessageWindow(), &rig.messageWindow);
  // Before the builder sets the scenes, asking for one is its fault, not a null to follow.
  EXPECT_THROW(game.Field(), std::logic_error);
  EXPECT_THROW(game.Battle(), std::logic_error);
}

}  // namespace
