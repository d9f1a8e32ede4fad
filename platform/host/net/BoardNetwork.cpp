/*
 * Runs real name, address and web servers as child processes and joins a simulated board's NIC to
 * them. Start picks the peers by mode and waits until the required ones accept connections;
 * Install is then called for the Platform of each boot and only describes the NIC and its address
 * mapping. In loopback mode Install maps the ports chosen during the start, dnsPort_ and
 * httpPort_. The object owns the peers, and its destructor stops them, also after a start that
 * failed halfway.
 */
#include "net/BoardNetwork.h"

#include "net/ChildProcess.h"
#include "net/HostNetwork.h"
#include "Platform.h"
#include "VariableStore.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace vexo::host {
namespace {

constexpr std::chrono::seconds kStartLimit{10};

std::string Dotted(const EFI_IPv4_ADDRESS &a) {
  return std::to_string(a.Addr[0]) + "." + std::to_string(a.Addr[1]) + "." + std::to_string(a.Addr[2]) + "." +
         std::to_string(a.Addr[3]);
}

// A port free on 127.0.0.1 for TCP and UDP at the time of the call; 0 when none was found.
UINT16 FreePort() {
  // Port 0 lets the kernel choose a TCP port, getsockname puts the number into address, and the
  // UDP bind then tries the same number. If another UDP socket holds it, the next attempt asks
  // again. Both descriptors close on return, which leaves the number for the server to bind.
  for (int attempt = 0; attempt < 20; ++attempt) {
    UniqueFd tcp(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = ToSockaddr({{{127, 0, 0, 1}}, 0});
    socklen_t size = sizeof(address);
    if (::bind(tcp.Get(), reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        ::getsockname(tcp.Get(), reinterpret_cast<sockaddr *>(&address), &size) != 0) {
      continue;
    }
    UniqueFd udp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (::bind(udp.Get(), reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) {
      return ntohs(address.sin_port);
    }
  }
  return 0;
}

std::vector<std::string> DnsmasqArgs(const std::vector<std::string> &hosts, const EFI_IPv4_ADDRESS &answer) {
  // Staying in the foreground keeps the forked pid that of the server itself, so it can be stopped
  // by that pid. The empty config file, --no-hosts and --no-resolv keep the machine's own DNS
  // settings, host names and upstream servers out of the answers, so results do not depend on the
  // machine.
  std::vector<std::string> args = {"dnsmasq", "--keep-in-foreground", "--conf-file=/dev/null", "--no-hosts",
                                   "--no-resolv", "--pid-file=", "--user=root", "--group=", "--log-facility=-"};
  for (const std::string &host : hosts) {
    args.push_back("--address=/" + host + "/" + Dotted(answer));
  }
  return args;
}

std::vector<std::string> HttpArgs(const std::string &bind, const std::string &dir, UINT16 port) {
  return {"python3", "-m", "http.server", "--bind", bind, "--protocol", "HTTP/1.1", "--directory", dir,
          std::to_string(port)};
}

}  // namespace

std::unique_ptr<BoardNetwork> BoardNetwork::Start(const BoardNetworkOptions &options, std::string *why) {
  std::unique_ptr<BoardNetwork> network(new BoardNetwork(options));
  EFI_STATUS status = EFI_SUCCESS;
  if (options.mode == BoardNetworkMode::Namespace) {
    status = network->StartNamespacePeers(why);
  } else if (options.mode == BoardNetworkMode::Loopback) {
    status = network->StartLoopbackPeers(why);
  }
  // On failure network is destroyed here, and its destructor stops whatever peers had already
  // started.
  return EFI_ERROR(status) ? nullptr : std::move(network);
}

BoardNetwork::~BoardNetwork() {
  for (pid_t pid : loopbackPeers_) {
    StopChildProcess(pid);
  }
  ns_.reset();  // the helper stops the namespace's peers
}

std::string BoardNetwork::LogPath(const std::string &name) const {
  return options_.logDir.empty() ? std::string() : options_.logDir + "/" + name + ".log";
}

EFI_STATUS BoardNetwork::StartNamespacePeers(std::string *why) {
  // Checked before the namespace is made. python3 is required here even with no update folder;
  // loopback mode asks for it only when there is one.
  for (const char *program : {"dnsmasq", "python3"}) {
    if (!FindProgram(program)) {
      *why = std::string(program) + " is not installed";
      return EFI_NOT_FOUND;
    }
  }
  std::unique_ptr<NetNamespace> ns = NetNamespace::Start(why);
  if (!ns) {
    return EFI_UNSUPPORTED;
  }
  ns_ = std::move(ns);
  const std::string self = Dotted(NetNamespace::kPeerAddress);
  std::vector<std::string> dnsmasq = DnsmasqArgs(options_.updateHosts, NetNamespace::kPeerAddress);
  dnsmasq.insert(dnsmasq.end(), {"--interface=vx1", "--bind-interfaces", "--no-ping",
                                 "--dhcp-range=10.77.0.100,10.77.0.150,255.255.255.0,1h", "--dhcp-option=3," + self,
                                 "--dhcp-option=6," + self, "--dhcp-leasefile=/dev/null"});
  // Each start overwrites pid: these peers are stopped through ns_, so their pids are not kept.
  pid_t pid = 0;
  if (EFI_ERROR(ns_->StartPeer(dnsmasq, "", LogPath("dnsmasq"), std::chrono::seconds(0), &pid))) {
    *why = "dnsmasq did not start in the namespace";
    return EFI_DEVICE_ERROR;
  }
  // vx0 needs an address of the subnet to see the servers come up; .2 is outside the lease range.
  if (EFI_ERROR(ns_->AddStationAddress(EFI_IPv4_ADDRESS{{10, 77, 0, 2}}))) {
    *why = "no address for the namespace's side of the wire";
    return EFI_DEVICE_ERROR;
  }
  auto open = [this] {
    UniqueFd fd;
    ns_->OpenSocket(SOCK_STREAM, &fd);
    return fd;
  };
  // dnsmasq serves DNS over TCP as well as UDP, so a TCP connection to port 53 shows that it is
  // up.
  if (!WaitForStreamListener(ToSockaddr({NetNamespace::kPeerAddress, 53}), open, kStartLimit)) {
    *why = "dnsmasq did not come up in the namespace";
    return EFI_TIMEOUT;
  }
  // The PPPoE access concentrator, when installed: it answers discovery (PADI) on vx1.
  if (FindProgram("pppoe-server")) {
    // The result is ignored, so a failed start here does not cost the board its network.
    ns_->StartPeer({"pppoe-server", "-F", "-I", "vx1", "-S", "BIOS", "-C", "vexo-ac"}, "", LogPath("pppoe"),
                   std::chrono::seconds(0), &pid);
  }
  if (!options_.updateServerDir.empty()) {
    if (EFI_ERROR(ns_->StartPeer(HttpArgs(self, options_.updateServerDir, 80), "", LogPath("http"),
                                 std::chrono::seconds(0), &pid)) ||
        !WaitForStreamListener(ToSockaddr({NetNamespace::kPeerAddress, 80}), open, kStartLimit)) {
      *why = "the HTTP server did not come up in the namespace";
      return EFI_TIMEOUT;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS BoardNetwork::StartLoopbackPeers(std::string *why) {
  std::optional<std::string> dnsmasq = FindProgram("dnsmasq");
  std::optional<std::string> python = FindProgram("python3");
  if (!dnsmasq || (!options_.updateServerDir.empty() && !python)) {
    *why = !dnsmasq ? "dnsmasq is not installed" : "python3 is not installed";
    return EFI_NOT_FOUND;
  }
  auto open = [] { return UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)); };
  dnsPort_ = FreePort();
  std::vector<std::string> args = DnsmasqArgs(options_.updateHosts, kLoopbackServer);
  // SpawnChildProcess runs argv[0] as a path without searching PATH, so the found path replaces
  // the bare name.
  args[0] = *dnsmasq;
  args.insert(args.end(), {"--listen-address=127.0.0.1", "--bind-interfaces", "--port=" + std::to_string(dnsPort_)});
  pid_t pid = SpawnChildProcess(args, "", LogPath("dnsmasq"));
  // Recorded before the wait, so that the destructor also stops a server that never came up.
  if (pid > 0) loopbackPeers_.push_back(pid);
  // A zero port or a failed fork ends here at once, without the ten-second wait.
  if (dnsPort_ == 0 || pid <= 0 || !WaitForStreamListener(ToSockaddr({{{127, 0, 0, 1}}, dnsPort_}), open, kStartLimit)) {
    *why = "dnsmasq did not come up on 127.0.0.1";
    return EFI_TIMEOUT;
  }
  if (!options_.updateServerDir.empty()) {
    // httpPort_ stays 0 when there is no update folder, and Install then maps no HTTP endpoint.
    httpPort_ = FreePort();
    args = HttpArgs("127.0.0.1", options_.updateServerDir, httpPort_);
    args[0] = *python;
    pid = SpawnChildProcess(args, "", LogPath("http"));
    if (pid > 0) loopbackPeers_.push_back(pid);
    if (httpPort_ == 0 || pid <= 0 || !WaitForStreamListener(ToSockaddr({{{127, 0, 0, 1}}, httpPort_}), open, kStartLimit)) {
      *why = "the HTTP server did not come up on 127.0.0.1";
      return EFI_TIMEOUT;
    }
  }
  return EFI_SUCCESS;
}

bool BoardNetwork::StackEnabled(Platform &platform) {
  static constexpr EFI_GUID kNetworkStackGuid = {
      0xd1405d16, 0x7afc, 0x4695, {0xbb, 0x12, 0x41, 0x45, 0x9d, 0x36, 0x95, 0xa2}};
  constexpr UINT32 kAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
  UINT8 bytes[8] = {};
  UINTN size = sizeof(bytes);
  VariableStore &store = platform.Variables();
  const EFI_STATUS status = store.Get(u"NetworkStackVar", &kNetworkStackGuid, nullptr, &size, bytes);
  if (status == EFI_NOT_FOUND) {
    const UINT8 off[8] = {};
    store.Set(u"NetworkStackVar", &kNetworkStackGuid, kAttributes, sizeof(off), off);
    return false;
  }
  // Any other read error counts as switched off and leaves the variable as it is; only
  // EFI_NOT_FOUND creates it.
  return !EFI_ERROR(status) && size >= 1 && bytes[0] == 1;
}

EFI_STATUS BoardNetwork::Install(Platform &platform, EFI_HANDLE *nic) {
  if (options_.mode == BoardNetworkMode::None) {
    return EFI_SUCCESS;
  }
  HostNetwork &network = AttachHostNetwork(platform);
  NicOptions options;
  if (options_.mode == BoardNetworkMode::Namespace) {
    options.sockets = SocketBackendKind::Namespace;
    options.frames = FrameBackendKind::Packet;
    options.ns = ns_;
  } else {
    options.stationAddress = EFI_IPv4_ADDRESS{{192, 0, 2, 10}};
    options.subnetMask = EFI_IPv4_ADDRESS{{255, 255, 255, 0}};
    options.gateway = EFI_IPv4_ADDRESS{{192, 0, 2, 1}};
    EFI_STATUS status = network.Map().Add({kLoopbackResolver, 53}, {{{127, 0, 0, 1}}, dnsPort_});
    if (!EFI_ERROR(status) && httpPort_ != 0) {
      status = network.Map().Add({kLoopbackServer, 80}, {{{127, 0, 0, 1}}, httpPort_});
    }
    if (EFI_ERROR(status)) {
      return status;
    }
  }
  return network.AddNic(options, nic);
}

EFI_IPv4_ADDRESS BoardNetwork::Resolver() const {
  return options_.mode == BoardNetworkMode::Namespace ? NetNamespace::kPeerAddress : kLoopbackResolver;
}

}  // namespace vexo::host
