// The built player on the movement fixture game: scripted keys, exact
// positions in the state dump.
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fixtures/MovementGame.h"
#include "fixtures/PlayerRun.h"

namespace fs = std::filesystem;

namespace {

class PartyRun : public player_run::TGameRun<movement_game::Write> {};

}  // namespace

TEST_F(PartyRun, ScriptedKeysLeaveThePartyWhereTheMapSays) {
  ASSERT_TRUE(fs::exists(fs::path(TALMOR_BINARY_DIR) / "talmor"));
  struct Case {
    const char* name;
    const char* script;
    int frames;
    int x, y, facing, vehicle;
    bool aboard;
  };
  using namespace movement_game;
  // Each run starts a new game from the title's first command at tick 60.
  const Case cases[] = {
      {"standing", "60 decision\n", 250, kStartX, kStartY, 2, 0, false},
      // Up until the wall of row 2.
      {"blocked up", "60 decision\n250-400 up\n", 400, kStartX, 3, 0, 0, false},
      // Down until the wall of row 12, then right added: the direction added
      // last wins, up to the wall of column 10.
      {"diagonal", "60 decision\n250-400 down\n330-500 right\n", 500, 9, 11, 1, 0, false},
      // Right along row 7 to the pier, the decision key boards the boat,
      // right again sails until the sea at column 18 stops the boat.
      {"boat", "60 decision\n250-400 right\n420 decision\n440-600 right\n", 620, 17, kBoatY, 1, 1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const nlohmann::json dump = Run(c.script, c.frames);
    ASSERT_TRUE(dump["error"].is_null()) << dump.dump();
    ASSERT_TRUE(dump.contains("party")) << dump.dump();
    const nlohmann::json& party = dump["party"];
    EXPECT_EQ(party["x"], c.x) << dump.dump();
    EXPECT_EQ(party["y"], c.y);
    EXPECT_EQ(party["facing"], c.facing);
    EXPECT_EQ(party["vehicle"], c.vehicle);
    EXPECT_EQ(party["aboard"], c.aboard);
    EXPECT_EQ(party["moving"], false);
    EXPECT_EQ(dump["party_info"]["members"], nlohmann::json::array({1}));
    EXPECT_EQ(dump["members"], nlohmann::json::array({1}));
    EXPECT_TRUE(dump["items"].is_object());
  }
}
