/*
 * Tests troop records: a round trip with members, a terrain list and battle event pages, and the
 * bytes of a default troop. It also checks how TerrainAllowed reads a list shorter than its stored
 * count, and the lookup errors of the troop collection and its pages. Pages are keyed by ID
 * through GetOrCreate and Get, while members are read by position through Items.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "data/LD_MonGroup.h"
#include "data/Messages.h"

namespace {
using Bytes = std::vector<uint8_t>;
}  // namespace

// GetOrCreate(2) adds a page beside the default page 1. Its commands are cleared before one is
// added, so it holds only code 12345. The second member keeps its defaults and loads with
// MonsterId 1. The trigger flags load as 8 | 64, and the unset MonsterHpMax reads as 100. Saving
// the copy reproduces the bytes exactly.
TEST(LD_MonGroup, TroopRoundTripsWithMembersTerrainsAndPages) {
  TRuxMonGroupItem troop(1);
  troop.Name = "Slimes";
  TRuxMonGroupMonsterItem& member = *troop.Members.AddNew();
  member.MonsterId = 4;
  member.X = 120;
  member.Y = 90;
  member.Hidden = true;
  troop.Members.AddNew();
  troop.TerrainList = {1, 0, 1};
  TRuxBattleEventPageItem& page = *troop.Pages.GetOrCreate(2);
  page.Trigger.Flags = TRuxBattleEventTrigger::kTurn | TRuxBattleEventTrigger::kActorHp;
  page.Trigger.TurnA = 2;
  page.Trigger.TurnB = 3;
  page.Trigger.ActorId = 5;
  page.Trigger.ActorHpMax = 30;
  page.Commands.Clear();
  page.Commands.Add().Code = 12345;

  const Bytes bytes = troop.SaveToBytes();
  TRuxMonGroupItem copy(1);
  copy.LoadFromBytes(bytes);
  EXPECT_EQ(copy.Name, "Slimes");
  ASSERT_EQ(copy.Members.Count(), 2);
  EXPECT_EQ(copy.Members.Items(0)->MonsterId, 4);
  EXPECT_EQ(copy.Members.Items(0)->X, 120);
  EXPECT_EQ(copy.Members.Items(0)->Y, 90);
  EXPECT_TRUE(copy.Members.Items(0)->Hidden);
  EXPECT_EQ(copy.Members.Items(1)->MonsterId, 1);
  EXPECT_EQ(copy.TerrainListSize, 3);
  EXPECT_EQ(copy.TerrainList, (Bytes{1, 0, 1}));
  ASSERT_EQ(copy.Pages.Count(), 2);
  const TRuxBattleEventPageItem& loaded = copy.Pages.Get(2);
  EXPECT_EQ(loaded.Trigger.Flags, 8 | 64);
  EXPECT_EQ(loaded.Trigger.TurnA, 2);
  EXPECT_EQ(loaded.Trigger.TurnB, 3);
  EXPECT_EQ(loaded.Trigger.ActorId, 5);
  EXPECT_EQ(loaded.Trigger.ActorHpMax, 30);
  EXPECT_EQ(loaded.Trigger.MonsterHpMax, 100);
  EXPECT_EQ(loaded.Commands, page.Commands);
  EXPECT_EQ(copy.SaveToBytes(), bytes);
}

// A new troop already has page 1 with one command. A default member saves as just the terminator.
TEST(LD_MonGroup, DefaultsAndKnownBytes) {
  TRuxMonGroupItem troop(1);
  ASSERT_EQ(troop.Pages.Count(), 1);
  EXPECT_EQ(troop.Pages.Items(0)->ID, 1);
  EXPECT_EQ(troop.Pages.Items(0)->Commands.Count(), 1);
  // Members: empty catalog; one page with its trigger's flag block and the end command.
  EXPECT_EQ(troop.SaveToBytes(),
            (Bytes{0x02, 0x01, 0x00, 0x05, 0x00, 0x0B, 0x12, 0x01, 0x01, 0x02, 0x04, 0x01, 0x01,
                   0x00, 0x00, 0x0B, 0x01, 0x04, 0x0C, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  TRuxMonGroupMonsterItem member(1);
  EXPECT_EQ(member.SaveToBytes(), (Bytes{0x00}));
}

// Terrain n reads entry n - 1 of the three stored bytes 1, 0, 2. Terrain 2 hits the 0 and is
// refused, while terrains 1 and 3 are allowed. Terrains outside 1..3, such as 0, 7, 10 and -5, are
// allowed. Saving replaces the claimed count 10 with 3.
TEST(LD_MonGroup, TerrainAllowedReadsOnlyTheListActuallyStored) {
  TRuxMonGroupItem troop(1);
  // Chunk 4 claims 10 terrains, chunk 5 holds 3.
  troop.LoadFromBytes({0x04, 0x01, 0x0A, 0x05, 0x03, 0x01, 0x00, 0x02, 0x00});
  EXPECT_EQ(troop.TerrainList.size(), 3u);
  struct Case {
    int32_t terrain;
    bool allowed;
  };
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, true}, Case{4, true},
                        Case{7, true}, Case{10, true}, Case{-5, true}}) {
    SCOPED_TRACE(c.terrain);
    EXPECT_EQ(troop.TerrainAllowed(c.terrain), c.allowed);
  }
  troop.SaveToBytes();
  EXPECT_EQ(troop.TerrainListSize, 3);  // The stored count follows the list.
}

// Find returns a pointer to the troop Get returns. Get raises kInvalidMonstersGroup for the
// missing IDs 1, 3 and 0, and a missing page raises kInvalidEventPage, both as std::runtime_error.
// ADD_FAILURE lets the loop go on.
TEST(LD_MonGroup, LookupsRaiseTheirMessages) {
  TRuxMonGroup troops;
  troops.GetOrCreate(2);
  EXPECT_EQ(&troops.Get(2), troops.Find(2));
  for (int32_t id : {1, 3, 0}) {
    SCOPED_TRACE(id);
    try {
      troops.Get(id);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), Msg::kInvalidMonstersGroup);
    }
  }
  try {
    troops.Get(2).Pages.Get(2);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), Msg::kInvalidEventPage);
  }
}
