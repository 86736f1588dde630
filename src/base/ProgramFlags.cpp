// The program-wide flags; the shell sets them from the command line.
#include "base/ProgramFlags.h"

bool IsBattleTest = false;
bool IsTestPlay = false;
bool ShowLogos = true;
bool ShowTitle = true;
std::string BattleTestTroop;
