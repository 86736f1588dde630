// Loading the pictures a game names; a missing or broken one is a warning.
#include "base/GamePictures.h"

#include <filesystem>

#include "base/GameFolders.h"
#include "base/Warnings.h"
#include "device/OrlithSheet.h"

// FindResourceFile resolves an unfound name to a path that does not exist, so a missing path means
// "not found" and an existing one means the file failed to load. Both warnings share one key, so
// each name is reported once.
bool LoadGamePicture(TOrlithSheet& sheet, const std::string& name, int originX, int originY) {
  const std::string path = FindResourceFile(name, TResourceKind::Image);
  try {
    sheet.LoadFromFile(path, originX, originY, true);
    return true;
  } catch (const std::exception& error) {
    sheet.Clear();
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
      WarnOnce("picture:" + name,
               "picture \"" + name +
                   "\" not found in the game's or the runtime package's data folder "
                   "(bmp, png or xyz): nothing is drawn");
    else WarnOnce("picture:" + name, ShownPath(path) + ": " + error.what() + ": nothing is drawn");
    return false;
  }
}

void LoadRequiredPicture(TOrlithSheet& sheet, const std::string& path) {
  // Any exception from loading comes out as an EGameFileError naming the path.
  ReadNamingFile(path, [&] { sheet.LoadFromFile(path, 0, 0, true); });
}
