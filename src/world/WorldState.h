// The world's part of the headless state dump: the map, the party's place,
// the map's events, the switches and variables, the music, the screen effects and
// the pictures shown.
#pragma once

#include <nlohmann/json.hpp>

// Adds what exists of the running game to dump; nothing before the game
// state is created.
void DumpWorldState(nlohmann::ordered_json& dump);
