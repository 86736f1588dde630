// Program start, settings and shutdown: the command line, the settings files, the
// per-game reset and the order in which everything is built and torn down.
#pragma once

#include <cstdint>

// The per-game reset: the first step of the frame loop, so also of every soft reset.
void ResetGame();
// Scene 2 with the troop of the command line; raises "Invalid Monsters Group" when the
// troop is not a whole number.
void SetUpBattleTest();

// Runs the player with the process's command line; returns the exit status
// (0 normal end, 1 an error ended the program, 2 a bad command line).
int RunTalmor(int argc, char** argv);
// The ticks the player running in this process has ended so far (0 before its first):
// for what watches a run from another thread, as the tests that play it in a window do.
uint64_t TicksEnded();
