// Every fixed error and notice text of the program, decided in one place.
#pragma once

#include <stdexcept>
#include <string>

#include "device/DeviceMessages.h"

namespace Msg {

// Lookups of records by ID or list position that find nothing.
inline constexpr const char* kInvalidEventPage = "Invalid Event Page";
inline constexpr const char* kInvalidTerrain = "Invalid Terrain";
inline constexpr const char* kInvalidItem = "Invalid Item";
inline constexpr const char* kInvalidMap = "Invalid Map";
// Also a battle test whose troop argument is not an integer.
inline constexpr const char* kInvalidMonstersGroup = "Invalid Monsters Group";
inline constexpr const char* kInvalidMonsterChara = "Invalid Monster Chara";
inline constexpr const char* kInvalidHero = "Invalid Hero";
inline constexpr const char* kInvalidSkill = "Invalid Skill";
inline constexpr const char* kInvalidCondition = "Invalid Condition";
inline constexpr const char* kInvalidSwitch = "Invalid Switch";
inline constexpr const char* kInvalidVariable = "Invalid Variable";
inline constexpr const char* kInvalidNameOfBattleAnimations = "Invalid Name Of Battle Animations";
inline constexpr const char* kInvalidAttributeName = "Invalid Attribute Name";
inline constexpr const char* kInvalidChipSetName = "Invalid ChipSet Name";
inline constexpr const char* kInvalidCommonEvent = "Invalid Common Event";
inline constexpr const char* kInvalidEventName = "Invalid Event Name";

// The interpreter refuses a call while more than 1000 calls are active.
inline constexpr const char* kEventsCallLimitExceeded = "Events Call Limit Exceeded";
// A new game when the map tree has no start position for the party.
inline constexpr const char* kCreateStartPartyPosition = "Create Start Party Position";

// Data files: a malformed or truncated stream, or a wrong header string.
inline constexpr const char* kStreamReadError = "Stream read error";

// Image readers and the picture loader (the device raises these).
inline constexpr const char* kInvalidPngImage = OrlithMsg::kInvalidPng;
inline constexpr const char* kUnsupportedPngImage = OrlithMsg::kUnsupportedPng;
inline constexpr const char* kZlibError = OrlithMsg::kZlibError;
inline constexpr const char* kInvalidXyzImage = OrlithMsg::kInvalidXyz;
inline constexpr const char* kImageFormatIllegal = OrlithMsg::kFormatIllegal;
inline constexpr const char* kBitmapEmpty = OrlithMsg::kBitmapEmpty;

// Display device and movies (raised by the device); %s is the symbolic name of the failing code.
inline constexpr const char* kDirectDrawError = OrlithMsg::kDirectDrawError;
inline constexpr const char* kUnableToUseDirectShow = OrlithMsg::kUnableToUseDirectShow;
inline constexpr const char* kDirectShowError = OrlithMsg::kDirectShowError;
inline constexpr const char* kOutOfMemory = OrlithMsg::kOutOfMemory;

// Start-up message boxes, shown before the main window exists under this caption.
inline constexpr const char* kStartupCaption = "Talmorkit";
inline constexpr const char* kRuntimePackageNotFound =
    "RunTime Package not found. Install Zupe.exe";
inline constexpr const char* kAudioLibraryNotFound = "Sonarix.dll not found";

// The player's own texts about save files, shown in the save screen's help window
// (the reason follows after ": ").
inline constexpr const char* kCannotWriteSave = "Cannot write the save file";
inline constexpr const char* kDamagedSave = "Damaged save file";
// On the title, when Continue is chosen though greyed and the save files there are all
// damaged.
inline constexpr const char* kEverySaveDamaged = "Every save file is damaged";
// On the save screen, the first time in a run that a game folder which cannot be
// written saves elsewhere; the folder follows.
inline constexpr const char* kSavesGoTo = "Saves go to ";

// A notice, not an error.
inline constexpr const char* kPressF4 = "Press F4 key to change to full screen.";

}  // namespace Msg

// A plain error of the program carrying one of the fixed texts above. The
// frame loop's caller shows its message and ends the program.
class ERuxError : public std::runtime_error {
public:
  explicit ERuxError(const char* message) : std::runtime_error(message) {}
  explicit ERuxError(const std::string& message) : std::runtime_error(message) {}
};
