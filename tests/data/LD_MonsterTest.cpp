/*
 * Tests monster records and their actions: default bytes, and a fully set action encoded and
 * decoded. It also checks state and attribute rank lookups with defaults outside the stored lists,
 * how lists of default ranks are saved, and the action list round trip and its reset when absent.
 * The last tests cover the lookup error and a table check of each scalar field. Records are built
 * with ID 1 and compared through SaveToBytes and LoadFromBytes.
 */
#include <gtest/gtest.h>

#include "data/LD_Monster.h"
#include "data/Messages.h"
#include "data/RecordFieldCheck.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A default action: its three one-byte blocks are always written.
const Bytes kDefaultAction = {0x01, 0x01, 0x00, 0x02, 0x01, 0x00, 0x05, 0x01, 0x00, 0x00};

}  // namespace

// A new monster has one action with ID 1 inside chunk 42. Its 12 bytes are the count, the ID and
// the ten bytes of kDefaultAction.
TEST(LD_Monster, DefaultMonsterHasKnownBytes) {
  TRuxMonsterItem monster(1);
  Bytes expected = {0x20, 0x00,        // 32: no state ranks
                    0x22, 0x00,        // 34: no attribute ranks
                    0x2A, 0x0C, 0x01,  // 42: 12 bytes, one action
                    0x01};             // with ID 1
  expected.insert(expected.end(), kDefaultAction.begin(), kDefaultAction.end());
  expected.push_back(0x00);
  EXPECT_EQ(monster.SaveToBytes(), expected);
  EXPECT_EQ(monster.MaxHp, 10);
  EXPECT_EQ(monster.Agility, 10);
  EXPECT_EQ(monster.DropChance, 100);
  EXPECT_EQ(monster.CriticalChance, 30);
}

// Fields at their default are left out, so Rating 50 is absent. Kind and Basic are written even at
// 0. SkillID 300 takes two bytes, 2 * 128 + 44. SwitchOnID was never set and loads as 1.
TEST(LD_Monster, ActionWithValuesHasKnownBytes) {
  TRuxMonsterActItem action(1);
  action.Kind = TRuxMonsterActItem::kSkill;
  action.SkillID = 300;
  action.Condition = 4;
  action.ConditionHigh = 50;
  action.SwitchOn = true;
  action.Rating = 50;                              // default: not written
  const Bytes expected = {0x01, 0x01, 0x01,        // kind: skill
                          0x02, 0x01, 0x00,        // basic action
                          0x03, 0x02, 0x82, 0x2C,  // skill 300
                          0x05, 0x01, 0x04,        // own HP percent
                          0x07, 0x01, 0x32,        // high value 50
                          0x09, 0x01, 0x01,        // switch on
                          0x00};
  EXPECT_EQ(action.SaveToBytes(), expected);
  TRuxMonsterActItem copy(1);
  copy.LoadFromBytes(expected);
  EXPECT_EQ(copy.SkillID, 300);
  EXPECT_EQ(copy.Condition, 4);
  EXPECT_TRUE(copy.SwitchOn);
  EXPECT_EQ(copy.SwitchOnID, 1);
}

// Chunk 31 gives 3 and chunk 32 holds the state ranks 0, 4, 2, indexed from state 1. StateRank(2)
// is 4, and state 5, outside the list, gets 1. With no attribute chunks, AttributeRank(1) is the
// default 2.
TEST(LD_Monster, RanksOutsideTheListGiveTheirDefaults) {
  TRuxMonsterItem monster(1);
  monster.LoadFromBytes({0x1F, 0x01, 0x03, 0x20, 0x03, 0x00, 0x04, 0x02, 0x00});
  EXPECT_EQ(monster.StateRank(2), 4);
  EXPECT_EQ(monster.StateRank(5), 1);
  EXPECT_EQ(monster.AttributeRank(1), 2);
}

// Attribute ranks 2, 2, 2 are all defaults and are saved as an empty list, so they load with Count
// 0 and AttributeRank(3) still gives 2. The state list holds a 0, which is not its default, so
// both its entries are written.
TEST(LD_Monster, ListsOfDefaultsAreSavedEmpty) {
  TRuxMonsterItem monster(1);
  monster.AttributeRanks.Entries() = {2, 2, 2};
  monster.StateRanks.Entries() = {1, 0};
  TRuxMonsterItem copy(1);
  const Bytes bytes = monster.SaveToBytes();
  // 31: count 2, 32: both ranks; 33 absent (count 0), 34 empty.
  const Bytes head = {0x1F, 0x01, 0x02, 0x20, 0x02, 0x01, 0x00, 0x22, 0x00};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  copy.LoadFromBytes(bytes);
  EXPECT_EQ(copy.AttributeRanks.Count(), 0);
  EXPECT_EQ(copy.AttributeRank(3), 2);
}

// Action 0 is edited in place and a second action is added, and both load back in order. Loading a
// record with only a name then replaces the two with a single default action (Basic 0, Rating 50).
TEST(LD_Monster, ActionsRoundTripAndAnAbsentListKeepsTheDefaultAction) {
  TRuxMonsterItem monster(1);
  monster.Name = "Slime";
  monster.Actions.Items(0)->Basic = 2;
  TRuxMonsterActItem* flee = monster.Actions.AddNew();
  flee->Basic = 6;
  flee->Rating = 10;
  TRuxMonsterItem copy(1);
  copy.LoadFromBytes(monster.SaveToBytes());
  ASSERT_EQ(copy.Actions.Count(), 2);
  EXPECT_EQ(copy.Actions.Items(0)->Basic, 2);
  EXPECT_EQ(copy.Actions.Items(1)->Basic, 6);
  EXPECT_EQ(copy.Actions.Items(1)->Rating, 10);

  copy.LoadFromBytes({0x01, 0x02, 'B', 'a', 0x00});
  EXPECT_EQ(copy.Name, "Ba");
  ASSERT_EQ(copy.Actions.Count(), 1);
  EXPECT_EQ(copy.Actions.Items(0)->Basic, 0);
  EXPECT_EQ(copy.Actions.Items(0)->Rating, 50);
}

// Get on a missing ID raises ERuxError with kInvalidMonsterChara and, unlike GetOrCreate, adds
// nothing.
TEST(LD_Monster, GetRaisesInvalidMonsterChara) {
  TRuxMonster monsters;
  monsters.GetOrCreate(2);
  EXPECT_EQ(monsters.Get(2).ID, 2);
  try {
    monsters.Get(1);
    FAIL() << "no error";
  } catch (const ERuxError& error) {
    EXPECT_STREQ(error.what(), Msg::kInvalidMonsterChara);
  }
  EXPECT_EQ(monsters.Count(), 1);  // Nothing created.
}

// Every scalar field against the monster and action tables: chunk, default,
// always written.
TEST(LD_Monster, FieldsHaveTheirChunksAndDefaults) {
  using R = TRuxMonsterItem;
  using namespace recordcheck;
  // Monster stats default to 10, except Hue 0, Exp, Gold and DropItem 0, DropChance 100 and
  // CriticalChance 30.
  ExpectTable<R>(
      [] { return R(1); },
      {Text(1, &R::Name), Text(2, &R::BattlerName), Int(3, &R::Hue, 0), Int(4, &R::MaxHp, 10),
       Int(5, &R::MaxSp, 10), Int(6, &R::Attack, 10), Int(7, &R::Defense, 10),
       Int(8, &R::Spirit, 10), Int(9, &R::Agility, 10), Flag(10, &R::Transparent, 0),
       Int(11, &R::Exp, 0), Int(12, &R::Gold, 0), Int(13, &R::DropItem, 0),
       Int(14, &R::DropChance, 100), Flag(21, &R::CanCritical, 0), Int(22, &R::CriticalChance, 30),
       Flag(26, &R::OftenMisses, 0), Flag(28, &R::Flying, 0)});
  using A = TRuxMonsterActItem;
  // SkillID, TransformInto and the switch IDs default to 1 and Rating to 50. Kind, Basic and
  // Condition are Block entries.
  ExpectTable<A>(
      [] { return A(1); },
      {Block(1, &A::Kind, 0), Block(2, &A::Basic, 0), Int(3, &A::SkillID, 1),
       Int(4, &A::TransformInto, 1), Block(5, &A::Condition, 0), Int(6, &A::ConditionLow, 0),
       Int(7, &A::ConditionHigh, 0), Int(8, &A::ConditionSwitch, 1), Flag(9, &A::SwitchOn, 0),
       Int(10, &A::SwitchOnID, 1), Flag(11, &A::SwitchOff, 0), Int(12, &A::SwitchOffID, 1),
       Int(13, &A::Rating, 50)});
}
