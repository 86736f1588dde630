// The check both synthesizers make before a soundfont reaches their loaders.
#include "device/SoundFontFile.h"

#include <cstring>
#include <fstream>

bool LooksLikeSoundFont(const std::string& path) {
  char header[12] = {};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(header, sizeof header)) return false;
  return std::memcmp(header, "RIFF", 4) == 0 &&
         (std::memcmp(header + 8, "sfbk", 4) == 0 || std::memcmp(header + 8, "DLS ", 4) == 0);
}
