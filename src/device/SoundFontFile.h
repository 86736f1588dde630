// The check both synthesizers make before a soundfont reaches their loaders.
#pragma once

#include <string>

// A RIFF "sfbk" (SoundFont 2 or 3) or "DLS " file; false for anything else, and for a
// file that is missing or cannot be read.
bool LooksLikeSoundFont(const std::string& path);
