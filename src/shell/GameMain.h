// Program start, settings and shutdown: the command line, the settings files, the
// per-game reset and the order in which everything is built and torn down.
#pragma once

#include <string>

class TOrlithAudio;
class TOrlithDraw;
class TMultiInput;
class TRuxMapTree;
class TRuxMap;

// Program-wide flags, set once at start from the command line.
extern bool IsBattleTest;
extern bool IsTestPlay;
// Cleared by the title scene once it has shown the logos.
extern bool ShowLogos;
extern bool ShowTitle;
// Word 4 of the command line (or --battle-test): the troop of a battle test.
extern std::string BattleTestTroop;

// The display device, the input reader and the audio module, set while the program
// runs.
extern TOrlithDraw* OrlithDraw;
extern TMultiInput* MultiInput;
extern TOrlithAudio* OrlithAudio;
// The map tree, loaded at start, and the one map object that holds the current map.
extern TRuxMapTree* MapTree;
extern TRuxMap* MapData;

// The per-game reset: the first step of the frame loop, so also of every soft reset.
void ResetGame();
// Scene 2 with the troop of the command line; raises "Invalid Monsters Group" when the
// troop is not a whole number.
void SetUpBattleTest();

// Runs the player with the process's command line; returns the exit status
// (0 normal end, 1 an error ended the program, 2 a bad command line).
int RunTalmor(int argc, char** argv);
