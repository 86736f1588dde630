// Program start, settings and shutdown.
#pragma once

// Runs the player with the process's command line; returns the exit status
// (0 normal end, 1 an error ended the program, 2 a bad command line).
int RunTalmor(int argc, char** argv);
