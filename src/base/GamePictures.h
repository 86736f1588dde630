// Loading the pictures a game names, and what a missing or broken one does: most only
// warn and draw nothing, so that the game (and the player's unsaved progress) goes on.
#pragma once

#include <string>

class TOrlithSheet;

// A picture named by a record or an event: a face, a character sheet, a battle
// graphic, a picture command's file, a panorama, the title. Looked up (image kind) and
// loaded with its corner (originX, originY) on the sheet's corner; true. An empty name
// clears the sheet; true. A picture that cannot be found or read leaves the sheet
// cleared (it draws nothing), says so once per name on standard error, and gives false.
bool LoadGamePicture(TOrlithSheet& sheet, const std::string& name, int originX = 0,
                     int originY = 0);

// A picture without which nothing can be shown (the system graphic), by path: any
// failure raises EGameFileError naming the file.
void LoadRequiredPicture(TOrlithSheet& sheet, const std::string& path);
