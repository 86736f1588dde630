/*
 * Checks that DumpWorldState leaves the JSON empty until a rig has built the game state, then
 * reports the party's map, its position and facing, and the music name, which becomes "(OFF)" once
 * the music stops.
 */
#include "world/WorldState.h"

#include <gtest/gtest.h>

#include "world/WorldRig.h"

namespace {

TEST(WorldState, DumpNamesMapPartySwitchesVariablesAndMusic) {
  nlohmann::ordered_json before;
  DumpWorldState(before);
  EXPECT_TRUE(before.empty());  // No game state yet.

  worldtest::TWorldRig rig;
  RuxgParty->MapID = 3;
  RuxgParty->X = 7;
  RuxgParty->Y = 8;
  RuxgSystem->SetSwitch(2, 1);
  RuxgSystem->SetSwitch(9, 1);
  // Switch 9 ends off and variable 5 is set to 0, so the expected lists hold only switches 2 and
  // 12 and variable 4.
  RuxgSystem->SetSwitch(9, 0);
  RuxgSystem->SetSwitch(12, 1);
  RuxgSystem->SetVariable(4, -5);
  RuxgSystem->SetVariable(5, 0);
  RuxgSystem->CurrentMusic.Name = "Town";
  nlohmann::ordered_json dump;
  DumpWorldState(dump);
  EXPECT_EQ(dump["map_id"], 3);
  EXPECT_EQ(dump["party"], (nlohmann::ordered_json{{"x", 7}, {"y", 8}, {"direction", 2}}));
  EXPECT_EQ(dump["switches_on"], (nlohmann::ordered_json{2, 12}));
  EXPECT_EQ(dump["variables"], (nlohmann::ordered_json{{"4", -5}}));
  EXPECT_EQ(dump["music"], "Town");
  RuxgSystem->StopMusic();
  DumpWorldState(dump);
  EXPECT_EQ(dump["music"], "(OFF)");
}

}  // namespace
