// Real network peers for tests: a program started by command line on free loopback ports, owned
// by its pid, killed by that pid at teardown or when its lifetime limit passes, and dying with
// the test process. Tests whose peer is not installed skip with a message that says so.
#pragma once

#include "net/ChildProcess.h"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vexo::test {

struct PeerCommand {
  std::string program;  // a name looked up in PATH, /usr/sbin and /sbin, or a path
  std::vector<std::string> args;
  std::string workDir;  // empty: the test's own
  std::string logPath;  // the peer's stdout and stderr; empty: discarded
  std::chrono::seconds lifetime{60};
};

class PeerProcess {
 public:
  // Starts the peer; nullptr with *why set when the program is missing or cannot start.
  static std::unique_ptr<PeerProcess> Start(const PeerCommand &command, std::string *why);
  ~PeerProcess();
  PeerProcess(const PeerProcess &) = delete;
  PeerProcess &operator=(const PeerProcess &) = delete;

  pid_t Pid() const { return pid_; }
  // SIGTERM, then SIGKILL when it has not gone within a grace period; reaps it.
  void Stop();

 private:
  PeerProcess(pid_t pid, std::chrono::seconds lifetime);
  void Watch(std::chrono::steady_clock::time_point deadline);

  pid_t pid_;
  bool stopped_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread watchdog_;
};

using host::FindProgram;
// A port that is free on 127.0.0.1 for both TCP and UDP at the time of the call.
std::uint16_t FreeLoopbackPort();
// Waits (up to limit) until something accepts TCP connections on 127.0.0.1:port.
bool WaitForTcpListener(std::uint16_t port, std::chrono::milliseconds limit);

}  // namespace vexo::test

// Skips the test when the program is not installed.
#define VEXO_REQUIRE_PEER(program)                                                                      \
  do {                                                                                                  \
    if (!::vexo::test::FindProgram(program)) {                                                          \
      GTEST_SKIP() << program << " is not installed (./vexo installs it as an optional test package);" \
                   << " this test needs it as a real peer";                                            \
    }                                                                                                   \
  } while (0)
