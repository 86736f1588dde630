// The game chooser: started with no game, the player lists the games it can find and
// lets the person pick one, in a window drawn with the program's own font.
#pragma once

#include <string>
#include <vector>

class TOrlithHost;

// Folders that hold a game (data/$$$.b), among each of `places` and its sub-folders, in
// the order of the places and by name within each; every folder once.
std::vector<std::string> FindGames(const std::vector<std::string>& places);

// A game as the chooser offers it: its folder, and the title people know it by (UTF-8).
struct TChooserGame {
  std::string Folder;
  std::string Title;
};

// The title of the game in a folder: "GameTitle" under [TALMOR] in its talmor.ini, read
// through the game's code page as the window's title is (the one named by `encoding`,
// the --encoding option, else by the game); else, or when that code page is unknown, the
// folder's own name.
std::string GameTitle(const std::string& folder, const std::string& encoding);

// Shows the games by title, with the chosen one's folder below, and returns the folder of
// the one chosen (arrow keys or the gamepad's stick, then Enter, Space, Z or the gamepad's
// A), or an empty string when the person closed the window or pressed Escape. The host is
// used for this alone.
std::string ChooseGame(TOrlithHost& host, const std::vector<TChooserGame>& games);
