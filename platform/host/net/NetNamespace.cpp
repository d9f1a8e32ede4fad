/*
 * Runs a helper process that owns two network namespaces joined by a veth pair, and sends it
 * requests over a socket pair. Start forks the helper and waits for its ready reply; after that
 * each public operation packs an op and text arguments through Call, and HelperMain carries it out
 * and answers with a status, a number and perhaps a descriptor. Requests are handled one at a
 * time, so replies come back in request order. Closing the owner's end of the channel is what
 * tells the helper to stop its peers and leave.
 */
#include "net/NetNamespace.h"

#include "net/ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <poll.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

namespace vexo::host {
namespace {

enum Op : UINT32 { kOpSocket = 1, kOpAddAddress = 2, kOpStartPeer = 3, kOpStopPeer = 4, kOpLinkSocket = 5, kOpPacketSocket = 6 };

// Shared by both ends: Call refuses anything longer and the helper's buffer is this size, so a
// request is not cut off on receipt.
constexpr size_t kMaxMessage = 64 * 1024;

// Sent as raw bytes, which works because both ends are the same program after a fork. The number
// holds a peer's pid after a start, or errno for several of the failures.
struct Reply {
  UINT64 status;
  INT64 number;
};

std::string AddressText(const EFI_IPv4_ADDRESS &a) {
  return std::to_string(a.Addr[0]) + "." + std::to_string(a.Addr[1]) + "." + std::to_string(a.Addr[2]) + "." +
         std::to_string(a.Addr[3]);
}

// Sends the reply, with fd attached when it is valid.
void SendReply(int channel, const Reply &reply, int fd) {
  iovec io{const_cast<Reply *>(&reply), sizeof(reply)};
  msghdr message{};
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (fd >= 0) {
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
  }
  ::sendmsg(channel, &message, MSG_NOSIGNAL);
}

// Succeeds only for a whole Reply; a closed channel reads as 0 bytes and gives false. A descriptor
// that arrives is already open in this process, so it is either handed to the caller or closed.
bool ReceiveReply(int channel, Reply *reply, UniqueFd *fd) {
  iovec io{reply, sizeof(*reply)};
  msghdr message{};
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  message.msg_control = control;
  message.msg_controllen = sizeof(control);
  if (::recvmsg(channel, &message, MSG_CMSG_CLOEXEC) != (ssize_t)sizeof(*reply)) {
    return false;
  }
  for (cmsghdr *header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) {
      int received = -1;
      std::memcpy(&received, CMSG_DATA(header), sizeof(int));
      if (fd != nullptr) {
        *fd = UniqueFd(received);
      } else {
        ::close(received);
      }
    }
  }
  return true;
}

// The text goes out in a single write because the kernel accepts a uid_map or gid_map only once
// and in one piece.
bool WriteFile(const char *path, const std::string &text) {
  int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == (ssize_t)text.size();
  ::close(fd);
  return ok;
}

// Runs ip, in the peers' namespace when peerNs is not -1.
bool RunIp(const std::string &ip, const std::vector<std::string> &args, int peerNs = -1) {
  std::vector<std::string> argv{ip};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = SpawnChildProcess(argv, "", "", peerNs);
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A UDP socket on vx0 for every address at the port, allowed to broadcast; -1 on failure.
int LinkSocket(UINT16 port) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const char device[] = "vx0";
  int one = 1;
  sockaddr_in any = ToSockaddr({{}, port});
  if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, device, sizeof(device)) != 0 ||
      ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof(one)) != 0 ||
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)) != 0 ||
      ::bind(fd, reinterpret_cast<const sockaddr *>(&any), sizeof(any)) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// An AF_PACKET socket on vx0 for every EtherType; -1 on failure.
int PacketSocket() {
  int fd = ::socket(AF_PACKET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, htons(ETH_P_ALL));
  sockaddr_ll link{};
  link.sll_family = AF_PACKET;
  link.sll_protocol = htons(ETH_P_ALL);
  // The index is 0 when vx0 does not exist. That must be caught before the bind, since a packet
  // socket bound to index 0 listens on every interface.
  link.sll_ifindex = (int)::if_nametoindex("vx0");
  if (fd < 0 || link.sll_ifindex == 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&link), sizeof(link)) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// The peers' side lives in a network namespace of its own, held by a child that only waits: a
// frame the board's side sends on vx0 then really crosses the wire to vx1 (within one namespace
// the kernel keeps a broadcast to itself). Returns that namespace's fd, or -1.
int HoldPeerNamespace(pid_t *holder) {
  // The pipe makes the parent wait until the child has unshared; opening its /proc entry earlier
  // would yield the helper's own namespace.
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    char ok = ::unshare(CLONE_NEWNET) == 0 ? 1 : 0;
    ::write(ready[1], &ok, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char ok = 0;
  // With the parent's write end closed, a child that dies before writing ends this read with 0
  // bytes instead of leaving it blocked.
  bool made = pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
  ::close(ready[0]);
  if (!made) return -1;
  *holder = pid;
  return ::open(("/proc/" + std::to_string(pid) + "/ns/net").c_str(), O_RDONLY | O_CLOEXEC);
}

// The helper: enters its namespaces, builds the veth pair and serves requests until the
// channel closes, then takes its peers down with it.
[[noreturn]] void HelperMain(int channel, const std::string &ip, uid_t uid, gid_t gid) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The owner closes the channel, then stops the helper: SIGTERM must not cut short the stop of
  // the peers (they would die orphaned instead of reaped). A handler, not SIG_IGN, so the peers
  // started from here keep SIGTERM's default.
  ::signal(SIGTERM, [](int) {});
  Reply ready{EFI_SUCCESS, 0};
  const std::string peerSubnet = AddressText(NetNamespace::kPeerAddress) + "/" + std::to_string(NetNamespace::kPrefixLength);
  // Both are unshared in one call so that the new user namespace owns the network namespace, which
  // gives the helper the rights to configure it. Setgroups has to be denied before an unprivileged
  // process may write gid_map. With uid 1000 the map reads "0 1000 1": the helper is root inside
  // and still uid 1000 outside.
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
    ready = Reply{EFI_UNSUPPORTED, errno};
  } else if (!WriteFile("/proc/self/setgroups", "deny") ||
             !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
             !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
    ready = Reply{EFI_ACCESS_DENIED, errno};
  }
  pid_t holder = 0;
  // Forked only after the maps are written, so the holder inherits the user namespace whose rights
  // its own unshare needs.
  int peerNs = EFI_ERROR(ready.status) ? -1 : HoldPeerNamespace(&holder);
  // The order matters: the pair is created with vx1 placed straight into the holder's namespace by
  // pid, and only then can vx1 be given its address and brought up there. The first failing step
  // skips the rest.
  if (!EFI_ERROR(ready.status) &&
      (peerNs < 0 || !RunIp(ip, {"link", "set", "lo", "up"}) ||
       !RunIp(ip, {"link", "add", "vx0", "type", "veth", "peer", "name", "vx1", "netns", std::to_string(holder)}) ||
       !RunIp(ip, {"link", "set", "lo", "up"}, peerNs) || !RunIp(ip, {"addr", "add", peerSubnet, "dev", "vx1"}, peerNs) ||
       !RunIp(ip, {"link", "set", "vx1", "up"}, peerNs) || !RunIp(ip, {"link", "set", "vx0", "up"}))) {
    ready = Reply{EFI_DEVICE_ERROR, 0};
  }
  // This reply answers no request; Start reads it before any Call can use the channel.
  SendReply(channel, ready, -1);
  if (EFI_ERROR(ready.status)) {
    _exit(1);
  }
  struct Peer {
    pid_t pid;
    std::chrono::steady_clock::time_point end;  // its lifetime limit (time_point::max(): none)
  };
  std::vector<Peer> peers;
  std::vector<char> buffer(kMaxMessage);
  for (;;) {
    // Peers past their lifetime limit go first; the wait for a request ends at the next limit.
    auto now = std::chrono::steady_clock::now();
    auto next = std::chrono::steady_clock::time_point::max();
    for (auto it = peers.begin(); it != peers.end();) {
      if (it->end <= now) {
        StopChildProcess(it->pid);
        it = peers.erase(it);
      } else {
        next = std::min(next, it->end);
        ++it;
      }
    }
    pollfd request{channel, POLLIN, 0};
    // The cast drops fractions, so 1 is added: 1.5 ms left gives a wait of 2 ms. Without it the
    // poll could return just short of the limit and spin with a wait of 0.
    int wait = next == std::chrono::steady_clock::time_point::max()
                   ? -1
                   : (int)std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
    if (::poll(&request, 1, wait) == 0) {
      continue;
    }
    ssize_t n = ::recv(channel, buffer.data(), buffer.size(), 0);
    if (n < (ssize_t)sizeof(UINT32)) {
      break;  // the owner went away
    }
    UINT32 op = 0;
    std::memcpy(&op, buffer.data(), sizeof(op));
    std::vector<std::string> args;
    // Each argument ends in a NUL, and empty ones survive: the bytes 'a', 0, 0 give "a" and "".
    // StartPeer relies on this, since its places are fixed and a log path may be empty.
    for (size_t at = sizeof(op); at < (size_t)n;) {
      size_t end = at;
      while (end < (size_t)n && buffer[end] != '\0') ++end;
      args.emplace_back(buffer.data() + at, end - at);
      at = end + 1;
    }
    // Stays the answer for an unknown op or a wrong argument count.
    Reply reply{EFI_INVALID_PARAMETER, 0};
    int fd = -1;
    if (op == kOpSocket && args.size() == 1) {
      fd = ::socket(AF_INET, std::stoi(args[0]) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      reply = fd >= 0 ? Reply{EFI_SUCCESS, 0} : Reply{EFI_OUT_OF_RESOURCES, errno};
    } else if (op == kOpLinkSocket && args.size() == 1) {
      fd = LinkSocket((UINT16)std::stoi(args[0]));
      reply = fd >= 0 ? Reply{EFI_SUCCESS, 0} : Reply{EFI_ACCESS_DENIED, errno};
    } else if (op == kOpPacketSocket && args.size() == 1) {
      if (RunIp(ip, {"link", "set", "vx0", "address", args[0]})) {
        fd = PacketSocket();
      }
      reply = fd >= 0 ? Reply{EFI_SUCCESS, 0} : Reply{EFI_ACCESS_DENIED, errno};
    } else if (op == kOpAddAddress && args.size() == 1) {
      reply.status = RunIp(ip, {"addr", "add", args[0], "dev", "vx0"}) ? EFI_SUCCESS : EFI_DEVICE_ERROR;
    } else if (op == kOpStartPeer && args.size() >= 4) {
      // Arguments are working directory, log path, lifetime in seconds, then the program and its
      // own arguments. Looking the program up first lets a missing one be told apart from a failed
      // spawn.
      std::optional<std::string> program = FindProgram(args[3]);
      std::vector<std::string> argv(args.begin() + 3, args.end());
      const long lifetime = std::stol(args[2]);
      if (!program) {
        reply.status = EFI_NOT_FOUND;
      } else {
        argv[0] = *program;
        pid_t pid = SpawnChildProcess(argv, args[0], args[1], peerNs);
        reply = pid > 0 ? Reply{EFI_SUCCESS, pid} : Reply{EFI_OUT_OF_RESOURCES, 0};
        if (pid > 0) {
          peers.push_back(Peer{pid, lifetime > 0 ? std::chrono::steady_clock::now() + std::chrono::seconds(lifetime)
                                                 : std::chrono::steady_clock::time_point::max()});
        }
      }
    } else if (op == kOpStopPeer && args.size() == 1) {
      pid_t pid = (pid_t)std::stol(args[0]);
      auto it = std::find_if(peers.begin(), peers.end(), [&](const Peer &peer) { return peer.pid == pid; });
      if (it == peers.end()) {
        reply.status = EFI_NOT_FOUND;  // only its own peers, by their pids
      } else {
        StopChildProcess(pid);
        peers.erase(it);
        reply.status = EFI_SUCCESS;
      }
    }
    SendReply(channel, reply, fd);
    // The message carries its own reference to the socket, so closing this copy leaves the owner's
    // usable and keeps the helper from piling up descriptors.
    if (fd >= 0) ::close(fd);
  }
  for (const Peer &peer : peers) {
    StopChildProcess(peer.pid);
  }
  ::kill(holder, SIGKILL);
  int status = 0;
  ::waitpid(holder, &status, 0);
  // Leaves without running the exit handlers and static destructors inherited from the forked
  // owner.
  _exit(0);
}

}  // namespace

std::unique_ptr<NetNamespace> NetNamespace::Start(std::string *why) {
  std::optional<std::string> ip = FindProgram("ip");
  if (!ip) {
    *why = "ip (iproute2) is not installed";
    return nullptr;
  }
  int pair[2];
  // SOCK_SEQPACKET keeps message boundaries, so one recv yields exactly one request with no length
  // prefix, and closing one end shows up at the other.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
    *why = "no socket pair for the namespace helper";
    return nullptr;
  }
  // Read before the fork, because after unsharing the user namespace these calls return the
  // overflow ids until the maps are written.
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pair[0]);
    ::close(pair[1]);
    *why = "fork failed";
    return nullptr;
  }
  // The helper must drop its copy of the owner's end; holding it would keep the channel open and
  // hide the owner's departure.
  if (pid == 0) {
    ::close(pair[0]);
    HelperMain(pair[1], *ip, uid, gid);
  }
  ::close(pair[1]);
  UniqueFd channel(pair[0]);
  Reply ready{};
  if (!ReceiveReply(channel.Get(), &ready, nullptr) || EFI_ERROR(ready.status)) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    *why = ready.status == EFI_UNSUPPORTED   ? "user and network namespaces are not available (" +
                                                   std::string(std::strerror((int)ready.number)) + ")"
           : ready.status == EFI_ACCESS_DENIED ? "no rights to map the user namespace"
                                               : "the veth pair could not be made in the namespace";
    return nullptr;
  }
  return std::unique_ptr<NetNamespace>(new NetNamespace(pid, std::move(channel)));
}

NetNamespace::~NetNamespace() {
  channel_.Reset();  // the helper stops its peers and exits
  StopChildProcess(helper_);
}

bool NetNamespace::Contains(const EFI_IPv4_ADDRESS &address) {
  return address.Addr[0] == kPeerAddress.Addr[0] && address.Addr[1] == kPeerAddress.Addr[1] &&
         address.Addr[2] == kPeerAddress.Addr[2];
}

// Blocks until the helper replies. Replies carry no request id and no lock is taken here, so calls
// must not overlap.
EFI_STATUS NetNamespace::Call(UINT32 op, const std::vector<std::string> &args, INT64 *number, UniqueFd *fd) {
  std::string message(reinterpret_cast<const char *>(&op), sizeof(op));
  for (const std::string &arg : args) {
    message += arg;
    message.push_back('\0');
  }
  if (message.size() > kMaxMessage ||
      ::send(channel_.Get(), message.data(), message.size(), MSG_NOSIGNAL) != (ssize_t)message.size()) {
    return EFI_DEVICE_ERROR;
  }
  Reply reply{};
  if (!ReceiveReply(channel_.Get(), &reply, fd)) {
    return EFI_DEVICE_ERROR;
  }
  if (number != nullptr) {
    *number = reply.number;
  }
  return reply.status;
}

EFI_STATUS NetNamespace::OpenSocket(int type, UniqueFd *out) {
  EFI_STATUS status = Call(kOpSocket, {std::to_string(type)}, nullptr, out);
  // A success that brought no descriptor is turned into EFI_DEVICE_ERROR, so callers can rely on a
  // valid socket whenever the status is good.
  return EFI_ERROR(status) || out->Valid() ? status : EFI_DEVICE_ERROR;
}

EFI_STATUS NetNamespace::OpenLinkSocket(UINT16 port, UniqueFd *out) {
  EFI_STATUS status = Call(kOpLinkSocket, {std::to_string(port)}, nullptr, out);
  return EFI_ERROR(status) || out->Valid() ? status : EFI_DEVICE_ERROR;
}

EFI_STATUS NetNamespace::OpenPacketSocket(const UINT8 *mac, UniqueFd *out) {
  // Six pairs of digits, five colons and the terminator make 18.
  char text[18];
  std::snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  EFI_STATUS status = Call(kOpPacketSocket, {text}, nullptr, out);
  return EFI_ERROR(status) || out->Valid() ? status : EFI_DEVICE_ERROR;
}

EFI_STATUS NetNamespace::AddStationAddress(const EFI_IPv4_ADDRESS &address) {
  // The key is the raw address bytes, used only to recognise a repeat. It is recorded after
  // success alone, so a failed addition is tried again next time.
  UINT32 key = 0;
  std::memcpy(&key, address.Addr, 4);
  if (stations_.count(key) != 0) {
    return EFI_SUCCESS;
  }
  EFI_STATUS status = Call(kOpAddAddress, {AddressText(address) + "/" + std::to_string(kPrefixLength)}, nullptr, nullptr);
  if (!EFI_ERROR(status)) {
    stations_.insert(key);
  }
  return status;
}

EFI_STATUS NetNamespace::StartPeer(const std::vector<std::string> &argv, const std::string &workDir,
                                   const std::string &logPath, std::chrono::seconds lifetime, pid_t *pid) {
  if (argv.empty() || pid == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  std::vector<std::string> args{workDir, logPath, std::to_string(lifetime.count())};
  args.insert(args.end(), argv.begin(), argv.end());
  // Stays 0 when no peer was started, and the caller's pid is set to it even then.
  INT64 number = 0;
  EFI_STATUS status = Call(kOpStartPeer, args, &number, nullptr);
  *pid = (pid_t)number;
  return status;
}

// A peer already stopped at its lifetime limit is no longer in the helper's list, so this gives
// EFI_NOT_FOUND.
EFI_STATUS NetNamespace::StopPeer(pid_t pid) { return Call(kOpStopPeer, {std::to_string(pid)}, nullptr, nullptr); }

}  // namespace vexo::host
