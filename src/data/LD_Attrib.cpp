// Attributes: the weapon and magic elements and their damage rates per
// resistance rank.
#include "data/LD_Attrib.h"

#include <algorithm>

#include "data/Messages.h"

// Copies all five default rates into Rates.
void TRuxAttribItem::Clear() {
  Name.clear();
  Type = 0;
  std::copy(std::begin(kDefaultRates), std::end(kDefaultRates), Rates);
}

void TRuxAttribItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  static constexpr const char* kRateNames[kRankCount] = {"RateA", "RateB", "RateC", "RateD",
                                                         "RateE"};
  // Field IDs 11 to 15 map to ranks A to E. For example, ID 13 is "RateC" at Rates[2], with
  // default 100.
  if (id >= 11 && id < 11 + kRankCount) {
    field.DeclareInteger(kRateNames[id - 11], &Rates[id - 11], kDefaultRates[id - 11]);
    return;
  }
  switch (id) {
  case 1: field.DeclareString("Name", &Name, true); break;
  case 2: field.DeclareField("Type", fkBlock, &Type, 1); break;
  }
}

// Ranks outside 0..4, such as -1 or 5, give 0 without touching Rates.
int32_t TRuxAttribItem::RateForRank(int rank) const {
  return rank >= 0 && rank < kRankCount ? Rates[rank] : 0;
}

TRuxAttribItem& TRuxAttrib::Get(int32_t id) const {
  if (TRuxAttribItem* attribute = Find(id)) return *attribute;
  throw ERuxError(Msg::kInvalidAttributeName);
}
