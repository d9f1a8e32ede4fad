// The lock that keeps a second vexo-sim off the same state: "<store>.lock", held with flock
// for the whole session (the kernel drops it when the process ends, however it ends).
#pragma once

#include <string>

namespace vexo::sim {

class StateLock {
 public:
  StateLock() = default;
  ~StateLock();
  StateLock(const StateLock &) = delete;
  StateLock &operator=(const StateLock &) = delete;

  // False with the reason in *why when another process holds it or it cannot be made.
  bool Acquire(const std::string &storePath, std::string *why);
  const std::string &Path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace vexo::sim
