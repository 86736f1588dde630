// The file of a save slot on disk: written whole, one writer at a time, and read only
// when it is a regular file that stays in its folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// How a save is written; the defaults are the player's.
struct TSaveWriteOptions {
  // How long a save waits for another save into the same folder to finish.
  int LockWaitMilliseconds = 10000;
  // Runs once the temporary is complete, just before it replaces the slot: tests widen
  // there the window in which a second writer could interfere.
  std::function<void()> BeforeRename;
};

// The file that the writers of a save folder lock while one of them saves. It stays.
inline constexpr const char* kSaveLockName = "Saves.lock";

// Writes `bytes` as the file at `path`: into a new temporary file of this writer's own
// beside it (created, never opened through a link), which is then renamed over it. The
// whole save happens while this writer holds the lock of the folder, so that two
// players saving into one folder at once each put down a whole file, one after the
// other. Temporaries that a save left behind when its program died are removed then:
// while the lock is held no other writer can be using one. Raises EGameFileError
// naming `path`, with the reason "Cannot write the save file: " and what went wrong
// ("permission denied", "the save folder is busy" after the wait).
void WriteSaveFile(const std::string& path, const std::vector<uint8_t>& bytes,
                   const TSaveWriteOptions& options = {});

// Whether a file name is that of a save's temporary: "Save01.qsv.ID.tmp", or
// "Save01.qsv.tmp" from earlier versions.
bool IsSaveTemporary(const std::string& fileName);

// The path to read a save file through. A symbolic link counts only when its target
// lies in the folder the link is in, so that a save folder cannot make the player read
// another file (a device, a file elsewhere); it is then the target's path. Raises
// EOrlithFileError "leads outside the save folder" for one that leaves it and
// "file not found" for one that leads nowhere.
std::string SaveFileToRead(const std::string& path);

// The start of a save file up to the end of its header chunk, which every save writes
// first: all that the load list needs, whatever the size of the file. A file whose
// first chunk is another one is read whole. A header claiming more than kSaveHeaderCap
// bytes is a damaged file ("Stream read error"). The checks of a whole-file read apply
// (a regular file within the data-file cap).
inline constexpr size_t kSaveHeaderCap = 64 * 1024;
std::vector<uint8_t> ReadSaveFileHeader(const std::string& path);
