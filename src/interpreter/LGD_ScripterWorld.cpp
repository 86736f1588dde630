// The world as the interpreter sees it: map events and common events that
// start lists and take them back, character references, the page refresh.
#include "data/Messages.h"
#include "interpreter/LGD_Scripter.h"
#include "world/LGD_Party.h"
#include "world/LGD_Ship.h"

namespace {

enum : int32_t { kParty = 10001, kBoat = 10002, kShip = 10003, kAirship = 10004 };

}  // namespace

// FIXME: map events and common-event states at run time join here: starting
// the started ones, handing them back, erasing them, their page refresh.
// Until they exist no event is ever started or erased and no other
// character can be named.
void TRuxgBaseScripter::StartWaitingEvents() {}
void TRuxgBaseScripter::HandBackEvent(int32_t) {}
bool TRuxgBaseScripter::IsEventErased(int32_t) { return false; }
void TRuxgBaseScripter::RefreshMapEvents() {}
void TRuxgBaseScripter::CmdEraseEvent(TRuxgScriptData&, const TRuxEventScriptLine&) {}

TRuxgCharacter& TRuxgBaseScripter::FindCharacter(int32_t reference, const TRuxgScriptData&) const {
  switch (reference) {
  case kParty: return *RuxgParty;
  case kBoat: return *RuxgBoat;
  case kShip: return *RuxgShip;
  case kAirship: return *RuxgAirship;
  }
  throw ERuxError(Msg::kInvalidEventName);
}
