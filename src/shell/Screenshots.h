// The screenshot key: the game screen written as PNG into the user's pictures folder.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// $XDG_PICTURES_DIR/Talmor/ (the environment, else the user's user-dirs.dirs), else
// ~/Pictures/Talmor/; with a trailing slash, empty when there is no HOME to find it in.
std::string ScreenshotFolder();

// Writes the 320 x 240 RGB565 screen into `folder` at 1x and, when scale is above 1, at
// that scale too, named by the game and the local time ("GAME-20260131-154502.png" and
// "GAME-20260131-154502-2x.png"; "-2", "-3"... when a name is taken). Creates the folder.
// Says on standard error where the pictures went, or why they could not be written;
// returns the files written.
std::vector<std::string> SaveScreenshots(const std::vector<uint16_t>& pixels, int scale,
                                         const std::string& game, const std::string& folder,
                                         std::time_t when);
// The same into ScreenshotFolder() at the present time.
std::vector<std::string> SaveScreenshots(const std::vector<uint16_t>& pixels, int scale,
                                         const std::string& game);
