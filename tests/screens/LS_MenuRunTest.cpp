// The built player opens the main menu with the cancel key on the map and leaves it again,
// and its equipment screen takes a weapon off into the inventory.
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "data/DataBaseObj.h"
#include "data/LD_Item.h"
#include "fixtures/MovementGame.h"
#include "world/WorldRig.h"

namespace fs = std::filesystem;

namespace {

nlohmann::json RunPlayer(const fs::path& game, const std::string& script, int frames) {
  const fs::path input = game / "input.txt", dump = game / "dump.json";
  std::ofstream(input) << script;
  const fs::path player = fs::path(TALMOR_BINARY_DIR) / "talmor";
  const std::string command = player.string() + " TestPlay HideTitle Window --game '" +
                              game.string() + "' --headless --seed 5 --frames " +
                              std::to_string(frames) + " --input '" + input.string() +
                              "' --dump-state '" + dump.string() + "'";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  std::ifstream file(dump);
  std::stringstream text;
  text << file.rdbuf();
  return nlohmann::json::parse(text.str());
}

}  // namespace

TEST(MainMenuRun, CancelOpensTheMenuOnTheMapAndCancelLeavesIt) {
  ASSERT_TRUE(fs::exists(fs::path(TALMOR_BINARY_DIR) / "talmor"));
  worldtest::TWorldRig rig;
  const fs::path game = rig.Folder();
  movement_game::Write(game);
  std::ofstream(game / "data" / "$$$.i") << "[TALMOR]\nFullPackageFlag=1\n";
  // New game, then the cancel key on the map.
  const std::string open = "60 decision\n260 cancel\n";
  nlohmann::json dump = RunPlayer(game, open, 360);
  ASSERT_TRUE(dump["error"].is_null()) << dump.dump();
  EXPECT_EQ(dump["scene"], 1) << dump.dump();
  dump = RunPlayer(game, open + "420 cancel\n", 520);
  ASSERT_TRUE(dump["error"].is_null()) << dump.dump();
  EXPECT_EQ(dump["scene"], 0) << dump.dump();
}

TEST(MainMenuRun, TheEquipmentScreenTakesTheWeaponOffAndPutsItBack) {
  ASSERT_TRUE(fs::exists(fs::path(TALMOR_BINARY_DIR) / "talmor"));
  worldtest::TWorldRig rig;
  const fs::path game = rig.Folder();
  movement_game::Write(game);
  std::ofstream(game / "data" / "$$$.i") << "[TALMOR]\nFullPackageFlag=1\n";
  {
    // The fixture's hero starts with a sword in hand.
    TRuxDataBase db;
    db.LoadFromFile(game.string());
    TRuxItemRecord& sword = db.Item().Get(1);
    sword.Name = "Sword";
    sword.Type = TRuxItemRecord::kWeapon;
    sword.AttackBonus = 10;
    db.Player().Get(1).StartEquipment[0] = 1;
    TMemoryStream stream;
    db.SaveSections(stream, false);
    fixture_files::WriteBytes(game / "data" / "$$$.b", stream.Bytes());
  }
  // New game, the menu, the equipment command, the hero, the weapon slot and the only
  // choice there is: none.
  const std::string off =
      "60 decision\n260 cancel\n300 down\n310 down\n320 decision\n340 decision\n"
      "380 decision\n400 decision\n";
  nlohmann::json dump = RunPlayer(game, off, 440);
  ASSERT_TRUE(dump["error"].is_null()) << dump.dump();
  EXPECT_EQ(dump["scene"], 1) << dump.dump();
  EXPECT_EQ(dump["items"], nlohmann::json({{"1", 1}})) << dump.dump();
  // Again into the list, where the sword now stands first.
  dump = RunPlayer(game, off + "420 decision\n440 decision\n", 480);
  ASSERT_TRUE(dump["error"].is_null()) << dump.dump();
  EXPECT_TRUE(dump["items"].empty()) << dump.dump();
}
