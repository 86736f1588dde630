// Whole-file reads of game files, limited to regular files of a sane size.
#include "device/OrlithFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

std::string Reason(int error) {
  std::string text = error == ENOENT ? "file not found" : std::strerror(error);
  // The system's texts start with a capital; ours continue a sentence.
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
  return text;
}

std::string SizeText(uint64_t bytes) {
  return bytes >= (uint64_t{1} << 20) ? std::to_string(bytes >> 20) + " MB"
                                      : std::to_string(bytes) + " bytes";
}

}  // namespace

TOrlithRegularFile::TOrlithRegularFile(const std::string& path, uint64_t cap) {
  if (path.empty()) throw EOrlithFileError("file not found");
  // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
  m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (m_fd < 0) throw EOrlithFileError(Reason(errno));
  struct stat status {};
  std::string refusal;
  if (::fstat(m_fd, &status) != 0) refusal = Reason(errno);
  else if (!S_ISREG(status.st_mode)) refusal = "not a regular file";
  else if (static_cast<uint64_t>(status.st_size) > cap)
    refusal = "file too large (over " + SizeText(cap) + ")";
  if (!refusal.empty()) {
    ::close(m_fd);
    throw EOrlithFileError(refusal);
  }
  m_size = static_cast<uint64_t>(status.st_size);
}

TOrlithRegularFile::~TOrlithRegularFile() { ::close(m_fd); }

size_t TOrlithRegularFile::ReadAt(uint64_t offset, void* to, size_t count) const {
  size_t got = 0;
  while (got < count) {
    const ssize_t n =
        ::pread(m_fd, static_cast<uint8_t*>(to) + got, count - got, off_t(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EOrlithFileError(Reason(errno));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

std::vector<uint8_t> ReadRegularFile(const std::string& path, uint64_t cap) {
  const TOrlithRegularFile file(path, cap);
  std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
  // Shrunk while being read: what is there is the file.
  bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

std::vector<uint8_t> ReadRegularFileStart(const std::string& path, uint64_t cap, uint64_t count) {
  const TOrlithRegularFile file(path, cap);
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min(file.Size(), count)));
  bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}
