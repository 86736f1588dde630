/*
 * Checks a terrain's default bytes, the values a chunkless load gives, that every edited field
 * survives a round trip, and that a missing ID raises the terrain message.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "data/LD_Ground.h"
#include "data/Messages.h"

namespace {
using Bytes = std::vector<uint8_t>;
}  // namespace

TEST(LD_Ground, DefaultsAndRoundTrip) {
  TRuxGroundItem terrain(1);
  EXPECT_EQ(terrain.SaveToBytes(), (Bytes{0x0B, 0x01, 0x00, 0x00}));  // Only the 1-byte block.
  // Loading a record that holds only its end byte shows the values fields take when their chunks
  // are absent.
  TRuxGroundItem empty(1);
  empty.LoadFromBytes({0x00});
  EXPECT_EQ(empty.EncounterRate, 100);
  EXPECT_FALSE(empty.BoatPass);
  EXPECT_TRUE(empty.AirshipPass);
  EXPECT_TRUE(empty.AirshipLand);

  terrain.Name = "Swamp";
  terrain.Damage = -3;
  terrain.EncounterRate = 250;
  terrain.BattleBackground = "Bog";
  terrain.BoatPass = true;
  terrain.ShipPass = true;
  terrain.AirshipPass = false;
  terrain.AirshipLand = false;
  terrain.BushDepth = 2;
  TRuxGroundItem copy(1);
  // The three flags checked above are set opposite to their chunkless values, so any flag lost in
  // saving would read back wrong.
  copy.LoadFromBytes(terrain.SaveToBytes());
  EXPECT_EQ(copy.Name, "Swamp");
  EXPECT_EQ(copy.Damage, -3);
  EXPECT_EQ(copy.EncounterRate, 250);
  EXPECT_EQ(copy.BattleBackground, "Bog");
  EXPECT_TRUE(copy.BoatPass);
  EXPECT_TRUE(copy.ShipPass);
  EXPECT_FALSE(copy.AirshipPass);
  EXPECT_FALSE(copy.AirshipLand);
  EXPECT_EQ(copy.BushDepth, 2);
}

TEST(LD_Ground, GetRaisesInvalidTerrain) {
  TRuxGround terrains;
  terrains.GetOrCreate(1);
  EXPECT_EQ(terrains.Get(1).ID, 1);
  try {
    terrains.Get(2);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), Msg::kInvalidTerrain);
  }
}
