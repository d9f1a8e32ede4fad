/*
 * Finds, starts, probes and stops helper programs through POSIX and Linux calls. The caller gets
 * only a pid for a started child; a failure between fork and exec just ends the child with code
 * 127, so whether a server works shows when WaitForStreamListener connects to it. Each pid needs
 * one StopChildProcess call, which also reaps it.
 */
#include "net/ChildProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <thread>

namespace vexo::host {
namespace {

// Waits for the child to exit, up to limit; true when it was reaped.
bool ReapWithin(pid_t pid, std::chrono::milliseconds limit) {
  // A pidfd becomes readable when the process exits, so poll can wait for this one child with a
  // limit and without a SIGCHLD handler.
  int pidfd = (int)::syscall(SYS_pidfd_open, pid, 0);
  if (pidfd < 0) {
    return false;  // no way to wait with a limit: the caller kills it outright
  }
  pollfd exited{pidfd, POLLIN, 0};
  ::poll(&exited, 1, (int)limit.count());
  ::close(pidfd);
  int status = 0;
  // After a timeout the child still runs, waitpid with WNOHANG returns 0 and the result is false.
  return ::waitpid(pid, &status, WNOHANG) == pid;
}

bool IsExecutable(const std::string &path) { return ::access(path.c_str(), X_OK) == 0; }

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

pid_t SpawnChildProcess(const std::vector<std::string> &argv, const std::string &workDir,
                        const std::string &logPath, int netnsFd) {
  // Everything the child needs is prepared before fork: after it only exec-safe calls run.
  std::vector<std::string> args = argv;
  // These point into args, so args must not change from here to execv.
  std::vector<char *> pointers;
  for (std::string &arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  const std::string log = logPath.empty() ? "/dev/null" : logPath;
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid != 0) {
    return pid;
  }
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent died before prctl took effect, no death signal would come; the changed parent
  // pid shows it.
  if (::getppid() != parent) _exit(127);
  if (netnsFd >= 0 && ::setns(netnsFd, CLONE_NEWNET) != 0) _exit(127);
  if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) _exit(127);
  // Opened after chdir, so a relative log path counts from workDir. The copies dup2 makes lack
  // close-on-exec and survive into the program, while out and in close.
  int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out >= 0) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
  }
  if (in >= 0) ::dup2(in, STDIN_FILENO);
  ::execv(pointers[0], pointers.data());
  _exit(127);
}

bool WaitForStreamListener(const sockaddr_in &to, const std::function<UniqueFd()> &openSocket,
                           std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  do {
    UniqueFd fd = openSocket();
    if (fd.Valid()) {
      ::connect(fd.Get(), reinterpret_cast<const sockaddr *>(&to), sizeof(to));
      // On a non-blocking socket connect returns before it is done: POLLOUT marks its end, and
      // SO_ERROR tells whether it succeeded, 0 meaning connected.
      pollfd done{fd.Get(), POLLOUT, 0};
      int error = 1;
      socklen_t size = sizeof(error);
      if (::poll(&done, 1, 200) == 1 && ::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
          error == 0) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

// The pid is not reaped before this, so it still names the caller's child.
void StopChildProcess(pid_t pid, std::chrono::milliseconds grace) {
  ::kill(pid, SIGTERM);
  if (!ReapWithin(pid, grace)) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
}

}  // namespace vexo::host
