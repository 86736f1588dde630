// Names of the game's switches and variables, shown by the debug screen. The
// values themselves live in the game state.
#pragma once

#include <string>

#include "data/Catalog.h"

class TRuxSwitchItem : public TCatalogItem {
public:
  std::string Name;

  explicit TRuxSwitchItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override { Name.clear(); }
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

class TRuxSwitch : public TCatalogOf<TRuxSwitchItem> {
public:
  // Raises "Invalid Switch" when there is no switch with that ID.
  TRuxSwitchItem& Get(int32_t id) const;
};

class TRuxVariableItem : public TCatalogItem {
public:
  std::string Name;

  explicit TRuxVariableItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override { Name.clear(); }
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

class TRuxVariable : public TCatalogOf<TRuxVariableItem> {
public:
  // Raises "Invalid Variable" when there is no variable with that ID.
  TRuxVariableItem& Get(int32_t id) const;
};
