// The player's own settings, apart from any game's: window, scaling, sound levels, keys
// and gamepad buttons, fast-forward. They live in the [Player] section of the user's
// settings file (~/.config/talmor/settings.ini), which the settings screen writes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/OrlithHost.h"

struct TPlayerSettings {
  // What a key can be bound to: the game's buttons, then the player's own keys.
  enum TAction {
    Down,
    Left,
    Right,
    Up,
    Decision,
    Cancel,
    Shift,
    Ctrl,
    FastForward,
    Screenshot,
    kActionCount
  };
  static constexpr int kKeysPerAction = 8;
  static constexpr int kMinSpeed = 2, kMaxSpeed = 8, kMaxScale = 16;

  int WindowScale = 2;  // The window's factor when zoomed.
  // Unset: as the command line's words say (full screen unless "Window").
  std::optional<bool> FullScreen;
  bool Smooth = false;
  int MusicVolume = 100;
  int SoundVolume = 100;
  int FastForwardSpeed = 3;
  // Key codes per action, 0 = none.
  std::array<std::array<int, kKeysPerAction>, kActionCount> Keys{};
  // Gamepad buttons (bit n: PadButton n) for decision, cancel and fast-forward.
  uint32_t PadDecision = 0, PadCancel = 0, PadFastForward = 0;

  TPlayerSettings();  // The defaults.
  bool operator==(const TPlayerSettings&) const = default;
};

// The action's name as the settings file and screen write it ("Decision", "FastForward").
const char* ActionName(int action);
// Key and gamepad button names ("Space", "F11", "J"; "A", "RB"); empty for a code without one.
std::string KeyName(int virtualKey);
int KeyFromName(const std::string& name);  // 0 when the name means no key.
std::string PadButtonName(int button);

// The settings in the file; a missing file, section or key leaves the default, and a
// value out of range is brought into it. Values that mean nothing are named in warnings.
TPlayerSettings ReadPlayerSettings(const std::string& path);
// Writes the [Player] section, keeping every other line of the file as it was (the
// runtime package path among them), through a new file renamed over the old one. Creates
// the folder. Returns an empty string, or why the file could not be written.
std::string WritePlayerSettings(const std::string& path, const TPlayerSettings& settings);
