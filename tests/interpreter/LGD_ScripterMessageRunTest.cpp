// The built player on the message fixture game: an event asks with a choice, the
// scripted keys choose, and the chosen case's switch shows in the state dump.
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fixtures/MessageGame.h"
#include "fixtures/PlayerRun.h"

namespace fs = std::filesystem;

namespace {

class MessageRun : public player_run::TGameRun<message_game::Write> {};

}  // namespace

TEST_F(MessageRun, TheChosenCaseSetsItsSwitch) {
  ASSERT_TRUE(fs::exists(fs::path(TALMOR_BINARY_DIR) / "talmor"));
  struct Case {
    const char* name;
    const char* script;
    nlohmann::json switches;
  };
  // A new game from the title at tick 60; the question is up well before tick 300.
  const Case cases[] = {
      {"no answer yet", "60 decision\n", nlohmann::json::array()},
      {"left", "60 decision\n300 decision\n", nlohmann::json::array({message_game::kLeftSwitch})},
      {"right", "60 decision\n300 down\n320 decision\n",
       nlohmann::json::array({message_game::kRightSwitch})},
      // Cancel does nothing on this question; decision then takes the first choice.
      {"cancel ignored", "60 decision\n300 cancel\n320 decision\n",
       nlohmann::json::array({message_game::kLeftSwitch})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const nlohmann::json dump = Run(c.script, 400);
    ASSERT_TRUE(dump["error"].is_null()) << dump.dump();
    EXPECT_EQ(dump["scene"], 0);
    EXPECT_EQ(dump["switches_on"], c.switches) << dump.dump();
  }
}
