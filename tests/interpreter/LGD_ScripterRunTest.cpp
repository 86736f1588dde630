// The built player on the script fixture game: an autorun event computes
// known values into variables, read back from the state dump.
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fixtures/PlayerRun.h"
#include "fixtures/ScriptGame.h"

namespace fs = std::filesystem;

TEST(LGD_ScripterRun, AnAutorunEventComputesItsVariablesOnce) {
  const fs::path player = fs::path(TALMOR_BINARY_DIR) / "talmor";
  ASSERT_TRUE(fs::exists(player));
  const fs::path root =
      fs::temp_directory_path() / ("talmor_script_run_" + std::to_string(::getpid()));
  fs::remove_all(root);
  script_game::Write(root / "game");
  player_run::MarkComplete(root / "game");
  // A new game from the title's first command at tick 60.
  const nlohmann::json dump = player_run::RunTestPlay(root / "game", root, "60 decision\n", 300);
  fs::remove_all(root);
  ASSERT_TRUE(dump["error"].is_null()) << dump.dump();
  // Variables 8 and 9 are the loops' counters (10 and 0).
  const nlohmann::json expected = {{"1", 55},  {"2", 120}, {"3", 1}, {"4", 14},
                                   {"6", 300}, {"7", 3},   {"8", 10}};
  EXPECT_EQ(dump["variables"], expected) << dump.dump();
  EXPECT_EQ(dump["switches_on"], nlohmann::json::array({3}));
  EXPECT_EQ(dump["gold"], 300);
}

// The script fixture game, written apart from the interpreter with its own
// list of expected values.
TEST(LGD_ScripterRun, TheScriptFixtureLeavesTheValuesItsAuthorExpects) {
  const fs::path player = fs::path(TALMOR_BINARY_DIR) / "talmor";
  const fs::path game = fs::path(TALMOR_BINARY_DIR) / "fixtures" / "script";
  ASSERT_TRUE(fs::exists(player));
  ASSERT_TRUE(fs::exists(game / "data" / "0001.m"));
  const fs::path root =
      fs::temp_directory_path() / ("talmor_script_fixture_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const nlohmann::json dump = player_run::RunTestPlay(game, root, "60 decision\n", 300);
  fs::remove_all(root);
  std::ifstream expectedFile(fs::path(TALMOR_TEST_DIR) / "fixtures" / "script" / "expected.json");
  const nlohmann::json expected = nlohmann::json::parse(expectedFile);
  ASSERT_TRUE(dump["error"].is_null()) << dump.dump();
  EXPECT_EQ(dump["variables"], expected["variables"]);
  EXPECT_EQ(dump["switches_on"], expected["switches_on"]);
  EXPECT_EQ(dump["gold"], expected["gold"]);
  EXPECT_EQ(dump["members"], expected["party"]);
  EXPECT_EQ(dump["items"], expected["items"]);
}
