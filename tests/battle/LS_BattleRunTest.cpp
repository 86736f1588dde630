// The built player's battle test on the demo game: the troop of the command line is
// fought or fled from, and the program ends with the battle.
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

namespace {

namespace fs = std::filesystem;

struct TRun {
  int status;
  nlohmann::json dump;
};

// Runs a headless battle test of the demo game against `troop` with the scripted keys.
TRun RunBattleTest(const std::string& troop, const std::string& script, int frames) {
  const fs::path scratch =
      fs::temp_directory_path() / ("talmor_battle_run_" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  const fs::path input = scratch / "input.txt", dump = scratch / "dump.json";
  std::ofstream(input) << script;
  const fs::path player = fs::path(TALMOR_BINARY_DIR) / "talmor";
  const fs::path game = fs::path(TALMOR_BINARY_DIR) / "games" / "demo";
  const std::string command = player.string() + " --game '" + game.string() + "' --battle-test " +
                              troop + " --headless --seed 5 --frames " + std::to_string(frames) +
                              " --input '" + input.string() + "' --dump-state '" + dump.string() +
                              "' 2>/dev/null";
  TRun run{std::system(command.c_str()), {}};
  std::ifstream file(dump);
  std::stringstream text;
  text << file.rdbuf();
  run.dump = nlohmann::json::parse(text.str());
  fs::remove_all(scratch);
  return run;
}

TEST(BattleRun, TheBattleTestShowsTheTroopAndEndsTheProgramWithTheBattle) {
  ASSERT_TRUE(fs::exists(fs::path(TALMOR_BINARY_DIR) / "talmor"));
  // The party's commands wait once the monsters have arrived.
  TRun run = RunBattleTest("1", "", 600);
  ASSERT_TRUE(run.dump["error"].is_null()) << run.dump.dump();
  EXPECT_EQ(run.dump["scene"], 2);
  EXPECT_EQ(run.dump["ticks"], 600);
  const nlohmann::json& battle = run.dump["battle"];
  EXPECT_EQ(battle["troop"], 1);
  EXPECT_EQ(battle["phase"], 0);
  EXPECT_EQ(battle["turn"], 0);
  EXPECT_GE(battle["monsters"].size(), 1u);
  EXPECT_EQ(run.dump["members"].size(), 4u);  // The database's test party.
  const int exp = run.dump["actors"][0]["exp"];

  // Up wraps to the escape command: the test party outruns the troop, and the
  // program closes before its last frame.
  run = RunBattleTest("1", "420 up\n440 decision\n", 2000);
  ASSERT_TRUE(run.dump["error"].is_null()) << run.dump.dump();
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
  EXPECT_EQ(run.dump["scene"], 7);
  EXPECT_LT(run.dump["ticks"].get<int>(), 2000);
  EXPECT_TRUE(run.dump["battle"].is_null());

  // Down to the automatic battle, and decision on and on: the party fights the
  // troop down, takes its experience and the program ends.
  std::string script = "420 down\n";
  for (int tick = 440; tick < 3000; tick += 10) script += std::to_string(tick) + " decision\n";
  run = RunBattleTest("1", script, 3000);
  ASSERT_TRUE(run.dump["error"].is_null()) << run.dump.dump();
  EXPECT_EQ(run.dump["scene"], 7);
  EXPECT_LT(run.dump["ticks"].get<int>(), 3000);
  EXPECT_GT(run.dump["actors"][0]["exp"].get<int>(), exp);
}

}  // namespace
