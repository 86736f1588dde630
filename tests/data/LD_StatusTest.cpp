/*
 * Checks a state record whose defaults depend on its ID. State 1 starts with duration and
 * restriction blocks of 1, colour 5 and priority 100; state 2 starts with 0, 0, 6 and 50. The
 * tests compare exact saved bytes, reload them into a record with the same ID, and show that state
 * 1 ignores two message chunks on load. The table test builds one shared list of rows, adds the
 * five inflict-chance rows, and then appends the ID-dependent rows separately for state 2 and for
 * state 1.
 */
#include <gtest/gtest.h>

#include "data/LD_Status.h"
#include "data/Messages.h"
#include "data/RecordFieldCheck.h"

namespace {
using Bytes = std::vector<uint8_t>;
}  // namespace

TEST(LD_Status, DefaultsDependOnTheID) {
  TRuxStatusItem death(1), other(2);
  // Chunks 2 and 5 are one-byte blocks and appear even at their defaults; only their values differ
  // between the two IDs.
  EXPECT_EQ(death.SaveToBytes(), (Bytes{0x02, 0x01, 0x01, 0x05, 0x01, 0x01, 0x00}));
  EXPECT_EQ(other.SaveToBytes(), (Bytes{0x02, 0x01, 0x00, 0x05, 0x01, 0x00, 0x00}));
  EXPECT_EQ(death.Color, 5);
  EXPECT_EQ(death.Priority, 100);
  EXPECT_EQ(other.Color, 6);
  EXPECT_EQ(other.Priority, 50);
  EXPECT_EQ(other.HitRate, 100);
  // Inflict chances are indexed by rank 0 to 4, with defaults 100, 80, 60, 30 and 0; indexes 5 and
  // -1 read 0.
  EXPECT_EQ(other.InflictChanceFor(0), 100);
  EXPECT_EQ(other.InflictChanceFor(3), 30);
  EXPECT_EQ(other.InflictChanceFor(4), 0);
  EXPECT_EQ(other.InflictChanceFor(5), 0);
  EXPECT_EQ(other.InflictChanceFor(-1), 0);
}

TEST(LD_Status, StateWithValuesHasKnownBytes) {
  TRuxStatusItem poison(2);
  poison.Name = "Poison";
  poison.Color = 5;  // not the default of state 2: written
  poison.InflictChance[1] = 90;
  poison.HalveAttack = true;
  poison.HpLossPercent = 10;
  // Chunk 3 carries colour 5 and chunk 12 the rank-1 chance of 90; rank 2 is still at its default
  // of 60, so it is left out.
  const Bytes expected = {0x01, 0x06, 'P',  'o',  'i',  's',  'o',  'n',  0x02, 0x01,
                          0x00, 0x03, 0x01, 0x05, 0x05, 0x01, 0x00, 0x0C, 0x01, 0x5A,  // rank B: 90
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
  // Colour 6 and priority 50 are the defaults of state 2, not of state 1, so for state 1 they must
  // be written and must survive the reload.
  death.Color = 6;
  death.Priority = 50;
  TRuxStatusItem copy(1);
  copy.LoadFromBytes(death.SaveToBytes());
  EXPECT_EQ(copy.Color, 6);
  EXPECT_EQ(copy.Priority, 50);
}

TEST(LD_Status, StateOneDropsTheAlreadyAndPerTurnMessages) {
  // Chunks 51 to 55 each holding "x".
  const Bytes bytes = {0x33, 0x01, 'x',  0x34, 0x01, 'x',  0x35, 0x01,
                       'x',  0x36, 0x01, 'x',  0x37, 0x01, 'x',  0x00};
  TRuxStatusItem death(1), other(2);
  // State 1 drops chunks 53 and 54 when loading but reads chunks 51 and 55 as usual; state 2 keeps
  // all five.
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
  // The added state gets ID 1, as its duration block of 1 instead of 0 shows.
  EXPECT_EQ(states.Get(1).Duration, 1);
  try {
    states.Get(2);
    FAIL() << "no error";
  } catch (const ERuxError& error) {
    EXPECT_STREQ(error.what(), Msg::kInvalidCondition);
  }
}

// Every field against the state table, for a state other than 1 and for
// state 1 with its own defaults: chunk, default, always written.
TEST(LD_Status, FieldsHaveTheirChunksAndDefaults) {
  using R = TRuxStatusItem;
  using namespace recordcheck;
  std::vector<TField<R>> rows = {Text(1, &R::Name),
                                 Int(21, &R::RecoveryTurns, 0),
                                 Int(22, &R::RecoveryChance, 0),
                                 Int(23, &R::DamageRecovery, 0),
                                 Flag(31, &R::HalveAttack, 0),
                                 Flag(32, &R::HalveDefense, 0),
                                 Flag(33, &R::HalveSpirit, 0),
                                 Flag(34, &R::HalveAgility, 0),
                                 Int(35, &R::HitRate, 100),
                                 Flag(41, &R::SealAttackSkills, 0),
                                 Int(42, &R::AttackSealThreshold, 0),
                                 Flag(43, &R::SealSpiritSkills, 0),
                                 Int(44, &R::SpiritSealThreshold, 0),
                                 Text(51, &R::ActorMessage),
                                 Text(52, &R::MonsterMessage),
                                 Text(53, &R::AlreadyMessage),
                                 Text(54, &R::TurnMessage),
                                 Text(55, &R::RecoverMessage),
                                 Int(61, &R::HpLossPercent, 0),
                                 Int(62, &R::HpLossAmount, 0),
                                 Int(63, &R::MapHpSteps, 0),
                                 Int(64, &R::MapHpLoss, 0),
                                 Int(65, &R::SpLossPercent, 0),
                                 Int(66, &R::SpLossAmount, 0),
                                 Int(67, &R::MapSpSteps, 0),
                                 Int(68, &R::MapSpLoss, 0)};
  // The five ranks use chunks 11 to 15, with the same defaults that InflictChanceFor returns.
  const int chances[] = {100, 80, 60, 30, 0};
  for (int rank = 0; rank < 5; ++rank)
    rows.push_back({11 + rank, [rank](R& r, int v) { r.InflictChance[rank] = v; }, chances[rank]});
  // Both tables share the rows that do not depend on the ID; only chunks 2 to 5 get different
  // defaults.
  std::vector<TField<R>> other = rows, death = rows;
  other.insert(other.end(), {Block(2, &R::Duration, 0), Int(3, &R::Color, 6),
                             Int(4, &R::Priority, 50), Block(5, &R::Restriction, 0)});
  death.insert(death.end(), {Block(2, &R::Duration, 1), Int(3, &R::Color, 5),
                             Int(4, &R::Priority, 100), Block(5, &R::Restriction, 1)});
  ExpectTable<R>([] { return R(2); }, other);
  ExpectTable<R>([] { return R(1); }, death);
}
