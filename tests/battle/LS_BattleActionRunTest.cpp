// The built player's battle test on the demo game fought to its end with the
// decision key alone: every actor attacks the first monster, turn after turn.
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "fixtures/PlayerRun.h"

namespace {

namespace fs = std::filesystem;

// The demo's battle test against `troop` with the keys of `script`; the state dump.
nlohmann::json RunBattleTest(int troop, const std::string& script, int frames) {
  const fs::path game = fs::path(TALMOR_BINARY_DIR) / "games" / "demo";
  const fs::path scratch =
      fs::temp_directory_path() / ("talmor_battle_action_run_" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  const fs::path input = scratch / "input.txt", dump = scratch / "dump.json";
  std::ofstream(input) << script;
  const std::string command =
      player_run::PlayerPath().string() + " --game '" + game.string() + "' --battle-test " +
      std::to_string(troop) + " --headless --seed 5 --frames " + std::to_string(frames) +
      " --input '" + input.string() + "' --dump-state '" + dump.string() + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  std::ifstream file(dump);
  std::stringstream text;
  text << file.rdbuf();
  fs::remove_all(scratch);
  return nlohmann::json::parse(text.str());
}

TEST(BattleActionRun, TheDecisionKeyAloneWinsTheDemosGoblinAndWolf) {
  ASSERT_TRUE(fs::exists(player_run::PlayerPath()));
  // The party as it comes: up wraps to the escape command, which the test party wins.
  nlohmann::json fled = RunBattleTest(3, "420 up\n440 decision\n", 2000);
  ASSERT_TRUE(fled["error"].is_null()) << fled.dump();
  ASSERT_EQ(fled["gold"], 0);

  // Pressed anew every other tick: commands, targets, and every message hurried;
  // every actor attacks the first monster, turn after turn.
  std::string script;
  for (int tick = 400; tick < 6000; tick += 2) script += std::to_string(tick) + " decision\n";
  nlohmann::json state = RunBattleTest(3, script, 6000);
  ASSERT_TRUE(state["error"].is_null()) << state.dump();
  // The battle is over and the program closed before its last frame.
  EXPECT_EQ(state["scene"], 7);
  EXPECT_LT(state["ticks"].get<int>(), 6000);
  EXPECT_TRUE(state["battle"].is_null());
  // Won: the goblin's 18 and the wolf's 14 gold, so both fell to the party's blows.
  EXPECT_EQ(state["gold"], 32);
  // And the monsters struck back: somebody has less HP than the party came with.
  ASSERT_EQ(state["actors"].size(), fled["actors"].size());
  int hurt = 0;
  for (size_t i = 0; i < state["actors"].size(); ++i)
    hurt += state["actors"][i]["hp"].get<int>() < fled["actors"][i]["hp"].get<int>();
  EXPECT_GT(hurt, 0);
}

}  // namespace
