// Common-event states: reset at new game, restored from saves of the same
// database version, autorun readiness.
#include "world/LGD_CmnEvent.h"

#include "data/DataBaseObj.h"
#include "data/LD_CmnEvent.h"
#include "data/LD_System.h"
#include "data/Messages.h"
#include "world/LGD_Party.h"
#include "world/LGD_System.h"

TRuxgCommonEvent* RuxgCommonEvent = nullptr;

namespace {

// Trigger codes of the database common events, compared with each event's Trigger; they have the
// same values as the map-page triggers kTriggerAutorun and kTriggerParallel.
constexpr uint8_t kAutorun = 3, kParallel = 4;

}  // namespace

void TRuxgCommonEventItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  if (id == 1) field.DeclareRecord("Interpreter", &Interpreter);
}

void TRuxgCommonEvent::Reset() {
  // Clear empties every state; AddMissing then creates one per database common event, so the list
  // matches the database exactly.
  Clear();
  AddMissing();
}

void TRuxgCommonEvent::AddMissing() {
  if (!DataBase) return;
  const TRuxCommonEvent& events = DataBase->CommonEvent();
  // GetOrCreate keeps a state that already exists. After a load, only common events absent from
  // the save get fresh states. Without a database nothing is added.
  for (int i = 0; i < events.Count(); ++i) GetOrCreate(events.Items(i)->ID);
}

TRuxgCommonEventItem& TRuxgCommonEvent::GetAt(int position) const {
  if (TRuxgCommonEventItem* item = Items(position)) return *item;
  throw ERuxError(Msg::kInvalidCommonEvent);
}

bool TRuxgCommonEvent::IsReadyAutorun(const TRuxgCommonEventItem& item) {
  const TRuxCommonEventItem* event = DataBase ? DataBase->CommonEvent().Find(item.ID) : nullptr;
  // A command count of 1 or less means the list holds only its end, so an empty autorun never
  // counts as ready.
  if (!event || event->Trigger != kAutorun || event->Commands.Count() <= 1) return false;
  return !event->SwitchRequired || RuxgSystem->GetSwitch(event->SwitchId);
}

bool TRuxgCommonEvent::AnyReadyAutorun() const {
  for (int i = 0; i < Count(); ++i)
    if (IsReadyAutorun(*Items(i))) return true;
  return false;
}

void TRuxgCommonEvent::RunParallel(TRuxgCommonEventItem& item, IRuxgScriptRunner& scripts) {
  const TRuxCommonEventItem* event = DataBase ? DataBase->CommonEvent().Find(item.ID) : nullptr;
  if (!event || event->Trigger != kParallel) return;
  if (event->SwitchRequired && !RuxgSystem->GetSwitch(event->SwitchId)) return;
  // A running list keeps its place across frames. A finished one starts again from its first
  // command on the next frame the conditions hold.
  if (!item.Interpreter.IsRunning())
    item.Interpreter.StartList(0, event->Commands, TRuxgListOrigin::CommonEvent(item.ID));
  scripts.UpdateParallel(item.Interpreter);
}

void TRuxgCommonEvent::LoadFromStream(TMemoryStream& stream) {
  // The stream is read only when the database save count recorded by the party equals the database
  // file's. Otherwise the states stay as they were.
  if (DataBase && RuxgParty->DatabaseSaveCount == DataBase->System().FileSaveCount)
    TCatalogOf<TRuxgCommonEventItem>::LoadFromStream(stream);
  AddMissing();
}
