// Where the game, the runtime package and the save files live, and resource file lookup.
#pragma once

#include <string>

// The game folder takes the place of the program's folder: its sub-folder "data" holds
// the data files and assets. Ends with a slash; set once at start.
extern std::string ExeFolder;
// Last component of ExeFolder; names the save folder of a read-only game.
extern std::string GameFolderName;
// The game folder cannot be written: saves go to the user's folder instead.
extern bool ExeReadOnly;

enum class TResourceKind { Image, Music, Sound, Movie };

// Sets ExeFolder (made absolute, with a trailing slash), GameFolderName and ExeReadOnly.
void SetGameFolder(const std::string& folder);
// The runtime package folder, from the first source that names one: the --rtp option,
// the environment variable TALMOR_RTP, then RuntimePackagePath in the user's
// ~/.config/talmor/settings.ini. Empty when none does.
void SetRuntimePackageFolder(const std::string& folder);
std::string ReadRuntimePackageSetting(const std::string& optionValue);

// A bare asset name (no folder, no extension) to a file path: the game's "data" folder
// first, then the runtime package's, each kind's extensions in order. Names match
// whatever the case of the files. A name that could reach outside the data folders (a
// path separator or "..") resolves to the empty string, as an empty name does. A name
// found nowhere resolves to a path in the game's data folder that does not exist, so
// that opening it fails; it never names a file relative to the working directory.
std::string FindResourceFile(const std::string& name, TResourceKind kind);

// With a trailing slash, or empty.
std::string RuntimePackageFolder();
std::string TempFolder();
// The user's folder for the saves of read-only games (~/.local/share/talmor/).
std::string DocumentsFolder();
// Created (with its parents) when missing. Ends with a slash.
std::string SaveFolder();
bool IsRiffFile(const std::string& path);
std::string WithTrailingSlash(const std::string& folder);
