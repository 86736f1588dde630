// The authors' check: reads a game folder as the player would and reports what would
// fail or go wrong in play, before anyone plays it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// One thing found. Texts are UTF-8: names from the game are decoded from its code page.
struct TCheckFinding {
  enum class TSeverity { Error, Warning };
  TSeverity Severity = TSeverity::Error;
  std::string File;     // The data file, relative to the game folder: "data/0003.m".
  std::string Group;    // What the file is: "database", "map tree", "map 3 \"Cavern\"".
  std::string Place;    // Within it: "event 5 \"Gate\" (14, 12), page 2"; may be empty.
  int Line = 0;         // The event command's line, from 1; 0 when no command is meant.
  std::string Message;  // What is wrong.
};

struct TCheckReport {
  std::vector<TCheckFinding> Findings;
  int Count(TCheckFinding::TSeverity severity) const;
};

// Checks the game in `gameFolder` with the game folder and the runtime package folder
// already set for resource lookup (SetGameFolder, SetRuntimePackageFolder). Texts are
// read in the code page `encoding` (a name TCodePage takes).
//
// Errors: a data file that does not parse; a picture, music, sound or movie that a
// record or an event command names and the player would not find; a teleport, escape,
// teleport-list, start or vehicle position off the map tree, off its map, or on a cell
// that neither a character (nor, for the boat and the ship, the vessel) may stand on;
// an event page on the characters' layer without a graphic that closes the way to
// events the party must reach; a number in an event command that names a record (or a
// map event) the game lacks where the player would end the game on it.
// Warnings: events the party cannot reach (unless an invisible wall above explains it);
// events with a graphic that never step aside and close such a way; parallel pages
// whose own commands change the page before their list ends; message lines wider than
// the message window; lines composed from the vocabulary (damage, level-up, the inn's
// offer) and class titles wider than the window that draws them; choice branches no
// answer leads to; battle event pages that can never run; numbers of switches, variables
// and records the game lacks where the player goes on without them.
TCheckReport CheckGame(const std::string& gameFolder, const std::string& encoding);

// The report for people: findings grouped by file and place, then a count line.
void WriteCheckText(const TCheckReport& report, std::ostream& out);
// The same as one JSON object, for tools.
void WriteCheckJson(const TCheckReport& report, std::ostream& out);

// The data converter's verb: args[0] is "check", then GAME [--json] [--rtp DIR]
// [--encoding NAME]. Returns 0 when nothing is an error, 1 when something is (or the
// game cannot be checked), 2 on a bad command line.
int RunCheckVerb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
extern const char* const kCheckVerbUsage;
