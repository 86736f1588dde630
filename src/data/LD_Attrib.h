// Attributes: the weapon and magic elements and their damage rates per
// resistance rank.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"

class TRuxAttribItem : public TCatalogItem {
public:
  static constexpr int kRankCount = 5;  // Ranks A to E.
  static constexpr int32_t kDefaultRates[kRankCount] = {300, 200, 100, 50, 0};

  std::string Name;
  uint8_t Type;               // 0 weapon attribute, 1 magic attribute.
  int32_t Rates[kRankCount];  // Damage rate in percent against ranks A to E.

  explicit TRuxAttribItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;

  // The rate of rank 0 (A) to 4 (E); 0 for any other rank.
  int32_t RateForRank(int rank) const;
};

// Database section 17.
class TRuxAttrib : public TCatalogOf<TRuxAttribItem> {
public:
  // Raises "Invalid Attribute Name" when there is no such attribute.
  TRuxAttribItem& Get(int32_t id) const;
};
