/*
 * Checks how an actor record keeps its parameter curves, start equipment, learning list and rank
 * lists, and how these come out in its chunked bytes and load back from them. Most tests save a
 * record with SaveToBytes and then either compare exact bytes or load them into a fresh record
 * with the same ID and compare fields. Curves are addressed by parameter and level; a lookup
 * outside the table reads 0 and a store outside it is dropped. The last test runs the recordcheck
 * table helper over every scalar field.
 */
#include <gtest/gtest.h>

#include "data/LD_Player.h"
#include "data/Messages.h"
#include "data/RecordFieldCheck.h"

namespace {
using Bytes = std::vector<uint8_t>;
}  // namespace

TEST(LD_Player, DefaultCurvesAndOutOfRangeLookups) {
  TRuxPlayerItem actor(1);
  // Chunk 1 with the three-byte payload "Alx" is the only field; without chunk 31 the curves keep
  // their built-in defaults, which the table below reads.
  actor.LoadFromBytes({0x01, 0x03, 'A', 'l', 'x', 0x00});  // no chunk 31
  struct Case {
    int p, level, value;
  };
  // Parameters 0 to 5 and levels 1 to 50 are valid; parameter 6, level 51, level 0 and parameter
  // -1 read as 0.
  const Case cases[] = {
      {0, 1, 40}, {0, 50, 600}, {1, 1, 40}, {2, 1, 15}, {2, 50, 150}, {3, 50, 150}, {4, 1, 20},
      {5, 1, 20}, {5, 50, 300}, {6, 1, 0},  {0, 51, 0}, {0, 0, 0},    {-1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p << "," << c.level);
    EXPECT_EQ(actor.ParamCurve(c.p, c.level), c.value);
  }
  actor.SetParamCurve(6, 1, 99);   // ignored
  actor.SetParamCurve(0, 51, 99);  // ignored
  actor.SetParamCurve(3, 7, 999);
  EXPECT_EQ(actor.ParamCurve(3, 7), 999);
  // Curves sit in one flat array of 50 levels per parameter, so parameter 3 at level 7 is index 3
  // * 50 + 6 = 156.
  EXPECT_EQ(actor.ParamCurves[3 * 50 + 6], 999);
}

TEST(LD_Player, CurveAndEquipmentBlocksHaveKnownBytes) {
  TRuxPlayerItem actor(1);
  actor.StartEquipment[0] = 300;
  const Bytes bytes = actor.SaveToBytes();
  // Chunk 31 comes first: 600 bytes (compressed 84 58), H table little-endian.
  const Bytes head = {0x1F, 0x84, 0x58, 0x28, 0x00, 0x2B, 0x00, 0x31, 0x00};
  // One ID byte, two length bytes (0x84 0x58 is 4 * 128 + 88 = 600) and 600 payload bytes make
  // 603; the first entries read 40, 43 and 49, starting with the level-1 default of parameter 0.
  ASSERT_GT(bytes.size(), 603u);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  // Then chunk 51: 10 bytes, weapon 300, and the rest of the default record.
  const Bytes tail = {0x33, 0x0A, 0x2C, 0x01, 0,    0,    0,    0,
                      0,    0,    0,    0,    0x3F, 0x01, 0x00,  // 63: empty learning list
                      0x48, 0x00,                                // 72: no state ranks
                      0x4A, 0x00,                                // 74: no attribute ranks
                      0x00};
  // Chunk 51 holds five two-byte slots, with 300 as 0x2C 0x01 in the first; the 0x00 after 0x3F
  // 0x01 is that chunk's one-byte payload, and a lone 0x00 ends the record.
  ASSERT_EQ(bytes.size(), 603u + tail.size());
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.begin() + 603));

  TRuxPlayerItem copy(1);
  copy.LoadFromBytes(bytes);
  EXPECT_EQ(copy.InitialEquipment(0), 300);
  EXPECT_EQ(copy.InitialEquipment(5), 0);
  // Slots run from 0 to 4; index 5 and index -1 read 0 instead of failing.
  EXPECT_EQ(copy.InitialEquipment(-1), 0);
}

TEST(LD_Player, CurveBlockOfAnotherSizeKeepsTheDefaults) {
  TRuxPlayerItem actor(1);
  // A chunk 31 with a two-byte payload is not the 600-byte table, so it is not applied and
  // parameter 0 at level 1 stays 40.
  actor.LoadFromBytes({0x1F, 0x02, 0x01, 0x00, 0x00});
  EXPECT_EQ(actor.ParamCurve(0, 1), 40);
}

TEST(LD_Player, FieldsRoundTrip) {
  TRuxPlayerItem actor(3);
  actor.Name = "Alex";
  actor.CanCritical = false;
  actor.MaxLevel = 99;
  actor.TwoWeapons = true;
  actor.SetParamCurve(5, 50, 999);
  actor.UseSkillCommandName = true;
  actor.SkillCommandName = "Magic";
  TRuxPlayerLearningItem* learn = actor.Skills.AddNew();
  learn->Level = 5;
  learn->SkillID = 12;
  // Entry 4 gets rank 0; entries that are not set read the default rank 2, as the checks below
  // show.
  actor.StateRanks.Set(4, 0);
  actor.AttributeRanks.Set(2, 4);

  TRuxPlayerItem copy(3);
  copy.LoadFromBytes(actor.SaveToBytes());
  EXPECT_EQ(copy.Name, "Alex");
  EXPECT_FALSE(copy.CanCritical);
  EXPECT_EQ(copy.MaxLevel, 99);
  EXPECT_TRUE(copy.TwoWeapons);
  EXPECT_EQ(copy.ParamCurve(5, 50), 999);
  EXPECT_EQ(copy.SkillCommandName, "Magic");
  ASSERT_EQ(copy.Skills.Count(), 1);
  EXPECT_EQ(copy.Skills.Items(0)->Level, 5);
  EXPECT_EQ(copy.Skills.Items(0)->SkillID, 12);
  EXPECT_EQ(copy.StateRank(4), 0);
  EXPECT_EQ(copy.StateRank(1), 2);
  EXPECT_EQ(copy.AttributeRank(2), 4);
  EXPECT_EQ(copy.AttributeRank(3), 2);

  // Assign goes through the format and leaves the source as it was.
  actor.StateRanks.Set(6, 2);
  // Set(6, 2) grows the source list to 6 entries but stores the default rank, so after the trip
  // through the saved bytes the copy holds only 4 entries while rank 6 still reads 2.
  TRuxPlayerItem assigned(3);
  assigned.Assign(actor);
  EXPECT_EQ(actor.StateRanks.Count(), 6);
  EXPECT_EQ(assigned.StateRanks.Count(), 4);
  EXPECT_EQ(assigned.StateRank(6), 2);
}

TEST(LD_Player, GetRaisesInvalidHero) {
  TRuxPlayer actors;
  actors.AddNew();
  // The only record added gets ID 1; ID 2 does not exist and must raise ERuxError with the
  // invalid-hero message.
  EXPECT_EQ(actors.Get(1).ID, 1);
  try {
    actors.Get(2);
    FAIL() << "no error";
  } catch (const ERuxError& error) {
    EXPECT_STREQ(error.what(), Msg::kInvalidHero);
  }
}

// Every scalar field against the actor table: chunk, default, always written.
TEST(LD_Player, FieldsHaveTheirChunksAndDefaults) {
  using R = TRuxPlayerItem;
  using namespace recordcheck;
  // Rows 31 and 51 are built by hand: a non-zero value keeps the default (curve value 40, slot 4
  // empty), zero stores another value, and both blocks are written even at their defaults.
  ExpectTable<R>([] { return R(1); },
                 {Text(1, &R::Name),
                  Text(2, &R::Title),
                  Text(3, &R::CharSetName),
                  Int(4, &R::CharSetIndex, 0),
                  Flag(5, &R::Transparent, 0),
                  Int(7, &R::InitialLevel, 1),
                  Int(8, &R::MaxLevel, 50),
                  Flag(9, &R::CanCritical, 1),
                  Int(10, &R::CriticalChance, 30),
                  Text(15, &R::FaceName),
                  Int(16, &R::FaceIndex, 0),
                  Flag(21, &R::TwoWeapons, 0),
                  Flag(22, &R::LockEquipment, 0),
                  Flag(23, &R::AutoBattle, 0),
                  Flag(24, &R::StrongDefense, 0),
                  Int(41, &R::ExpBase, 30),
                  Int(42, &R::ExpIncrease, 30),
                  Int(43, &R::ExpCorrection, 0),
                  {31, [](R& r, int v) { r.SetParamCurve(1, 1, v ? 40 : 41); }, 1, true},
                  {51, [](R& r, int v) { r.StartEquipment[4] = uint16_t(v ? 0 : 9); }, 1, true},
                  Int(56, &R::UnarmedAnimation, 1),
                  Flag(66, &R::UseSkillCommandName, 0),
                  Text(67, &R::SkillCommandName)});
}
