// Switch and variable name records.
#include "data/LD_Switch.h"

#include "data/Messages.h"

void TRuxSwitchItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  // Only chunk 1, the name, is declared; any other ID declares nothing.
  if (id == 1) field.DeclareString("Name", &Name, true);
}

TRuxSwitchItem& TRuxSwitch::Get(int32_t id) const {
  // Find gives null for an unknown ID, and that raises the invalid-switch error.
  if (TRuxSwitchItem* item = Find(id)) return *item;
  throw ERuxError(Msg::kInvalidSwitch);
}

void TRuxVariableItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  if (id == 1) field.DeclareString("Name", &Name, true);
}

TRuxVariableItem& TRuxVariable::Get(int32_t id) const {
  // Same lookup as TRuxSwitch::Get, but with the invalid-variable message.
  if (TRuxVariableItem* item = Find(id)) return *item;
  throw ERuxError(Msg::kInvalidVariable);
}
