// Where a running list comes from: the place an error of one of its commands
// names, in the form the authors' check uses for its findings.
#include <string>

#include "data/DataBaseObj.h"
#include "data/LD_CmnEvent.h"
#include "data/LD_Map.h"
#include "data/LD_MonGroup.h"
#include "interpreter/LGD_Scripter.h"

namespace {

constexpr const char* kDataBaseFile = "data/$$$.b";

// ` "Name"` when the record is there, else nothing: a list outlives the map it
// came from after a teleport, and then the name is no longer at hand.
template <class TRecord>
std::string QuotedName(const TRecord* record) {
  if (!record) return {};
  std::string quoted(" \"");
  return quoted.append(record->Name).append(1, '"');
}

}  // namespace

std::string ListPlace(const TRuxgListOrigin& origin, int position) {
  const std::string line = "line " + std::to_string(position + 1);
  switch (origin.Kind) {
  case TRuxgListOrigin::TKind::MapEvent: {
    const bool loaded = MapData && MapData->ID == origin.MapId;
    return TRuxBaseMapUnit::MapFileName(origin.MapId) + ": event " + std::to_string(origin.Id) +
           QuotedName(loaded ? MapData->Events.Find(origin.Id) : nullptr) + ", page " +
           std::to_string(origin.PageId) + ", " + line;
  }
  case TRuxgListOrigin::TKind::CommonEvent:
    return std::string(kDataBaseFile) + ": common event " + std::to_string(origin.Id) +
           QuotedName(DataBase ? DataBase->CommonEvent().Find(origin.Id) : nullptr) + ", " + line;
  case TRuxgListOrigin::TKind::BattleEvent:
    return std::string(kDataBaseFile) + ": troop " + std::to_string(origin.Id) +
           QuotedName(DataBase ? DataBase->MonGroup().Find(origin.Id) : nullptr) + ", page " +
           std::to_string(origin.PageId) + ", " + line;
  case TRuxgListOrigin::TKind::Unknown:
  case TRuxgListOrigin::TKind::None: break;
  }
  return {};
}

TRuxgListOrigin TRuxgBaseScripter::FindOrigin(const TRuxgScriptData& frame) {
  if (frame.EventId != 0) {
    if (const TRuxEventItem* event = MapData ? MapData->Events.Find(frame.EventId) : nullptr)
      for (int p = 0; p < event->Pages.Count(); ++p)
        if (event->Pages.Items(p)->Commands == frame.List)
          return TRuxgListOrigin::MapEvent(MapData->ID, event->ID, event->Pages.Items(p)->ID);
  } else if (DataBase) {
    for (int i = 0; i < DataBase->CommonEvent().Count(); ++i) {
      const TRuxCommonEventItem& common = *DataBase->CommonEvent().Items(i);
      if (common.Commands == frame.List) return TRuxgListOrigin::CommonEvent(common.ID);
    }
  }
  return {TRuxgListOrigin::TKind::None};
}
