#include "support/net/PeerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace vexo::test {
namespace {

constexpr std::chrono::milliseconds kStopGrace{2000};

bool IsExecutable(const std::string &path) { return ::access(path.c_str(), X_OK) == 0; }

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

// Waits for the child to exit, up to limit; true when it was reaped.
bool ReapWithin(pid_t pid, std::chrono::milliseconds limit) {
  int pidfd = (int)::syscall(SYS_pidfd_open, pid, 0);
  if (pidfd < 0) {
    return false;  // no way to wait with a limit: the caller kills it outright
  }
  pollfd exited{pidfd, POLLIN, 0};
  ::poll(&exited, 1, (int)limit.count());
  ::close(pidfd);
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

std::optional<std::string> FindProgram(const std::string &name) {
  if (name.find('/') != std::string::npos) {
    return IsExecutable(name) ? std::optional<std::string>(name) : std::nullopt;
  }
  std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/sbin";
  std::stringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && IsExecutable(dir + "/" + name)) {
      return dir + "/" + name;
    }
  }
  return std::nullopt;
}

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
  const auto end = std::chrono::steady_clock::now() + limit;
  do {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bool up = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    if (up) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

std::unique_ptr<PeerProcess> PeerProcess::Start(const PeerCommand &command, std::string *why) {
  std::optional<std::string> program = FindProgram(command.program);
  if (!program) {
    *why = command.program + " is not installed";
    return nullptr;
  }
  // Everything the child needs is prepared before fork: after it only exec-safe calls run.
  std::vector<std::string> args{*program};
  args.insert(args.end(), command.args.begin(), command.args.end());
  std::vector<char *> argv;
  for (std::string &arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string logPath = command.logPath.empty() ? "/dev/null" : command.logPath;
  const pid_t parent = ::getpid();

  pid_t pid = ::fork();
  if (pid < 0) {
    *why = "fork failed";
    return nullptr;
  }
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) _exit(127);
    if (!command.workDir.empty() && ::chdir(command.workDir.c_str()) != 0) _exit(127);
    int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int none = ::open("/dev/null", O_RDONLY);
    if (log >= 0) {
      ::dup2(log, STDOUT_FILENO);
      ::dup2(log, STDERR_FILENO);
    }
    if (none >= 0) ::dup2(none, STDIN_FILENO);
    ::execv(argv[0], argv.data());
    _exit(127);
  }
  return std::unique_ptr<PeerProcess>(new PeerProcess(pid, command.lifetime));
}

PeerProcess::PeerProcess(pid_t pid, std::chrono::seconds lifetime) : pid_(pid) {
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
  if (stopped_) return;
  stopped_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  watchdog_.join();
  ::kill(pid_, SIGTERM);
  if (!ReapWithin(pid_, kStopGrace)) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

}  // namespace vexo::test
