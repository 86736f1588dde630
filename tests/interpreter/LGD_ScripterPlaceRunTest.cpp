// The built player on a small game whose events change the HP of an actor the
// database lacks: the error that ends the game names where the command is, in a
// map event, in a common event the map event calls, and in the troop's battle
// event, on standard error and in the state dump.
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

#include "fixtures/MissingActorGame.h"
#include "fixtures/PlayerRun.h"

namespace fs = std::filesystem;
using missing_actor_game::TWhere;

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

TEST(LGD_ScripterPlaceRun, AnErrorOfAnEventCommandNamesItsPlace) {
  ASSERT_TRUE(fs::exists(player_run::PlayerPath()));
  struct Case {
    TWhere where;
    const char* message;
  };
  const Case cases[] = {
      {TWhere::MapEvent, "data/0001.m: event 1 \"Elder\", page 1, line 3: Invalid Hero"},
      {TWhere::CommonEvent, "data/$$$.b: common event 2 \"Blessing\", line 5: Invalid Hero"},
      {TWhere::BattleEvent, "data/$$$.b: troop 1 \"Slimes\", page 1, line 2: Invalid Hero"},
  };
  const fs::path root =
      fs::temp_directory_path() / ("talmor_place_run_" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    fs::remove_all(root);
    missing_actor_game::Write(root / "game", c.where);
    player_run::MarkComplete(root / "game");
    const fs::path dump = root / "dump.json", errors = root / "errors.txt",
                   input = root / "input.txt";
    std::ofstream(input) << "60 decision\n";  // New game, from the title.
    const std::string command =
        player_run::PlayerPath().string() + " TestPlay HideTitle Window --game '" +
        (root / "game").string() + "' --headless --seed 5 --frames 400 --input '" + input.string() +
        "' --dump-state '" + dump.string() + "' 2>'" + errors.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The last line of standard error is the error; warnings of missing pictures
    // may come before it.
    const std::string text = ReadText(errors);
    EXPECT_TRUE(text.ends_with(std::string("\n") + c.message + "\n") ||
                text == c.message + std::string("\n"))
        << text;
    EXPECT_EQ(nlohmann::json::parse(ReadText(dump))["error"], c.message);
  }
  fs::remove_all(root);
}
