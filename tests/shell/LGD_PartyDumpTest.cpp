/*
 * Levels actor 1 up once, adds a state and takes 5 SP, then checks the dump's actor records and
 * member list against fixed JSON.
 */
#include "shell/LGD_PartyDump.h"

#include <gtest/gtest.h>

#include "battle/BattleRig.h"

TEST(LGD_PartyDump, ActorsOfThePartyWithTheirStates) {
  battletest::TBattleRig rig;
  TRuxgPlayerItem& hero = rig.Actor(1);
  hero.GainLevels(1, false);
  hero.AddState(3);
  hero.LoseSp(5);
  nlohmann::ordered_json dump;
  DumpPartyState(dump);
  // Only actor 1 changed: its 40 SP less 5 gives 35.
  const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(R"([
    {"id": 1, "name": "Hero", "level": 2, "exp": 30, "hp": 40, "sp": 35, "states": [3]},
    {"id": 2, "name": "Actor2", "level": 1, "exp": 0, "hp": 40, "sp": 40, "states": []}
  ])");
  EXPECT_EQ(dump["actors"], expected);
  EXPECT_EQ(dump["members"], (nlohmann::ordered_json{1, 2}));
}
