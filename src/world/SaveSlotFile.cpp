// The file of a save slot on disk: written whole under the save folder's lock, read
// only when it is a regular file that stays in its folder.
#include "world/SaveSlotFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>

#include "base/GameFolders.h"
#include "data/Messages.h"
#include "data/StreamUtils.h"
#include "device/OrlithFileLock.h"
#include "device/OrlithFileRead.h"
#include "world/SaveData.h"

namespace {

namespace fs = std::filesystem;

// "Cannot write the save file: permission denied", naming the slot's file in front.
EGameFileError CannotWrite(const std::string& path, const std::string& reason) {
  return EGameFileError(path, std::string(Msg::kCannotWriteSave) + ": " + reason);
}

std::string SystemReason(int error) {
  std::string text = std::strerror(error);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
  return text;
}

// Writes every byte or raises; the descriptor is the caller's.
void WriteAll(int descriptor, const std::vector<uint8_t>& bytes, const std::string& path) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw CannotWrite(path, SystemReason(errno));
    if (n == 0) throw CannotWrite(path, SystemReason(ENOSPC));
    written += size_t(n);
  }
}

// Makes a finished rename survive a power cut. Some file systems cannot sync a
// folder; the save itself is complete by then, so that is not an error.
void SyncFolder(const std::string& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

// Removes the temporaries of saves whose writers are gone. Only a holder of the folder's
// lock may call it. A link is removed, never followed; a folder is left alone.
void RemoveStaleTemporaries(const std::string& folder) {
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const fs::path& path = entry->path();
    if (!IsSaveTemporary(path.filename().string())) continue;
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) ::unlink(path.c_str());
  }
}

// Creates this writer's temporary beside `path`; its name is returned in `temporary`.
// The name holds the process and the thread, so two writers never share one; a name
// already taken (a file planted there) is passed over, never opened.
int CreateTemporary(const std::string& path, std::string& temporary) {
  const size_t thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
  for (int attempt = 0;; ++attempt) {
    char id[64];
    std::snprintf(id, sizeof id, ".%ld-%zx-%d.tmp", long(::getpid()), thread & 0xFFFFFF, attempt);
    temporary = path + id;
    const int descriptor =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor >= 0) return descriptor;
    if (errno != EEXIST || attempt == 99) throw CannotWrite(path, SystemReason(errno));
  }
}

// Compressed integers read from the start of a file, which may end before they do.
class TStartReader {
public:
  explicit TStartReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
  // False when the bytes end first. Decodes as the record reader does, whatever the form.
  bool Ber(uint32_t& value) {
    value = 0;
    for (;;) {
      if (m_position >= m_bytes.size()) return false;
      const uint8_t byte = m_bytes[m_position++];
      value = (value << 7) + (byte & 0x7F);
      if (!(byte & 0x80)) return true;
    }
  }
  bool Skip(size_t count) {
    if (count > m_bytes.size() - m_position) return false;
    m_position += count;
    return true;
  }
  size_t Position() const { return m_position; }

private:
  const std::vector<uint8_t>& m_bytes;
  size_t m_position = 0;
};

constexpr uint64_t kWholeFile = ~uint64_t{0};

// How much of a save file the header reader needs, judged from its first bytes: the
// position where the header chunk ends (or where the reader will find the file damaged),
// kWholeFile when the first chunk is another one, nothing when `start` ends before that
// can be told. Raises EStreamReadError for a header longer than kSaveHeaderCap.
std::optional<uint64_t> SaveHeaderEnd(const std::vector<uint8_t>& start) {
  TStartReader reader(start);
  uint32_t textLength = 0;
  if (!reader.Ber(textLength)) return std::nullopt;
  const std::string_view text = TRuxgSaveData::kFileHeader;
  // Not the header text: the reader fails right there.
  if (textLength != text.size()) return reader.Position();
  if (!reader.Skip(text.size())) return std::nullopt;
  uint32_t chunk = 0, length = 0;
  if (!reader.Ber(chunk)) return std::nullopt;
  if (chunk != uint32_t(TRuxgSaveData::kFirstChunk)) return kWholeFile;
  if (!reader.Ber(length)) return std::nullopt;
  if (int32_t(length) < 0) return reader.Position();
  if (length > kSaveHeaderCap) throw EStreamReadError();
  return reader.Position() + uint64_t(length);
}

}  // namespace

bool IsSaveTemporary(const std::string& fileName) {
  // "SaveNN.qsv", then "." and an ID or nothing, then ".tmp": no other file of the folder.
  const std::string ending = ".tmp";
  const bool slotName = fileName.size() >= 14 && fileName.compare(0, 4, "Save") == 0 &&
                        std::isdigit(uint8_t(fileName[4])) && std::isdigit(uint8_t(fileName[5])) &&
                        fileName.compare(6, 4, ".qsv") == 0;
  return slotName && (fileName.size() == 14 || fileName[10] == '.') &&
         fileName.compare(fileName.size() - ending.size(), ending.size(), ending) == 0;
}

void WriteSaveFile(const std::string& path, const std::vector<uint8_t>& bytes,
                   const TSaveWriteOptions& options) {
  const std::string folder = fs::path(path).parent_path().string();
  const std::string lockPath = (fs::path(folder) / kSaveLockName).string();
  std::optional<TOrlithFileLock> lock;
  try {
    lock.emplace(lockPath, options.LockWaitMilliseconds);
  } catch (const EOrlithFileError& error) {
    throw CannotWrite(path, std::string(kSaveLockName) + ": " + error.what());
  }
  if (lock->State() == TOrlithFileLock::TState::Busy)
    throw CannotWrite(path, "the save folder is busy");
  // Without locks (a file system that has none) a temporary may be another writer's:
  // only the writer's own is ever removed then.
  if (lock->State() == TOrlithFileLock::TState::Held) RemoveStaleTemporaries(folder);

  std::string temporary;
  const int descriptor = CreateTemporary(path, temporary);
  try {
    WriteAll(descriptor, bytes, path);
    if (::fsync(descriptor) != 0) throw CannotWrite(path, SystemReason(errno));
  } catch (...) {
    ::close(descriptor);
    ::unlink(temporary.c_str());
    throw;
  }
  if (::close(descriptor) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throw CannotWrite(path, SystemReason(error));
  }
  try {
    if (options.BeforeRename) options.BeforeRename();
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throw CannotWrite(path, SystemReason(error));
  }
  SyncFolder(folder);
}

std::string SaveFileToRead(const std::string& path) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
  const fs::path real = fs::canonical(path, error);
  if (error) throw EOrlithFileError("file not found");
  const fs::path folder = fs::canonical(fs::path(path).parent_path(), error);
  if (error ||
      std::mismatch(folder.begin(), folder.end(), real.begin(), real.end()).first != folder.end())
    throw EOrlithFileError("leads outside the save folder");
  return real.string();
}

std::vector<uint8_t> ReadSaveFileHeader(const std::string& path) {
  // The header text (12 bytes) and the first chunk's number and length (5 bytes each in
  // their shortest form) lie in the first 22; a longer form is read on to its end.
  uint64_t wanted = 22;
  for (;;) {
    std::vector<uint8_t> start = ReadRegularFileStart(path, OrlithFileCap::kDataFile, wanted);
    const std::optional<uint64_t> end = SaveHeaderEnd(start);
    if (end == kWholeFile) return ReadRegularFile(path, OrlithFileCap::kDataFile);
    // Shorter than asked for: that is the whole file, and the record reader judges it.
    if (start.size() < wanted) return start;
    if (end && *end <= start.size()) {
      start.resize(size_t(*end));
      return start;
    }
    wanted = end ? *end : wanted * 2;
  }
}
