// An exclusive lock on a file (flock: a lock per opening of the file).
#include "device/OrlithFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "device/OrlithFileRead.h"

namespace {

std::string Reason(int error) {
  std::string text = error == ELOOP ? "not a regular file" : std::strerror(error);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
  return text;
}

}  // namespace

TOrlithFileLock::TOrlithFileLock(const std::string& path, int waitMilliseconds) {
  // Read-only is enough for a lock, and works on a lock file another user made. Not
  // blocking, so that a FIFO planted at the name cannot hold the opening up.
  m_fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                0644);
  if (m_fd < 0) throw EOrlithFileError(Reason(errno));
  struct stat status {};
  const bool known = ::fstat(m_fd, &status) == 0;
  if (!known || !S_ISREG(status.st_mode)) {
    const std::string reason = known ? "not a regular file" : Reason(errno);
    ::close(m_fd);
    m_fd = -1;
    throw EOrlithFileError(reason);
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  for (;;) {
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
      m_state = TState::Held;
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      m_state = TState::Unsupported;
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      m_state = TState::Busy;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TOrlithFileLock::~TOrlithFileLock() {
  // Closing the file lets go of the lock.
  if (m_fd >= 0) ::close(m_fd);
}
