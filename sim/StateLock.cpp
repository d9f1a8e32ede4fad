/*
 * Takes an exclusive, non-blocking flock on a file beside the store and keeps the descriptor open
 * until destruction, because closing it gives the lock up.
 */
#include "StateLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vexo::sim {

StateLock::~StateLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool StateLock::Acquire(const std::string &storePath, std::string *why) {
  path_ = storePath + ".lock";
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *why = "cannot create " + path_ + ": " + std::strerror(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved before close, which may overwrite errno while the message still depends on it.
    const int error = errno;
    ::close(fd);
    *why = error == EWOULDBLOCK ? "another vexo-sim is running on this state (" + path_ + " is held)"
                                : "cannot lock " + path_ + ": " + std::strerror(error);
    return false;
  }
  fd_ = fd;
  return true;
}

}  // namespace vexo::sim
