/*
 * Finds loopback ports for tests and runs a peer program under a time limit. Start spawns the
 * child, and the constructor gives it a watchdog thread that sleeps on wake_ until the deadline,
 * when it sends SIGKILL, or until Stop sets stopping_. Stop joins that thread before the child is
 * reaped, so the kill cannot reach a pid the system has reused.
 */
#include "support/net/PeerProcess.h"

#include "net/ChildProcess.h"
#include "net/NetAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vexo::test {
namespace {

int BoundSocket(int type, std::uint16_t port, std::uint16_t *bound) {
  int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t size = sizeof(address);
  if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
    ::close(fd);
    return -1;
  }
  *bound = ntohs(address.sin_port);
  return fd;
}

}  // namespace

// The TCP socket stays open while UDP tries the same number, so one port is proven for both. A
// clash starts over with a new port, up to 20 times, then 0 is returned.
std::uint16_t FreeLoopbackPort() {
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::uint16_t port = 0;
    int tcp = BoundSocket(SOCK_STREAM, 0, &port);
    if (tcp < 0) continue;
    std::uint16_t same = 0;
    int udp = BoundSocket(SOCK_DGRAM, port, &same);
    ::close(tcp);
    if (udp >= 0) {
      ::close(udp);
      return port;
    }
  }
  return 0;
}

bool WaitForTcpListener(std::uint16_t port, std::chrono::milliseconds limit) {
  auto open = [] { return host::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)); };
  return host::WaitForStreamListener(host::ToSockaddr({{{127, 0, 0, 1}}, port}), open, limit);
}

std::unique_ptr<PeerProcess> PeerProcess::Start(const PeerCommand &command, std::string *why) {
  std::optional<std::string> program = FindProgram(command.program);
  if (!program) {
    *why = command.program + " is not installed";
    return nullptr;
  }
  std::vector<std::string> argv{*program};
  argv.insert(argv.end(), command.args.begin(), command.args.end());
  pid_t pid = host::SpawnChildProcess(argv, command.workDir, command.logPath);
  if (pid < 0) {
    *why = "fork failed";
    return nullptr;
  }
  return std::unique_ptr<PeerProcess>(new PeerProcess(pid, command.lifetime));
}

PeerProcess::PeerProcess(pid_t pid, std::chrono::seconds lifetime) : pid_(pid) {
  // The deadline is taken here, so a late thread start does not lengthen the lifetime.
  watchdog_ = std::thread([this, deadline = std::chrono::steady_clock::now() + lifetime] { Watch(deadline); });
}

PeerProcess::~PeerProcess() { Stop(); }

// The pid is never reaped before Stop, so it names this child until then.
void PeerProcess::Watch(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!wake_.wait_until(lock, deadline, [this] { return stopping_; })) {
    ::kill(pid_, SIGKILL);
  }
}

void PeerProcess::Stop() {
  // The destructor calls Stop again after an explicit one; a second join would throw.
  if (stopped_) return;
  stopped_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, or the watchdog could test the flag, miss the notify and sleep until
    // the deadline.
    stopping_ = true;
  }
  wake_.notify_all();
  watchdog_.join();
  host::StopChildProcess(pid_);
}

}  // namespace vexo::test
