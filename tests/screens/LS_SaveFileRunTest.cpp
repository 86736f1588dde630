// The built player loads a save: a game on the movement fixture is saved here,
// then the player continues it from the title through the load screen.
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fixtures/MovementGame.h"
#include "fixtures/PlayerRun.h"
#include "world/LGD_Party.h"
#include "world/LGD_System.h"
#include "world/SaveData.h"
#include "world/WorldRig.h"

namespace fs = std::filesystem;

namespace {

nlohmann::json RunPlayer(const fs::path& game, const std::string& script, int frames) {
  return player_run::RunTestPlay(game, game, script, frames);
}

}  // namespace

TEST(SaveFileRun, ContinueLoadsTheSavedPlace) {
  ASSERT_TRUE(fs::exists(fs::path(TALMOR_BINARY_DIR) / "talmor"));
  using namespace movement_game;
  worldtest::TWorldRig rig;
  const fs::path game = rig.Folder();
  Write(game);
  player_run::MarkComplete(game);
  rig.dataBase.LoadFromFile(rig.Folder());
  rig.mapTree.LoadTree(rig.Folder());
  rig.saveData->NewGame();
  ASSERT_EQ(rig.saveData->Party().MapID, 1);
  // Walked down and right to the corner of the walls, facing right.
  rig.saveData->Party().PlaceAt(1, 9, 11);
  rig.saveData->Party().Facing = 1;
  rig.saveData->System().SetSwitch(3, 1);
  rig.saveData->Save(1);
  ASSERT_TRUE(fs::exists(game / "Save01.qsv"));

  // The title's second command, then the decision on the newest slot.
  const nlohmann::json dump = RunPlayer(game, "60 down\n70 decision\n130 decision\n", 330);
  ASSERT_TRUE(dump["error"].is_null()) << dump.dump();
  EXPECT_EQ(dump["scene"], 0) << dump.dump();
  ASSERT_TRUE(dump.contains("party")) << dump.dump();
  EXPECT_EQ(dump["party"]["map"], 1);
  EXPECT_EQ(dump["party"]["x"], 9);
  EXPECT_EQ(dump["party"]["y"], 11);
  EXPECT_EQ(dump["party"]["facing"], 1);
  EXPECT_EQ(dump["switches_on"], nlohmann::json::array({3}));
}
