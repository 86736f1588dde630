/*
 * Checks an attribute's default bytes, that its name, type and rates survive a round trip, and
 * that a missing ID raises the attribute message.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "data/LD_Attrib.h"
#include "data/Messages.h"

namespace {
using Bytes = std::vector<uint8_t>;
}  // namespace

TEST(LD_Attrib, RatesByRankRoundTrip) {
  TRuxAttribItem attribute(1);
  EXPECT_EQ(attribute.SaveToBytes(), (Bytes{0x02, 0x01, 0x00, 0x00}));
  attribute.Name = "Fire";
  attribute.Type = 1;
  attribute.Rates[0] = 500;
  attribute.Rates[4] = -20;
  TRuxAttribItem copy(1);
  copy.LoadFromBytes(attribute.SaveToBytes());
  EXPECT_EQ(copy.Name, "Fire");
  EXPECT_EQ(copy.Type, 1);
  struct Case {
    int rank;
    int32_t rate;
  };
  // Ranks 1 to 3 were never set, so they keep their values of 200, 100 and 50. Ranks outside 0 to
  // 4 give 0 rather than failing.
  for (const Case& c : {Case{0, 500}, Case{1, 200}, Case{2, 100}, Case{3, 50}, Case{4, -20},
                        Case{5, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.rank);
    EXPECT_EQ(copy.RateForRank(c.rank), c.rate);
  }
}

TEST(LD_Attrib, GetRaisesInvalidAttributeName) {
  TRuxAttrib attributes;
  attributes.GetOrCreate(1);
  EXPECT_EQ(attributes.Get(1).ID, 1);
  try {
    attributes.Get(0);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), Msg::kInvalidAttributeName);
  }
}
