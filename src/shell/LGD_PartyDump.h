// The party's part of the state dump of headless runs: where the party stands
// and in what, and what it carries.
#pragma once

#include <nlohmann/json.hpp>

// Adds "party" (map, position, direction, facing, vehicle) and "party_info"
// (members, gold, items, steps) to the dump, and "actors" (id, name, level,
// exp, hp, sp, held state IDs) for the members, and "battle" (phase, turn,
// troop members, message lines) while a battle runs; nothing for records that
// do not exist.
void DumpPartyState(nlohmann::ordered_json& dump);
