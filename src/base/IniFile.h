// Reader of the settings files: "key=value" lines grouped under "[section]" headers.
#pragma once

#include <map>
#include <string>
#include <string_view>

// Text in UTF-16, which the settings files may not be (their keys are single bytes): a
// byte-order mark, or a zero byte beside at least every second character, all on one
// side of the pairs. A file with a few stray zero bytes is no UTF-16.
bool LooksLikeUtf16(std::string_view text);

// Section and key names compare case-insensitively, as the settings files of the
// construction kit were written on a case-insensitive system. A missing file reads as
// an empty one: every lookup then gives its default. A UTF-8 byte-order mark is skipped;
// a file that exists but cannot be read (not a regular file, too large, UTF-16, a file
// of the game folder that leads outside it) reads as empty too, with a warning that
// names it.
class TIniFile {
public:
  explicit TIniFile(const std::string& path);

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // A value that is not a whole number gives the default; any non-zero number is true.
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
  // The value of key in whichever section holds it first (or before any section).
  std::string FindAnywhere(const std::string& key, const std::string& defaultValue) const;

private:
  std::map<std::string, std::map<std::string, std::string>> m_sections;  // Lower-case names.
  std::map<std::string, std::string> m_firstByKey;
};
