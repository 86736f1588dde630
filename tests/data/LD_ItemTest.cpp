/*
 * Tests the item record: its default bytes, how the actor and state lists are packed, the type
 * queries derived from Type and TwoHanded, a load with missing chunks, the invalid-ID error of the
 * item collection, and a table check of each scalar field. Each test builds a TRuxItemRecord with
 * ID 1 and either compares SaveToBytes output with expected bytes or loads bytes through
 * LoadFromBytes and reads the fields back.
 */
#include <gtest/gtest.h>

#include "data/LD_Item.h"
#include "data/Messages.h"
#include "data/RecordFieldCheck.h"

namespace {
using Bytes = std::vector<uint8_t>;
}  // namespace

// Each always-written scalar chunk appears as its number, a length of 1 and the value 0. The three
// list chunks 0x3E, 0x40 and 0x42 have length 0 because the lists are empty. The final 0x00 ends
// the record.
TEST(LD_Item, DefaultItemHasKnownBytes) {
  TRuxItemRecord item(1);
  const Bytes expected = {0x03, 0x01, 0x00,  // type
                          0x0F, 0x01, 0x00,  // two-handed
                          0x1F, 0x01, 0x00,  // medicine scope
                          0x33, 0x01, 0x00,  // skill messages
                          0x3E, 0x00,        // actors
                          0x40, 0x00,        // states
                          0x42, 0x00,        // attributes
                          0x00};
  EXPECT_EQ(item.SaveToBytes(), expected);
}

// The saved actor list {1, 0, 1, 1} comes back whole, trailing ones included, while the state list
// {0, 1, 0} comes back as {0, 1}. Both lists are indexed from actor or state 1. UsableBy(2) reads
// the stored 0, and actor 9, outside the list, counts as able to use the item. HasState(2) reads
// the stored 1, and state 9, outside the list, counts as absent.
TEST(LD_Item, ActorListIsWrittenWholeAndReadsOneOutsideIt) {
  TRuxItemRecord item(1);
  item.Actors.Entries() = {1, 0, 1, 1};
  item.States.Entries() = {0, 1, 0};
  TRuxItemRecord copy(1);
  copy.LoadFromBytes(item.SaveToBytes());
  EXPECT_EQ(copy.Actors.Entries(), (Bytes{1, 0, 1, 1}));  // Trailing 1s kept.
  EXPECT_EQ(copy.States.Entries(), (Bytes{0, 1}));
  EXPECT_FALSE(copy.UsableBy(2));
  EXPECT_TRUE(copy.UsableBy(9));
  EXPECT_TRUE(copy.HasState(2));
  EXPECT_FALSE(copy.HasState(9));
}

// One record is reused, so each case sets both Type and TwoHanded. The table shows that type 1 is
// a weapon in slot 0. Type 2 is armor in slot 1 and type 5 is armor in slot 4. Types 0, 6 and 10
// give slot -1 and are neither. Two-handedness only counts for a weapon: type 2 with TwoHanded 1
// is still not two-handed.
TEST(LD_Item, DerivedQueries) {
  TRuxItemRecord item(1);
  struct Case {
    uint8_t type;
    uint8_t twoHanded;
    int slot;
    bool weapon, armor, twoHands;
  };
  const Case cases[] = {
      {0, 0, -1, false, false, false},  {1, 0, 0, true, false, false},
      {1, 1, 0, true, false, true},     {2, 1, 1, false, true, false},
      {5, 0, 4, false, true, false},    {6, 0, -1, false, false, false},
      {10, 0, -1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    item.Type = c.type;
    item.TwoHanded = c.twoHanded;
    EXPECT_EQ(item.EquipSlot(), c.slot);
    EXPECT_EQ(item.IsWeapon(), c.weapon);
    EXPECT_EQ(item.IsArmor(), c.armor);
    EXPECT_EQ(item.IsTwoHanded(), c.twoHands);
  }
}

// Only chunk 3 (type 6) and chunk 32 (HP percent 0x32 = 50) are present. Scope chunk 31 is absent,
// so Scope keeps 0, and Uses and HitRate keep their defaults 1 and 90.
TEST(LD_Item, MedicineWithoutScopeChunkHealsOneAlly) {
  TRuxItemRecord item(1);
  item.LoadFromBytes({0x03, 0x01, 0x06, 0x20, 0x01, 0x32, 0x00});
  EXPECT_EQ(item.Type, TRuxItemRecord::kMedicine);
  EXPECT_EQ(item.HpPercent, 50);
  EXPECT_EQ(item.Scope, 0);
  EXPECT_EQ(item.Uses, 1);
  EXPECT_EQ(item.HitRate, 90);
}

// AddNew yields ID 1. Get(0) must throw an ERuxError whose text is exactly Msg::kInvalidItem, and
// FAIL stops the test if nothing is thrown.
TEST(LD_Item, GetRaisesInvalidItem) {
  TRuxItem items;
  items.AddNew();
  EXPECT_EQ(items.Get(1).ID, 1);
  try {
    items.Get(0);
    FAIL() << "no error";
  } catch (const ERuxError& error) {
    EXPECT_STREQ(error.what(), Msg::kInvalidItem);
  }
}

// Every scalar field against the item table: chunk, default, always written.
TEST(LD_Item, FieldsHaveTheirChunksAndDefaults) {
  using R = TRuxItemRecord;
  using namespace recordcheck;
  // ExpectTable takes a factory for fresh records and one entry per field. Each entry gives a
  // chunk number, a member pointer and a default. Most defaults are 0, but Uses, Animation,
  // SkillID, SwitchID and UsableOnMap default to 1 and HitRate to 90. Text entries have no default
  // argument.
  ExpectTable<R>([] { return R(1); }, {Text(1, &R::Name),
                                       Text(2, &R::Description),
                                       Block(3, &R::Type, 0),
                                       Int(5, &R::Price, 0),
                                       Int(6, &R::Uses, 1),
                                       Int(11, &R::AttackBonus, 0),
                                       Int(12, &R::DefenseBonus, 0),
                                       Int(13, &R::SpiritBonus, 0),
                                       Int(14, &R::AgilityBonus, 0),
                                       Block(15, &R::TwoHanded, 0),
                                       Int(16, &R::SpCost, 0),
                                       Int(17, &R::HitRate, 90),
                                       Int(18, &R::CriticalBonus, 0),
                                       Int(20, &R::Animation, 1),
                                       Flag(21, &R::Preemptive, 0),
                                       Flag(22, &R::AttackTwice, 0),
                                       Flag(23, &R::AttackAll, 0),
                                       Flag(24, &R::IgnoreEvasion, 0),
                                       Flag(25, &R::PreventCritical, 0),
                                       Flag(26, &R::RaiseEvasion, 0),
                                       Flag(27, &R::HalfSpCost, 0),
                                       Flag(28, &R::NoTerrainDamage, 0),
                                       Block(31, &R::Scope, 0),
                                       Int(32, &R::HpPercent, 0),
                                       Int(33, &R::HpAmount, 0),
                                       Int(34, &R::SpPercent, 0),
                                       Int(35, &R::SpAmount, 0),
                                       Flag(37, &R::OutsideBattleOnly, 0),
                                       Flag(38, &R::IncapacitatedOnly, 0),
                                       Int(41, &R::MaxHpGain, 0),
                                       Int(42, &R::MaxSpGain, 0),
                                       Int(43, &R::AttackGain, 0),
                                       Int(44, &R::DefenseGain, 0),
                                       Int(45, &R::SpiritGain, 0),
                                       Int(46, &R::AgilityGain, 0),
                                       Block(51, &R::UseSkillMessages, 0),
                                       Int(53, &R::SkillID, 1),
                                       Int(55, &R::SwitchID, 1),
                                       Flag(57, &R::UsableOnMap, 1),
                                       Flag(58, &R::UsableInBattle, 0),
                                       Int(67, &R::StateChance, 0)});
}
