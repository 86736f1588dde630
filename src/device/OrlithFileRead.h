// Whole-file reads of game files: only regular files, and none larger than its kind
// can be in a real game, so that a FIFO, a device or a planted giant file cannot hang
// the player or make it allocate without end.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// The largest file of each kind the player reads. No game made with the kit comes near.
namespace OrlithFileCap {
inline constexpr uint64_t kDataFile = uint64_t{256} << 20;  // Database, map tree, maps, saves.
inline constexpr uint64_t kPicture = uint64_t{64} << 20;
inline constexpr uint64_t kSoundOrMovie = uint64_t{512} << 20;
inline constexpr uint64_t kSettingsFile = uint64_t{1} << 20;  // The ini files.
}  // namespace OrlithFileCap

// A file that cannot be opened or read. The message is the reason alone ("not found",
// "not a regular file", ...): whoever knows how to show the file's name puts it first.
class EOrlithFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads the whole file. Raises EOrlithFileError when the path does not name a regular
// file (a FIFO is refused without waiting for a writer), when the file is larger than
// `cap` bytes, or when it cannot be read.
std::vector<uint8_t> ReadRegularFile(const std::string& path, uint64_t cap);
// The first `count` bytes of the file, fewer when it is shorter, with the same checks: a
// file larger than `cap` is refused though only its start would be read.
std::vector<uint8_t> ReadRegularFileStart(const std::string& path, uint64_t cap, uint64_t count);
