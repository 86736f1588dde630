#include <gtest/gtest.h>

#include "data/LD_Item.h"
#include "data/Messages.h"

namespace {
using Bytes = std::vector<uint8_t>;
}  // namespace

TEST(LD_Item, DefaultItemHasKnownBytes) {
  TRuxItemItem item(1);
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

TEST(LD_Item, ActorListIsWrittenWholeAndReadsOneOutsideIt) {
  TRuxItemItem item(1);
  item.Actors.Entries() = {1, 0, 1, 1};
  item.States.Entries() = {0, 1, 0};
  TRuxItemItem copy(1);
  copy.LoadFromBytes(item.SaveToBytes());
  EXPECT_EQ(copy.Actors.Entries(), (Bytes{1, 0, 1, 1}));  // Trailing 1s kept.
  EXPECT_EQ(copy.States.Entries(), (Bytes{0, 1}));
  EXPECT_FALSE(copy.UsableBy(2));
  EXPECT_TRUE(copy.UsableBy(9));
  EXPECT_TRUE(copy.HasState(2));
  EXPECT_FALSE(copy.HasState(9));
}

TEST(LD_Item, DerivedQueries) {
  TRuxItemItem item(1);
  struct Case { uint8_t type; uint8_t twoHanded; int slot; bool weapon, armor, twoHands; };
  const Case cases[] = {
      {0, 0, -1, false, false, false}, {1, 0, 0, true, false, false}, {1, 1, 0, true, false, true},
      {2, 1, 1, false, true, false},   {5, 0, 4, false, true, false}, {6, 0, -1, false, false, false},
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

TEST(LD_Item, MedicineWithoutScopeChunkHealsOneAlly) {
  TRuxItemItem item(1);
  item.LoadFromBytes({0x03, 0x01, 0x06, 0x20, 0x01, 0x32, 0x00});
  EXPECT_EQ(item.Type, TRuxItemItem::kMedicine);
  EXPECT_EQ(item.HpPercent, 50);
  EXPECT_EQ(item.Scope, 0);
  EXPECT_EQ(item.Uses, 1);
  EXPECT_EQ(item.HitRate, 90);
}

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
