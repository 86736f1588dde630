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
// A data file written out as JSON, which the converter reads back.
inline constexpr uint64_t kDataJson = uint64_t{64} << 20;
inline constexpr uint64_t kPicture = uint64_t{64} << 20;
inline constexpr uint64_t kSoundOrMovie = uint64_t{512} << 20;
inline constexpr uint64_t kSettingsFile = uint64_t{1} << 20;  // The ini files.
// A scripted session's keys: hours of play with a change of keys at every tick.
inline constexpr uint64_t kInputScript = uint64_t{16} << 20;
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

// A regular file kept open for reads at any place, opened with the same checks as
// ReadRegularFile: for what is read a part at a time (sound decoded as it plays).
// Its size is the one it had when opened.
class TOrlithRegularFile {
public:
  // Raises EOrlithFileError as ReadRegularFile does.
  TOrlithRegularFile(const std::string& path, uint64_t cap);
  ~TOrlithRegularFile();
  TOrlithRegularFile(const TOrlithRegularFile&) = delete;
  TOrlithRegularFile& operator=(const TOrlithRegularFile&) = delete;

  uint64_t Size() const { return m_size; }
  // Up to `count` bytes from `offset` on; fewer at the end of the file (or when it has
  // shrunk since). Raises EOrlithFileError when the file cannot be read.
  size_t ReadAt(uint64_t offset, void* to, size_t count) const;

private:
  int m_fd = -1;
  uint64_t m_size = 0;
};
