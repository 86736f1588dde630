// An exclusive lock on a file, so that two programs (or two threads) writing the same
// files take turns.
#pragma once

#include <string>

// Holds the lock from construction until destruction. The lock belongs to this object's
// own opening of the file, so two objects exclude each other whether they live in one
// process or in two; a process that dies lets go of its locks.
class TOrlithFileLock {
public:
  enum class TState {
    Held,         // This object holds the lock.
    Busy,         // Another holder kept it for the whole wait.
    Unsupported,  // The file system has no locks: nothing is held.
  };

  // Opens `path`, creating it when missing, and waits up to `waitMilliseconds` for the
  // lock. Raises EOrlithFileError with the reason alone ("not a regular file",
  // "permission denied") when the file cannot be opened or is not a regular file; a
  // symbolic link is never followed.
  TOrlithFileLock(const std::string& path, int waitMilliseconds);
  ~TOrlithFileLock();
  TOrlithFileLock(const TOrlithFileLock&) = delete;
  TOrlithFileLock& operator=(const TOrlithFileLock&) = delete;

  TState State() const { return m_state; }

private:
  int m_fd = -1;
  TState m_state = TState::Busy;
};
