// Where the game, the runtime package and the save files live, and resource file lookup.
#include "base/GameFolders.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "base/IniFile.h"
#include "base/Warnings.h"
#include "device/OrlithFileRead.h"

std::string ExeFolder;
std::string GameFolderName;
bool ExeReadOnly = false;

namespace {

namespace fs = std::filesystem;

std::string runtimePackageFolder;

std::vector<const char*> Extensions(TResourceKind kind) {
  switch (kind) {
  case TResourceKind::Image: return {"bmp", "png", "xyz"};
  // Compressed sound comes after the kit's own extensions, so that a game that
  // has a "wav" and an "ogg" of one name plays what it always played.
  case TResourceKind::Music: return {"mid", "wav", "ogg", "opus", "flac", "mp3"};
  case TResourceKind::Sound: return {"wav", "ogg", "opus", "flac", "mp3"};
  case TResourceKind::Movie: return {"avi", "mpg"};
  }
  return {};
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto fold = [](char c) {
             return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
           };
           return fold(x) == fold(y);
         });
}

bool IsRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The file of the folder whose name equals fileName but for case. The exact spelling
// wins; among several spellings the smallest name, so that lookups do not depend on
// the order of the directory.
std::string FindInFolder(const std::string& folder, const std::string& fileName) {
  const fs::path exact = fs::path(folder) / fileName;
  if (IsRegularFile(exact)) return exact.string();
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return {};
  std::string best;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!SameIgnoringCase(name, fileName) || !IsRegularFile(entry.path())) continue;
    if (best.empty() || name < fs::path(best).filename().string()) best = entry.path().string();
  }
  return best;
}

// The real path of `path` lies inside the real path of `folder`.
bool StaysInside(const fs::path& path, const std::string& folder) {
  std::error_code error;
  const fs::path real = fs::canonical(path, error);
  if (error) return false;
  const fs::path root = fs::canonical(folder, error);
  if (error) return false;
  return std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first == root.end();
}

// A found file is used only when it does not lead out of the folder it was found in: a
// game folder must not make the player read (and show, or play) any other file.
bool Admissible(const std::string& found, const std::string& base) {
  if (StaysInside(found, base)) return true;
  WarnOnce("outside:" + found, ShownPath(found) + " leads outside the " +
                                   (base == ExeFolder ? "game folder" : "runtime package folder") +
                                   ": not used");
  return false;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? home : "";
}

}  // namespace

std::string WithTrailingSlash(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + "/";
}

void SetGameFolder(const std::string& folder) {
  std::error_code error;
  fs::path absolute = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), error);
  if (error) absolute = folder;
  absolute = absolute.lexically_normal();
  std::string text = absolute.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  ExeFolder = WithTrailingSlash(text);
  GameFolderName = fs::path(text).filename().string();
  ExeReadOnly = ::access(text.c_str(), W_OK) != 0;
}

void SetRuntimePackageFolder(const std::string& folder) {
  runtimePackageFolder = WithTrailingSlash(folder);
}

std::string UserSettingsPath() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    return std::string(xdg) + "/talmor/settings.ini";
  if (!HomeFolder().empty()) return HomeFolder() + "/.config/talmor/settings.ini";
  return {};
}

std::string ReadRuntimePackageSetting(const std::string& optionValue) {
  if (!optionValue.empty()) return optionValue;
  if (const char* fromEnvironment = std::getenv("TALMOR_RTP"); fromEnvironment && *fromEnvironment)
    return fromEnvironment;
  const std::string settings = UserSettingsPath();
  if (settings.empty()) return {};
  return TIniFile(settings).FindAnywhere("RuntimePackagePath", "");
}

std::string RuntimePackageFolder() { return runtimePackageFolder; }

bool IsPlainResourceName(const std::string& name) {
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

std::string ResourceKindWord(TResourceKind kind) {
  switch (kind) {
  case TResourceKind::Image: return "picture";
  case TResourceKind::Music: return "music";
  case TResourceKind::Sound: return "sound";
  case TResourceKind::Movie: return "movie";
  }
  return "file";
}

std::string RefusedNameMessage(const std::string& name, TResourceKind kind) {
  return ResourceKindWord(kind) + " \"" + name +
         "\" is refused: a name may not hold \"/\", \"\\\", \"..\" or a zero byte";
}

std::string FindResourceFile(const std::string& name, TResourceKind kind) {
  if (name.empty()) return {};
  if (!IsPlainResourceName(name)) {
    // Said once per name: a refused picture is asked for at every frame that draws it.
    WarnOnce("refused " + ResourceKindWord(kind) + ":" + name, RefusedNameMessage(name, kind));
    return {};
  }
  // Without a game folder there is nowhere to look (and no folder to fail in).
  if (ExeFolder.empty()) return {};
  const std::vector<const char*> extensions = Extensions(kind);
  for (const std::string& base : {ExeFolder, runtimePackageFolder}) {
    // Without a package folder there is no second place to look: a relative
    // candidate would be a file of whatever the working directory is.
    if (base.empty()) continue;
    for (const char* extension : extensions) {
      const std::string found = FindInFolder(base + "data", name + "." + extension);
      if (!found.empty() && Admissible(found, base)) return found;
    }
  }
  // Opening this fails with "file not found", unless a file without extension was put
  // there: it must stay inside the game folder too.
  const std::string fallback = ExeFolder + "data/" + name;
  std::error_code error;
  if (fs::exists(fs::symlink_status(fallback, error)) && !Admissible(fallback, ExeFolder))
    return {};
  return fallback;
}

std::vector<uint8_t> ReadGameFolderFile(const std::string& path, const std::string& gameFolder,
                                        uint64_t cap) {
  // A file that is not there, or a link that leads nowhere, is left for the reader to
  // report as it reports any missing file.
  std::error_code error;
  if (fs::exists(path, error) && !StaysInside(path, gameFolder))
    throw EOrlithFileError("leads outside the game folder");
  return ReadRegularFile(path, cap);
}

std::string ShownPath(const std::string& path) {
  if (!ExeFolder.empty() && path.size() > ExeFolder.size() &&
      path.compare(0, ExeFolder.size(), ExeFolder) == 0)
    return path.substr(ExeFolder.size());
  return path;
}

std::string TempFolder() {
  std::error_code error;
  const fs::path folder = fs::temp_directory_path(error);
  return WithTrailingSlash(error ? std::string("/tmp") : folder.string());
}

std::string DocumentsFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return WithTrailingSlash(std::string(xdg) + "/talmor");
  if (!HomeFolder().empty()) return HomeFolder() + "/.local/share/talmor/";
  return TempFolder();
}

std::string SaveFolder() {
  const std::string folder = ExeReadOnly ? DocumentsFolder() + GameFolderName + "/" : ExeFolder;
  std::error_code error;
  fs::create_directories(folder, error);
  return folder;
}

bool IsRiffFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::array<char, 4> head{};
  return file.read(head.data(), head.size()) && std::string(head.data(), 4) == "RIFF";
}

bool IsSampledMusicFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::array<char, 12> head{};
  if (!file.read(head.data(), 4)) return false;
  if (std::string(head.data(), 4) == "MThd") return false;
  const bool riff = std::string(head.data(), 4) == "RIFF";
  return !(riff && file.read(head.data() + 4, 8) && std::string(head.data() + 8, 4) == "RMID");
}
