// The game chooser: started with no game, the player lists the games it can find and
// lets the person pick one, in a window drawn with the program's own font.
#pragma once

#include <string>
#include <vector>

class TOrlithHost;

// Folders that hold a game (data/$$$.b), among each of `places` and its sub-folders, in
// the order of the places and by name within each; every folder once.
std::vector<std::string> FindGames(const std::vector<std::string>& places);

// Shows the games (folder paths) and returns the one chosen (arrow keys or the gamepad's
// stick, then Enter, Space, Z or the gamepad's A), or an empty string when the person
// closed the window or pressed Escape. The host is used for this alone.
std::string ChooseGame(TOrlithHost& host, const std::vector<std::string>& games);
