// The player's own settings and their file.
#include "base/PlayerSettings.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/IniFile.h"
#include "base/Warnings.h"
#include "device/OrlithFileRead.h"
#include "device/OrlithHost.h"

namespace {

namespace fs = std::filesystem;

// The section every read and write here uses; WritePlayerSettings finds it again by comparing
// section names case-insensitively with "player".
constexpr const char* kSection = "Player";

// Indexed by TAction. These spellings form the "Key.<name>" entries, so a renamed one no longer
// matches its entry in existing files, and that action keeps its default.
const char* const kActionNames[TPlayerSettings::kActionCount] = {
    "Down",   "Left",  "Right", "Up",          "Decision",
    "Cancel", "Shift", "Ctrl",  "FastForward", "Screenshot"};

// Indexed by PadButton bit number; writing uses these names as they are, and reading compares them
// case-insensitively.
const char* const kPadNames[PadButton::kCount] = {"A", "B", "X", "Y", "LB", "RB", "Back", "Start"};

// Names a key that is neither a letter, a digit nor F1..F12; KeyName scans the table from the top,
// so the first entry for a code gives its name.
struct TNamedKey {
  const char* Name;
  int Key;
};
// Any code that is not a letter, a digit, F1..F12 or listed here has no name, so a binding to it
// is written as an empty piece, which SplitList drops on the next read.
const TNamedKey kNamedKeys[] = {
    {"Space", VirtualKey::Space},   {"Enter", VirtualKey::Enter},
    {"Escape", VirtualKey::Escape}, {"Tab", VirtualKey::Tab},
    {"Shift", VirtualKey::Shift},   {"Ctrl", VirtualKey::Control},
    {"Up", VirtualKey::Up},         {"Down", VirtualKey::Down},
    {"Left", VirtualKey::Left},     {"Right", VirtualKey::Right},
    {"Insert", VirtualKey::Insert}, {"PrintScreen", VirtualKey::PrintScreen},
    {"Num0", VirtualKey::Numpad0},  {"Num2", VirtualKey::Numpad2},
    {"Num4", VirtualKey::Numpad4},  {"Num6", VirtualKey::Numpad6},
    {"Num8", VirtualKey::Numpad8},
};

// Lowers byte by byte; the unsigned cast keeps tolower defined for bytes above 127.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Splits at commas and trims spaces and tabs around each piece, dropping blank pieces: " J, ,K "
// gives {"J", "K"}.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, ',')) {
    const size_t first = part.find_first_not_of(" \t");
    const size_t last = part.find_last_not_of(" \t");
    if (first != std::string::npos) parts.push_back(part.substr(first, last - first + 1));
  }
  return parts;
}

// Reads a whole decimal number. A missing or empty entry keeps value, and digits beyond int give
// the nearer bound. Trailing text or a non-number warns and keeps value, and anything else is
// clamped: "250" with 0..100 gives 100, "12px" warns and keeps value.
int ReadNumber(const TIniFile& file, const std::string& path, const char* key, int value, int low,
               int high) {
  const std::string text = file.ReadString(kSection, key, "");
  if (text.empty()) return value;
  int number = 0;
  // from_chars takes no leading '+' or blanks, so "+5" and " 5" count as not a number.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
  // Too large either way: as far as the range goes.
  if (result.ec == std::errc::result_out_of_range && result.ptr == text.data() + text.size())
    return text[0] == '-' ? low : high;
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    Warn(path + ": " + key + "=" + text + " is not a number: " + std::to_string(value) +
         " is used");
    return value;
  }
  return std::clamp(number, low, high);
}

}  // namespace

// Rows shorter than kKeysPerAction are padded with zeros, which mean no key; Cancel fills all
// eight slots.
TPlayerSettings::TPlayerSettings() {
  // Qualified: inside this class, Down, Left, Right, Up and Shift name actions.
  namespace Vk = VirtualKey;
  const std::array<std::array<int, kKeysPerAction>, kActionCount> keys = {{
      {Vk::Down, Vk::Numpad2, 'J'},
      {Vk::Left, Vk::Numpad4, 'H'},
      {Vk::Right, Vk::Numpad6, 'L'},
      {Vk::Up, Vk::Numpad8, 'K'},
      {Vk::Space, Vk::Enter, 'Z'},
      {Vk::Escape, Vk::Numpad0, Vk::Insert, 'X', 'C', 'V', 'B', 'N'},
      {Vk::Shift},
      {Vk::Control},
      {Vk::Tab},
      {Vk::F11, Vk::PrintScreen},
  }};
  Keys = keys;
  // Bit n is PadButton n, so Decision answers to A or X.
  PadDecision = 1u << PadButton::A | 1u << PadButton::X;
  PadCancel = 1u << PadButton::B;
  PadFastForward = 1u << PadButton::RightShoulder;
}

const char* ActionName(int action) {
  return action >= 0 && action < TPlayerSettings::kActionCount ? kActionNames[action] : "";
}

// Codes in the ranges of the characters 'A'..'Z' and '0'..'9' are named by that one character.
std::string KeyName(int virtualKey) {
  if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
    return std::string(1, char(virtualKey));
  if (virtualKey >= VirtualKey::F1 && virtualKey <= VirtualKey::F12) {
    // Appended rather than "F" + ...: GCC 12 warns of a restrict overlap that cannot
    // happen (its bug 105651) when a literal is put before a string in optimised builds.
    std::string name(1, 'F');
    // F1 gives "F1", F12 gives "F12".
    return name.append(std::to_string(virtualKey - VirtualKey::F1 + 1));
  }
  for (const TNamedKey& named : kNamedKeys)
    if (named.Key == virtualKey) return named.Name;
  return {};
}

// Inverts KeyName by trying every code from 1 below kCount, case-insensitively, so "space" and
// "SPACE" both find Space. Code 0 is never tried, which keeps 0 free to mean no key.
int KeyFromName(const std::string& name) {
  for (int key = 1; key < VirtualKey::kCount; ++key) {
    const std::string known = KeyName(key);
    if (!known.empty() && Lower(known) == Lower(name)) return key;
  }
  return 0;
}

std::string PadButtonName(int button) {
  return button >= 0 && button < PadButton::kCount ? kPadNames[button] : "";
}

// Starts from the defaults, so whatever the file lacks keeps its default value.
TPlayerSettings ReadPlayerSettings(const std::string& path) {
  TPlayerSettings settings;
  const TIniFile file(path);
  settings.WindowScale =
      ReadNumber(file, path, "WindowScale", settings.WindowScale, 1, TPlayerSettings::kMaxScale);
  // FullScreen stays unset unless the entry is there and not empty, leaving the choice to the
  // command line.
  if (file.ReadString(kSection, "FullScreen", "") != "")
    settings.FullScreen = file.ReadBool(kSection, "FullScreen", false);
  // Compared lower-cased; anything other than smooth or sharp warns and leaves Smooth false.
  const std::string filter = Lower(file.ReadString(kSection, "Filter", "sharp"));
  settings.Smooth = filter == "smooth";
  if (filter != "smooth" && filter != "sharp")
    Warn(path + ": Filter=" + filter + " means nothing (sharp or smooth): sharp is used");
  settings.MusicVolume = ReadNumber(file, path, "MusicVolume", settings.MusicVolume, 0, 100);
  settings.SoundVolume = ReadNumber(file, path, "SoundVolume", settings.SoundVolume, 0, 100);
  settings.FastForwardSpeed = ReadNumber(file, path, "FastForwardSpeed", settings.FastForwardSpeed,
                                         TPlayerSettings::kMinSpeed, TPlayerSettings::kMaxSpeed);
  for (int action = 0; action < TPlayerSettings::kActionCount; ++action) {
    const std::string key = std::string("Key.") + ActionName(action);
    // The default is returned only when the entry is missing, so matching it means "not in the
    // file".
    const std::string text = file.ReadString(kSection, key, "\x01");
    if (text == "\x01") continue;  // Not in the file: the default stays.
    auto& keys = settings.Keys[action];
    // An entry that is there replaces the whole default list, and an empty one leaves the action
    // with no key.
    keys.fill(0);
    size_t slot = 0;
    for (const std::string& name : SplitList(text)) {
      const int code = KeyFromName(name);
      if (code == 0) Warn(path + ": " + key + ": no key is called \"" + name + "\": left out");
      else if (slot < keys.size() && std::find(keys.begin(), keys.end(), code) == keys.end())
        keys[slot++] = code;
    }
  }
  // The pointers and their entry names are listed in the same order, so index i pairs them.
  uint32_t* const pads[] = {&settings.PadDecision, &settings.PadCancel, &settings.PadFastForward};
  const char* const padKeys[] = {"Pad.Decision", "Pad.Cancel", "Pad.FastForward"};
  for (int i = 0; i < 3; ++i) {
    const std::string text = file.ReadString(kSection, padKeys[i], "\x01");
    if (text == "\x01") continue;
    *pads[i] = 0;
    for (const std::string& name : SplitList(text)) {
      int button = 0;
      while (button < PadButton::kCount && Lower(kPadNames[button]) != Lower(name)) ++button;
      if (button == PadButton::kCount)
        Warn(path + ": " + padKeys[i] + ": no gamepad button is called \"" + name + "\": left out");
      else *pads[i] |= 1u << button;
    }
  }
  return settings;
}

std::string WritePlayerSettings(const std::string& path, const TPlayerSettings& settings) {
  // Every line outside the [Player] section stays; a file that is there but cannot be read
  // as settings is left alone rather than replaced by our section alone.
  std::vector<std::string> kept;
  std::error_code error;
  // The link itself is checked, so a symbolic link still goes through the read below instead of
  // being taken for no file.
  if (fs::exists(fs::symlink_status(path, error))) {
    std::string whole, reason;
    try {
      // Any read failure becomes the reason, and the file is then left untouched.
      const std::vector<uint8_t> bytes = ReadRegularFile(path, OrlithFileCap::kSettingsFile);
      whole.assign(bytes.begin(), bytes.end());
    } catch (const EOrlithFileError& failure) {
      reason = failure.what();
    }
    // A two-byte encoding, which our lines would break.
    if (reason.empty() && LooksLikeUtf16(whole)) reason = "UTF-16 text";
    if (!reason.empty())
      return path + ": cannot write the settings file: the file there cannot be read (" + reason +
             ") and is left as it is";
    std::istringstream lines(whole);
    std::string line;
    bool inPlayer = false;
    // A line whose first non-blank is '[' starts a section; lines inside [Player], header
    // included, are dropped, and all others are kept with their own line endings.
    while (std::getline(lines, line)) {
      std::string bare = line;
      // The '\r' is stripped only for the section test; kept lines still carry it.
      if (!bare.empty() && bare.back() == '\r') bare.pop_back();
      const size_t first = bare.find_first_not_of(" \t");
      if (first != std::string::npos && bare[first] == '[') {
        const size_t close = bare.find(']', first);
        // A '[' with no ']' counts as some other section, so the lines under it are kept.
        inPlayer = close != std::string::npos &&
                   Lower(bare.substr(first + 1, close - first - 1)) == "player";
      }
      if (!inPlayer) kept.push_back(line);
    }
  }
  // Trailing blank lines are trimmed so that repeated writes don't pile up blank lines before
  // [Player].
  while (!kept.empty() && kept.back().find_first_not_of(" \t\r") == std::string::npos)
    kept.pop_back();
  std::ostringstream text;
  for (const std::string& line : kept) text << line << '\n';
  if (!kept.empty()) text << '\n';
  text << "[Player]\n";
  text << "WindowScale=" << settings.WindowScale << '\n';
  // Written only when set, so an unset value reads back as unset.
  if (settings.FullScreen) text << "FullScreen=" << (*settings.FullScreen ? 1 : 0) << '\n';
  text << "Filter=" << (settings.Smooth ? "smooth" : "sharp") << '\n';
  text << "MusicVolume=" << settings.MusicVolume << '\n';
  text << "SoundVolume=" << settings.SoundVolume << '\n';
  text << "FastForwardSpeed=" << settings.FastForwardSpeed << '\n';
  for (int action = 0; action < TPlayerSettings::kActionCount; ++action) {
    text << "Key." << ActionName(action) << '=';
    bool first = true;
    // Empty slots are skipped, and the others keep their slot order.
    for (int key : settings.Keys[action])
      if (key != 0) {
        text << (first ? "" : ",") << KeyName(key);
        first = false;
      }
    text << '\n';
  }
  const uint32_t pads[] = {settings.PadDecision, settings.PadCancel, settings.PadFastForward};
  const char* const padKeys[] = {"Pad.Decision", "Pad.Cancel", "Pad.FastForward"};
  for (int i = 0; i < 3; ++i) {
    text << padKeys[i] << '=';
    bool first = true;
    for (int button = 0; button < PadButton::kCount; ++button)
      if (pads[i] & (1u << button)) {
        text << (first ? "" : ",") << kPadNames[button];
        first = false;
      }
    text << '\n';
  }
  // The error is ignored here; a missing folder shows up when the temporary file is opened.
  fs::create_directories(fs::path(path).parent_path(), error);
  // The new text goes to a side file that is renamed over path, so a write that fails partway
  // leaves the old file whole.
  const std::string temporary = path + ".new";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    const std::string bytes = text.str();
    file.write(bytes.data(), std::streamsize(bytes.size()));
    file.flush();
    // Failure to open, write or flush all show here, and the partial side file is removed.
    if (!file) {
      const std::string reason = std::strerror(errno);
      fs::remove(temporary, error);
      return path + ": cannot write the settings file: " + reason;
    }
  }
  fs::rename(temporary, path, error);
  if (error) {
    fs::remove(temporary, error);
    return path + ": cannot write the settings file: " + error.message();
  }
  // An empty string means the settings were written.
  return {};
}
