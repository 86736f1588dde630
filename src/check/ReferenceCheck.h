// The part of the authors' check that looks up what event commands and event
// pages name by number: actors, map events and their pages, common events,
// battle animations, tile sets, items, skills, states, troops and the troop's
// monsters, switches and variables. A number the database (or the map) lacks is
// an error when the player would end the game on it, with the player's own
// message, and a warning when the player goes on (a switch or variable past
// those the database names works, an item tested for is simply not there).
// Maps are the position checks' part: they also know where on the map.
#pragma once

#include <vector>

#include "check/ListCheck.h"

class TRuxDataBase;
class TRuxMap;
class TRuxEventPageItem;
class TRuxEventScriptList;
class TRuxMonGroupItem;
class TRuxBattleEventPageItem;
class TRuxCommonEventItem;

// What a list is checked against.
struct TReferenceScope {
  TRuxDataBase& DataBase;
  // A map event's list: its map, on which event numbers are looked up. Null for
  // common events and battle events, whose map is any the party is on.
  const TRuxMap* Map = nullptr;
  // A battle event's list: its troop, whose monsters the battle commands count.
  const TRuxMonGroupItem* Troop = nullptr;
};

// Every number of the list's commands that names what is not there, line by line.
std::vector<TListFinding> CheckReferences(const TRuxEventScriptList& list,
                                          const TReferenceScope& scope);

// The conditions of a map event page, of a battle event page and of a common event
// (Line 0: they belong to the page, not to a command).
std::vector<TListFinding> CheckPageReferences(const TRuxEventPageItem& page,
                                              TRuxDataBase& dataBase);
std::vector<TListFinding> CheckBattlePageReferences(const TRuxBattleEventPageItem& page,
                                                    const TRuxMonGroupItem& troop,
                                                    TRuxDataBase& dataBase);
std::vector<TListFinding> CheckCommonEventReferences(const TRuxCommonEventItem& common,
                                                     TRuxDataBase& dataBase);
