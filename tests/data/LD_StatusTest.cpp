#include <gtest/gtest.h>

#include "data/LD_Status.h"
#include "data/Messages.h"

namespace {
using Bytes = std::vector<uint8_t>;
}  // namespace

TEST(LD_Status, DefaultsDependOnTheID) {
  TRuxStatusItem death(1), other(2);
  EXPECT_EQ(death.SaveToBytes(), (Bytes{0x02, 0x01, 0x01, 0x05, 0x01, 0x01, 0x00}));
  EXPECT_EQ(other.SaveToBytes(), (Bytes{0x02, 0x01, 0x00, 0x05, 0x01, 0x00, 0x00}));
  EXPECT_EQ(death.Color, 5);
  EXPECT_EQ(death.Priority, 100);
  EXPECT_EQ(other.Color, 6);
  EXPECT_EQ(other.Priority, 50);
  EXPECT_EQ(other.HitRate, 100);
  EXPECT_EQ(other.InflictChanceFor(0), 100);
  EXPECT_EQ(other.InflictChanceFor(3), 30);
  EXPECT_EQ(other.InflictChanceFor(4), 0);
  EXPECT_EQ(other.InflictChanceFor(5), 0);
  EXPECT_EQ(other.InflictChanceFor(-1), 0);
}

TEST(LD_Status, StateWithValuesHasKnownBytes) {
  TRuxStatusItem poison(2);
  poison.Name = "Poison";
  poison.Color = 5;          // not the default of state 2: written
  poison.InflictChance[1] = 90;
  poison.HalveAttack = true;
  poison.HpLossPercent = 10;
  const Bytes expected = {0x01, 0x06, 'P', 'o', 'i', 's', 'o', 'n',
                          0x02, 0x01, 0x00,
                          0x03, 0x01, 0x05,
                          0x05, 0x01, 0x00,
                          0x0C, 0x01, 0x5A,  // rank B: 90
                          0x1F, 0x01, 0x01,  // halves attack
                          0x3D, 0x01, 0x0A,  // 10 % HP per turn
                          0x00};
  EXPECT_EQ(poison.SaveToBytes(), expected);
  TRuxStatusItem copy(2);
  copy.LoadFromBytes(expected);
  EXPECT_EQ(copy.Name, "Poison");
  EXPECT_EQ(copy.Color, 5);
  EXPECT_EQ(copy.InflictChanceFor(1), 90);
  EXPECT_EQ(copy.InflictChanceFor(2), 60);
  EXPECT_TRUE(copy.HalveAttack);
  EXPECT_EQ(copy.HpLossPercent, 10);
}

TEST(LD_Status, StateOneKeepsAColourThatIsTheDefaultOfOthers) {
  TRuxStatusItem death(1);
  death.Color = 6;
  death.Priority = 50;
  TRuxStatusItem copy(1);
  copy.LoadFromBytes(death.SaveToBytes());
  EXPECT_EQ(copy.Color, 6);
  EXPECT_EQ(copy.Priority, 50);
}

TEST(LD_Status, StateOneDropsTheAlreadyAndPerTurnMessages) {
  // Chunks 51 to 55 each holding "x".
  const Bytes bytes = {0x33, 0x01, 'x', 0x34, 0x01, 'x', 0x35, 0x01, 'x',
                       0x36, 0x01, 'x', 0x37, 0x01, 'x', 0x00};
  TRuxStatusItem death(1), other(2);
  death.LoadFromBytes(bytes);
  other.LoadFromBytes(bytes);
  EXPECT_EQ(death.ActorMessage, "x");
  EXPECT_EQ(death.AlreadyMessage, "");
  EXPECT_EQ(death.TurnMessage, "");
  EXPECT_EQ(death.RecoverMessage, "x");
  EXPECT_EQ(other.AlreadyMessage, "x");
  EXPECT_EQ(other.TurnMessage, "x");
}

TEST(LD_Status, GetRaisesInvalidCondition) {
  TRuxStatus states;
  states.AddNew();
  EXPECT_EQ(states.Get(1).Duration, 1);
  try {
    states.Get(2);
    FAIL() << "no error";
  } catch (const ERuxError& error) {
    EXPECT_STREQ(error.what(), Msg::kInvalidCondition);
  }
}
