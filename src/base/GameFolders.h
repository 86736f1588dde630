// Where the game, the runtime package and the save files live, and resource file lookup.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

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
// The user's settings file that may name the runtime package; empty when neither
// XDG_CONFIG_HOME nor HOME says where it would be.
std::string UserSettingsPath();

// A name a game gives an asset is a plain file name: one that holds a path separator
// ("/" or "\", so also a leading "/"), ".." or a zero byte could reach outside the data
// folders, and is refused.
bool IsPlainResourceName(const std::string& name);
// "picture", "music", "sound" or "movie", as messages name the kinds.
std::string ResourceKindWord(TResourceKind kind);
// Why such a name is refused, naming it: 'picture "../System" is refused: ...'.
std::string RefusedNameMessage(const std::string& name, TResourceKind kind);

// A bare asset name (no folder, no extension) to a file path: the game's "data" folder
// first, then the runtime package's, each kind's extensions in order. Names match
// whatever the case of the files. A name that is not plain (above) resolves to the
// empty string, as an empty name does, and is named once in a warning. A file
// whose real path (symbolic links followed) lies outside the game folder or the runtime
// package folder it was found in is not used, with a warning. A name found nowhere
// resolves to a path in the game's data folder that does not exist, so that opening it
// fails; it never names a file relative to the working directory.
std::string FindResourceFile(const std::string& name, TResourceKind kind);

// With a trailing slash, or empty.
std::string RuntimePackageFolder();
std::string TempFolder();
// The user's folder for the saves of read-only games (~/.local/share/talmor/).
std::string DocumentsFolder();
// Created (with its parents) when missing. Ends with a slash.
std::string SaveFolder();
bool IsRiffFile(const std::string& path);
// Music that plays through the wave output (WAVE, Ogg, FLAC, MP3...): a readable
// file that is not MIDI (neither "MThd" nor RIFF "RMID").
bool IsSampledMusicFile(const std::string& path);
std::string WithTrailingSlash(const std::string& folder);

// A file of the game folder read whole, such as a data file or a settings file: one
// whose real path (symbolic links followed) lies outside `gameFolder` is refused, as a
// picture is, with EOrlithFileError "leads outside the game folder"; otherwise as
// ReadRegularFile reads it (only regular files, up to `cap` bytes).
std::vector<uint8_t> ReadGameFolderFile(const std::string& path, const std::string& gameFolder,
                                        uint64_t cap);

// A file as the player names it in messages: relative to the game folder when it lies
// there ("data/0001.m"), else the path as it is.
std::string ShownPath(const std::string& path);

// A file that could not be read or decoded: "data/0001.m: Stream read error". The
// reason is the reader's own message, unchanged.
class EGameFileError : public std::runtime_error {
public:
  EGameFileError(const std::string& path, const std::string& reason)
      : std::runtime_error(ShownPath(path) + ": " + reason), m_reason(reason) {}
  const std::string& Reason() const { return m_reason; }

private:
  std::string m_reason;
};

// Runs read() and returns what it returns; an error it raises comes out as an
// EGameFileError naming `path` (one that already names a file passes unchanged).
// Control-flow exceptions, which are not errors, pass untouched.
template <class TRead>
decltype(auto) ReadNamingFile(const std::string& path, TRead&& read) {
  try {
    return read();
  } catch (const EGameFileError&) {
    throw;
  } catch (const std::exception& error) {
    throw EGameFileError(path, error.what());
  }
}
