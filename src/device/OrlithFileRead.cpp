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

std::string Size(uint64_t bytes) {
  return bytes >= (uint64_t{1} << 20) ? std::to_string(bytes >> 20) + " MB"
                                      : std::to_string(bytes) + " bytes";
}

class TDescriptor {
public:
  explicit TDescriptor(int fd) : m_fd(fd) {}
  ~TDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return m_fd; }

private:
  int m_fd;
};

}  // namespace

std::vector<uint8_t> ReadRegularFile(const std::string& path, uint64_t cap) {
  return ReadRegularFileStart(path, cap, cap);
}

std::vector<uint8_t> ReadRegularFileStart(const std::string& path, uint64_t cap, uint64_t count) {
  if (path.empty()) throw EOrlithFileError("file not found");
  // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
  const TDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.Get() < 0) throw EOrlithFileError(Reason(errno));
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) throw EOrlithFileError(Reason(errno));
  if (!S_ISREG(status.st_mode)) throw EOrlithFileError("not a regular file");
  const uint64_t size = static_cast<uint64_t>(status.st_size);
  if (size > cap) throw EOrlithFileError("file too large (over " + Size(cap) + ")");
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min(size, count)));
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.Get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EOrlithFileError(Reason(errno));
    if (n == 0) break;  // Shrunk while being read: what is there is the file.
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}
