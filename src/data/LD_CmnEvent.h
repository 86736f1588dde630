// Common events: database command lists that run without a map presence,
// started by a trigger under an optional switch.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/LD_Event.h"

class TRuxCommonEventItem : public TRuxBaseEventPageItem {
public:
  static constexpr uint8_t kDefaultTrigger = 5;

  std::string Name;
  uint8_t Trigger;
  bool SwitchRequired;  // The trigger also needs switch SwitchId ON.
  int32_t SwitchId;

  explicit TRuxCommonEventItem(int32_t id) : TRuxBaseEventPageItem(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

// Database section 25.
class TRuxCommonEvent : public TCatalogOf<TRuxCommonEventItem> {
public:
  // Raise "Invalid Common Event" when there is no such common event.
  TRuxCommonEventItem& Get(int32_t id) const;
  TRuxCommonEventItem& GetAt(int position) const;
};
