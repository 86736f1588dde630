// The run-time state of the database's common events, for the whole game:
// which of them are ready to run by themselves.
#pragma once

#include <cstdint>

#include "data/Catalog.h"
#include "world/LGD_ScriptState.h"

// The state of one common event; its ID is the common event's.
class TRuxgCommonEventItem final : public TCatalogItem {
public:
  explicit TRuxgCommonEventItem(int32_t id) : TCatalogItem(id) {}
  void Clear() override { Interpreter.Clear(); }
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;

  // The list run over and over while the trigger is parallel.
  TRuxgScriptState Interpreter;
};

class TRuxgCommonEvent final : public TCatalogOf<TRuxgCommonEventItem> {
public:
  // One state for each common event of the database, and no other.
  void Reset();
  // Raises "Invalid Common Event" past the end of the list.
  TRuxgCommonEventItem& GetAt(int position) const;
  // The common event has the autorun trigger, its switch condition (if any)
  // holds and it has a command besides the end of the list.
  static bool IsReadyAutorun(const TRuxgCommonEventItem& item);
  // Whether any state is ready to run by itself.
  bool AnyReadyAutorun() const;
  // One frame of a parallel common event whose switch condition holds, run by
  // the scripts; while it does not, the list keeps its place untouched.
  static void RunParallel(TRuxgCommonEventItem& item, IRuxgScriptRunner& scripts);
  // The saved states count only for the database version they were saved
  // with; every common event of the database has a state afterwards.
  void LoadFromStream(TMemoryStream& stream) override;

private:
  void AddMissing();
};

// The one instance, created by the save-data container.
extern TRuxgCommonEvent* RuxgCommonEvent;
