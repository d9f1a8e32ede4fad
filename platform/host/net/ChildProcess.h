// Child processes (real network peers, the namespace helper's commands) started by command line
// and stopped by their own pid.
#pragma once

#include "net/UniqueFd.h"

#include <netinet/in.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vexo::host {

// The full path of an installed program (PATH, then /usr/sbin and /sbin), or nothing; a name
// with a slash is taken as a path.
std::optional<std::string> FindProgram(const std::string &name);
// Starts argv[0] (a path) in workDir (empty: the caller's), stdout and stderr to logPath (empty:
// discarded), stdin from /dev/null, inside the network namespace netnsFd names when it is not
// -1. The child is killed when its parent dies. -1 when fork fails.
pid_t SpawnChildProcess(const std::vector<std::string> &argv, const std::string &workDir,
                        const std::string &logPath, int netnsFd = -1);
// Waits (up to limit, in real time) until a stream socket from openSocket connects to the
// endpoint: a peer that was just started has come up.
bool WaitForStreamListener(const sockaddr_in &to, const std::function<UniqueFd()> &openSocket,
                           std::chrono::milliseconds limit);
// SIGTERM, a grace period, then SIGKILL; always reaped.
void StopChildProcess(pid_t pid, std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

}  // namespace vexo::host
