// The world as the interpreter sees it: map events and common events that
// start lists and take them back, character references, the page refresh.
#include "data/DataBaseObj.h"
#include "data/LD_CmnEvent.h"
#include "data/LD_Map.h"
#include "interpreter/LGD_Scripter.h"
#include "world/LGD_CmnEvent.h"
#include "world/LGD_Event.h"
#include "world/LGD_Map.h"
#include "world/LGD_Party.h"
#include "world/LGD_Ship.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

enum : int32_t {
  kParty = 10001,
  kBoat = 10002,
  kShip = 10003,
  kAirship = 10004,
  kThisEvent = 10005
};

// A list that starts shows no face until a command selects one.
void ClearFace(TRuxgSystem& system) {
  system.FaceName.clear();
  system.LoadFace();
}

}  // namespace

void TRuxgBaseScripter::StartWaitingEvents() {
  TRuxgMap& map = m_game.State().Map();
  TRuxgCommonEvent& commonEvents = m_game.State().CommonEvent();
  for (int i = 0; i < commonEvents.Count(); ++i) {
    const TRuxgCommonEventItem& item = *commonEvents.Items(i);
    if (!TRuxgCommonEvent::IsReadyAutorun(item)) continue;
    m_state.PushList(0, m_game.DataBase().CommonEvent().Get(item.ID).Commands,
                     TRuxgListOrigin::CommonEvent(item.ID));
    ClearFace(m_game.State().System());
    break;
  }
  for (int i = 0; i < map.Events.Count(); ++i) {
    TRuxgEventItem& event = *map.Events.Items(i);
    if (!event.Started) continue;
    event.Started = false;
    // An erased event only loses its request.
    if (!event.Active || !event.Page) continue;
    TRuxgScriptData& frame =
        m_state.PushList(event.ID, event.Page->Commands,
                         TRuxgListOrigin::MapEvent(m_game.Map().ID, event.ID, event.Page->ID));
    frame.ByActionKey = event.StartedByDecision;
    ClearFace(m_game.State().System());
    return;
  }
}

void TRuxgBaseScripter::HandBackEvent(int32_t eventId) {
  // An event of a map that is no longer loaded has nothing to take back.
  TRuxgEventItem* event = RuxgMap->Events.Find(eventId);
  if (!event) return;
  event->Running = false;
  // Undoes the turn toward the party that the start made.
  if (!event->FacingLocked && event->AnimationType != 5) event->Facing = event->Direction;
}

bool TRuxgBaseScripter::IsEventErased(int32_t eventId) {
  const TRuxgEventItem* event = RuxgMap->Events.Find(eventId);
  return !event || !event->Active;
}

void TRuxgBaseScripter::RefreshMapEvents() { RuxgMap->Events.RefreshAll(); }

TRuxgCharacter& TRuxgBaseScripter::FindCharacter(int32_t reference,
                                                 const TRuxgScriptData& frame) const {
  TRuxgMap& map = m_game.State().Map();
  switch (reference) {
  case kParty: return m_game.State().Party();
  case kBoat: return m_game.State().Boat();
  case kShip: return m_game.State().Ship();
  case kAirship: return m_game.State().Airship();
  case kThisEvent: return map.Events.Get(frame.EventId);
  }
  return map.Events.Get(reference);
}

void TRuxgBaseScripter::CmdEraseEvent(TRuxgScriptData& frame, const TRuxEventScriptLine&) {
  if (frame.EventId != 0) m_game.State().Map().Events.Get(frame.EventId).Active = false;
}
