// Reader of the settings files: "key=value" lines grouped under "[section]" headers.
#include "base/IniFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <sstream>

#include "base/GameFolders.h"
#include "base/Warnings.h"
#include "device/OrlithFileRead.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// The file's text, without a UTF-8 byte-order mark; empty, with a warning naming the
// file, when it exists but cannot be read as settings.
std::string SettingsText(const std::string& path) {
  std::error_code missing;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, missing))) return {};
  // Said once for the file as it is: the user's settings file is read for the runtime
  // package and for the player's own settings, and a file mended (or broken anew) while
  // the program runs is a new one.
  const auto unreadable = [&](const std::string& reason) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    const uintmax_t size = std::filesystem::file_size(path, error);
    WarnOnce("settings file " + path + " " + std::to_string(error ? 0 : size) + " " +
                 std::to_string(static_cast<long long>(time.time_since_epoch().count())) + " " +
                 reason,
             ShownPath(path) + ": cannot read the settings file (" + reason +
                 "): its settings are not used");
    return std::string();
  };
  std::vector<uint8_t> bytes;
  try {
    // The game's own settings files are game files: a link out of the game folder is
    // refused as a data file is.
    bytes = ShownPath(path) != path
                ? ReadGameFolderFile(path, ExeFolder, OrlithFileCap::kSettingsFile)
                : ReadRegularFile(path, OrlithFileCap::kSettingsFile);
  } catch (const EOrlithFileError& error) {
    return unreadable(error.what());
  }
  std::string text(bytes.begin(), bytes.end());
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) return text.substr(3);
  if (LooksLikeUtf16(text))
    return unreadable("UTF-16 text; save it as UTF-8 or in the game's code page");
  return text;
}

}  // namespace

bool LooksLikeUtf16(std::string_view text) {
  if (text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0) return true;
  // Without a mark: settings are mostly ASCII, which UTF-16 writes as a zero byte beside
  // each character, all on the same side of the pair. Stray zero bytes (a damaged or
  // binary file) fall on both sides and are far fewer.
  size_t zeros[2] = {0, 0};
  const size_t pairs = text.size() / 2;
  for (size_t i = 0; i < 2 * pairs; ++i)
    if (text[i] == '\0') ++zeros[i % 2];
  const size_t more = std::max(zeros[0], zeros[1]), fewer = std::min(zeros[0], zeros[1]);
  return pairs > 0 && 2 * more >= pairs && 8 * fewer <= more;
}

TIniFile::TIniFile(const std::string& path) {
  std::istringstream file(SettingsText(path));
  std::string line;
  std::string section;
  while (std::getline(file, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      section =
          Lower(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = Lower(Trim(line.substr(0, equals)));
    const std::string value = Trim(line.substr(equals + 1));
    // The first occurrence of a key wins, as with the system's profile reader.
    m_sections[section].emplace(key, value);
    m_firstByKey.emplace(key, value);
  }
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  const auto found = m_sections.find(Lower(section));
  if (found == m_sections.end()) return defaultValue;
  const auto value = found->second.find(Lower(key));
  return value == found->second.end() ? defaultValue : value->second;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key,
                        bool defaultValue) const {
  const std::string text = ReadString(section, key, "");
  long value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (text.empty() || result.ec != std::errc() || result.ptr != end) return defaultValue;
  return value != 0;
}

std::string TIniFile::FindAnywhere(const std::string& key, const std::string& defaultValue) const {
  const auto value = m_firstByKey.find(Lower(key));
  return value == m_firstByKey.end() ? defaultValue : value->second;
}
