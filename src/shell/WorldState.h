// The world's part of the headless state dump: the map, the party's place,
// the map's events, the switches and variables, the music, the screen effects and
// the pictures shown.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// Adds the running game's world to dump.
void DumpWorldState(nlohmann::ordered_json& dump);
// The whole dump of a headless run: the ticks run, the scene, the frame count, the
// error that ended the run (null when none), then the world's and the party's parts.
// A run that ends before its game is loaded (gameLoaded false) has no game to show:
// scene and frame count 0, no world or party.
// Game text in it is shown through the game's code page: it is valid UTF-8 whatever
// bytes the game holds.
nlohmann::ordered_json GameStateDump(uint64_t ticks, const std::string& error,
                                     bool gameLoaded = true);
