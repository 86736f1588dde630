// Program-wide flags, set once at start from the command line by the shell and read
// by the scenes.
#pragma once

#include <string>

extern bool IsBattleTest;
extern bool IsTestPlay;
// Whether the title shows the logos first (the shell hands it to the title scene).
extern bool ShowLogos;
extern bool ShowTitle;
// Word 4 of the command line (or --battle-test): the troop of a battle test.
extern std::string BattleTestTroop;
