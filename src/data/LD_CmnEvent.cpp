// Common events: database command lists that run without a map presence,
// started by a trigger under an optional switch.
#include "data/LD_CmnEvent.h"

#include "data/Messages.h"

void TRuxCommonEventItem::Clear() {
  TRuxBaseEventPageItem::Clear();
  Name.clear();
  Trigger = kDefaultTrigger;
  SwitchRequired = false;
  SwitchId = 1;
}

void TRuxCommonEventItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  if (DescribeCommands(id, 21, 22, field)) return;
  switch (id) {
  case 1: field.DeclareString("Name", &Name, true); break;
  case 11: field.DeclareField("Trigger", fkBlock, &Trigger, 1); break;
  case 12: field.DeclareBool("SwitchRequired", &SwitchRequired, false); break;
  case 13: field.DeclareInteger("SwitchId", &SwitchId, 1); break;
  }
}

TRuxCommonEventItem& TRuxCommonEvent::Get(int32_t id) const {
  if (TRuxCommonEventItem* event = Find(id)) return *event;
  throw ERuxError(Msg::kInvalidCommonEvent);
}

TRuxCommonEventItem& TRuxCommonEvent::GetAt(int position) const {
  if (TRuxCommonEventItem* event = Items(position)) return *event;
  throw ERuxError(Msg::kInvalidCommonEvent);
}
