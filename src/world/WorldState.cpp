// The world's part of the headless state dump.
#include "world/WorldState.h"

#include <string>

#include "world/LGD_Party.h"
#include "world/LGD_System.h"

// Adds the party's map and place only when the party exists, and the switches, variables and music
// only when the system does.
void DumpWorldState(nlohmann::ordered_json& dump) {
  if (RuxgParty) {
    dump["map_id"] = RuxgParty->MapID;
    dump["party"] = {{"x", RuxgParty->X}, {"y", RuxgParty->Y}, {"direction", RuxgParty->Direction}};
  }
  if (!RuxgSystem) return;
  nlohmann::ordered_json switches = nlohmann::ordered_json::array();
  // Ids run from 1 to the count inclusive; only switches that are on are listed.
  for (int id = 1; id <= RuxgSystem->SwitchCount; ++id)
    if (RuxgSystem->GetSwitch(id)) switches.push_back(id);
  dump["switches_on"] = switches;
  nlohmann::ordered_json variables = nlohmann::ordered_json::object();
  // Variables that are zero are left out, keyed by their id as a string.
  for (int id = 1; id <= RuxgSystem->VariableCount; ++id)
    if (const int32_t value = RuxgSystem->GetVariable(id)) variables[std::to_string(id)] = value;
  dump["variables"] = variables;
  // Stopped music shows as TRuxMusic::kOff, not the last track's name.
  dump["music"] = RuxgSystem->MusicStopped ? std::string(TRuxMusic::kOff) : RuxgSystem->CurrentMusic.Name;
}
