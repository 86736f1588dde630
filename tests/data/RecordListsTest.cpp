/*
 * Tests TRuxByteList, a list of bytes indexed by ID from 1 with a default value, and its use in
 * monster records. Reads beyond the list give the default. The saved length drops trailing
 * defaults and is capped by the count a TRuxListBounds gives. On load, the block chunk alone sets
 * the list's size. TFakeBounds supplies fixed state and attribute counts in place of a database.
 */
#include <gtest/gtest.h>

#include "data/LD_Monster.h"
#include "data/RecordLists.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Bounds with fixed counts, which may be zero or negative to test the caps.
class TFakeBounds final : public TRuxListBounds {
public:
  TFakeBounds(int states, int attributes) : m_states(states), m_attributes(attributes) {}
  int StateCount() const override { return m_states; }
  int AttributeCount() const override { return m_attributes; }

private:
  int m_states, m_attributes;
};

}  // namespace

TEST(RecordLists, ReadsAndGrowsWithTheDefault) {
  // Default 2, so Set(3, 4) first fills IDs 1 and 2 with 2, giving {2, 2, 4}.
  TRuxByteList list(2, TRuxByteList::TShrink::ToStates);
  EXPECT_EQ(list.Get(1), 2);
  list.Set(3, 4);
  EXPECT_EQ(list.Entries(), (Bytes{2, 2, 4}));
  list.Set(0, 9);  // No state 0: ignored.
  list.Set(-5, 9);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Get(0), 2);
  EXPECT_EQ(list.Get(3), 4);
  EXPECT_EQ(list.Get(4), 2);
}

TEST(RecordLists, SavedLengthDropsTrailingDefaultsAndStopsAtTheDatabaseCount) {
  struct Case {
    const char* name;
    TRuxByteList::TShrink shrink;
    Bytes entries;
    const TRuxListBounds* bounds;
    size_t saved;
  };
  // A null bounds pointer in a case means no cap at all.
  const TFakeBounds small(2, 1), none(0, 0), negative(-3, -3);
  const Case cases[] = {
      {"trailing defaults", TRuxByteList::TShrink::ToStates, {0, 1, 0, 0}, nullptr, 2},
      {"only defaults", TRuxByteList::TShrink::ToStates, {0, 0}, nullptr, 0},
      {"inner defaults kept", TRuxByteList::TShrink::ToStates, {1, 0, 1}, nullptr, 3},
      {"capped by states", TRuxByteList::TShrink::ToStates, {1, 1, 1}, &small, 2},
      {"capped by attributes", TRuxByteList::TShrink::ToAttributes, {1, 1, 1}, &small, 1},
      {"empty database", TRuxByteList::TShrink::ToStates, {1}, &none, 0},
      {"negative count", TRuxByteList::TShrink::ToStates, {1}, &negative, 0},
      {"kept whole", TRuxByteList::TShrink::Keep, {0, 0, 0}, &none, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The default is 0, so in {0, 1, 0, 0} the two trailing zeros drop and the saved length is 2.
    TRuxByteList list(0, c.shrink);
    list.Entries() = c.entries;
    EXPECT_EQ(list.SavedLength(c.bounds), c.saved);
  }
}

// The block alone sizes a list, whatever the count chunk says: a monster's
// state ranks (chunks 31 and 32, default rank 1) read from each pair.
TEST(RecordLists, TheBlockReadSizesTheListWhateverTheCount) {
  struct Case {
    const char* name;
    Bytes chunks;  // the chunks before the terminator
    Bytes entries;
  };
  // In "huge count", 0x87 FF FF FF 7F is INT32_MAX in BER, yet the one-byte block gives one entry.
  const Case cases[] = {
      {"count above block", {0x1F, 0x01, 0x05, 0x20, 0x02, 0x03, 0x04}, {3, 4}},
      {"count below block", {0x1F, 0x01, 0x01, 0x20, 0x03, 0x03, 0x04, 0x00}, {3, 4, 0}},
      {"huge count", {0x1F, 0x05, 0x87, 0xFF, 0xFF, 0xFF, 0x7F, 0x20, 0x01, 0x03}, {3}},
      {"negative count", {0x1F, 0x05, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x20, 0x01, 0x03}, {3}},
      {"no count", {0x20, 0x02, 0x04, 0x04}, {4, 4}},
      {"count without block", {0x1F, 0x01, 0x09}, {}},
      {"empty block", {0x1F, 0x01, 0x03, 0x20, 0x00}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = c.chunks;
    bytes.push_back(0x00);
    TRuxMonsterItem monster(1);
    monster.LoadFromBytes(bytes);
    EXPECT_EQ(monster.StateRanks.Entries(), c.entries);
    // Every ID past the entries read gives kDefaultStateRank.
    for (int state = int(c.entries.size()) + 1; state <= 10; ++state)
      EXPECT_EQ(monster.StateRank(state), TRuxMonsterItem::kDefaultStateRank);

    // Saved again, the count is that of the block written.
    TRuxMonsterItem copy(1);
    copy.LoadFromBytes(monster.SaveToBytes());
    EXPECT_EQ(copy.StateRanks.Entries(), c.entries);
  }
}

TEST(RecordLists, CatalogShrinksToItsBoundsWithoutChangingItsItems) {
  const TFakeBounds bounds(2, 5);
  TRuxMonster monsters;
  monsters.SetListBounds(&bounds);
  TRuxMonsterItem* monster = monsters.AddNew();
  monster->StateRanks.Entries() = {0, 4, 3, 1};  // rank 1 is the default

  TMemoryStream stream;
  monsters.SaveToStream(stream);
  stream.Seek(0);
  TRuxMonster copy;
  copy.LoadFromStream(stream);
  // With rank 1 as the default, the trailing 1 drops to give {0, 4, 3}, and the bounds' two states
  // cut that to {0, 4}. The in-memory list is left unchanged.
  EXPECT_EQ(copy.Get(1).StateRanks.Entries(), (Bytes{0, 4}));
  EXPECT_EQ(monster->StateRanks.Entries(), (Bytes{0, 4, 3, 1}));
}
