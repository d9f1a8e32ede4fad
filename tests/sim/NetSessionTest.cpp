// vexo-sim's --net: the demo board booted with NIC 0 in the project's namespace, where a driver of
// the board gets a lease from dnsmasq through the NIC's DHCP4, a PADO from pppoe-server through
// its MNP and a file of --update-server's folder through its TCP4; on loopback the NIC is there with its static address, with none there is no NIC; and
// after the session no peer is left.
#include <uefi/Dhcp4.h>
#include <uefi/ManagedNetwork.h>
#include <uefi/ServiceBinding.h>
#include <uefi/Tcp4.h>

#include <unistd.h>

#include <fstream>

#include "BoardSessionFixture.h"
#include "board/data/BoardNetworkSettings.h"
#include "net/ChildProcess.h"
#include "net/NetNamespace.h"
#include "support/net/PppoeFrames.h"

namespace vexo::sim {
namespace {

// What the board's network driver saw at its start.
struct NetProbe {
  UINTN nics = 0;
  EFI_STATUS dhcp = EFI_NOT_STARTED;
  EFI_DHCP4_MODE_DATA lease{};
  std::vector<UINT8> nameServers;  // option 6 of the reply
  std::vector<UINT8> pado;  // the PPPoE payload of the answer, empty when none came
  std::string http;         // what the update server sent for /idx.txt
};

VOID EFIAPI SetFlag(EFI_EVENT, VOID *Context) { *static_cast<bool *>(Context) = true; }

// A child of the NIC's service binding, opened as its protocol.
template <typename Protocol>
Protocol *OpenChild(EFI_BOOT_SERVICES *bs, EFI_HANDLE nic, EFI_GUID binding, EFI_GUID protocol, EFI_HANDLE image) {
  VOID *iface = nullptr;
  if (EFI_ERROR(bs->HandleProtocol(nic, &binding, &iface))) return nullptr;
  auto *sb = static_cast<EFI_SERVICE_BINDING_PROTOCOL *>(iface);
  EFI_HANDLE child = nullptr;
  if (EFI_ERROR(sb->CreateChild(sb, &child))) return nullptr;
  if (EFI_ERROR(bs->OpenProtocol(child, &protocol, &iface, image, nic, EFI_OPEN_PROTOCOL_BY_DRIVER))) return nullptr;
  return static_cast<Protocol *>(iface);
}

void LeaseThroughDhcp4(EFI_BOOT_SERVICES *bs, EFI_HANDLE nic, EFI_HANDLE image, NetProbe *probe) {
  auto *dhcp = OpenChild<EFI_DHCP4_PROTOCOL>(bs, nic, EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID,
                                             EFI_DHCP4_PROTOCOL_GUID, image);
  if (dhcp == nullptr) return;
  EFI_DHCP4_CONFIG_DATA config{};
  probe->dhcp = dhcp->Configure(dhcp, &config);
  if (!EFI_ERROR(probe->dhcp)) probe->dhcp = dhcp->Start(dhcp, nullptr);
  if (EFI_ERROR(probe->dhcp) || EFI_ERROR(dhcp->GetModeData(dhcp, &probe->lease))) return;
  const EFI_DHCP4_PACKET *reply = probe->lease.ReplyPacket;
  if (reply == nullptr) return;
  const UINT8 *options = reply->Dhcp4.Option;
  const UINT32 size = reply->Length > sizeof(EFI_DHCP4_HEADER) + 4 ? reply->Length - sizeof(EFI_DHCP4_HEADER) - 4 : 0;
  for (UINT32 at = 0; at < size && options[at] != 255;) {
    if (options[at] == 0) {
      ++at;
      continue;
    }
    if (at + 2 > size || at + 2 + options[at + 1] > size) break;
    if (options[at] == 6) probe->nameServers.assign(options + at + 2, options + at + 2 + options[at + 1]);
    at += 2 + options[at + 1];
  }
}

// A PADI (service "BIOS") broadcast through MNP, sent again each second
// while pppoe-server may still be starting; the first discovery frame back is the answer.
void PadiThroughMnp(EFI_BOOT_SERVICES *bs, EFI_HANDLE nic, EFI_HANDLE image, NetProbe *probe) {
  auto *mnp = OpenChild<EFI_MANAGED_NETWORK_PROTOCOL>(bs, nic, EFI_MANAGED_NETWORK_SERVICE_BINDING_PROTOCOL_GUID,
                                                      EFI_MANAGED_NETWORK_PROTOCOL_GUID, image);
  if (mnp == nullptr) return;
  EFI_MANAGED_NETWORK_CONFIG_DATA config = test::PppoeDiscoveryConfig();
  if (EFI_ERROR(mnp->Configure(mnp, &config))) return;
  test::BroadcastPadi padi;
  bool received = false;
  bool sent = false;
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN rx{};
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN tx{};
  if (EFI_ERROR(bs->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, SetFlag, &received, &rx.Event)) ||
      EFI_ERROR(bs->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, SetFlag, &sent, &tx.Event)) ||
      EFI_ERROR(mnp->Receive(mnp, &rx))) {
    return;
  }
  for (int attempt = 0; attempt < 60 && !received; ++attempt) {
    sent = false;
    tx.Packet.TxData = &padi.data;
    if (EFI_ERROR(mnp->Transmit(mnp, &tx))) break;
    for (int ms = 0; ms < 1000 && !received; ++ms) mnp->Poll(mnp);
  }
  if (received && rx.Status == EFI_SUCCESS) {
    const EFI_MANAGED_NETWORK_RECEIVE_DATA *answer = rx.Packet.RxData;
    const auto *payload = static_cast<const UINT8 *>(answer->PacketData);
    probe->pado.assign(payload, payload + answer->DataLength);
    bs->SignalEvent(answer->RecycleEvent);
  }
  mnp->Configure(mnp, nullptr);
}

// Polls until the flag is set or a bound of polls (each moves virtual time on when idle).
template <typename PollFn>
bool PollUntil(const bool &flag, PollFn poll) {
  for (int i = 0; i < 20000 && !flag; ++i) poll();
  return flag;
}

// GET /idx.txt from the update server at the namespace's address, from the leased address.
void FetchOverTcp4(EFI_BOOT_SERVICES *bs, EFI_HANDLE nic, EFI_HANDLE image, NetProbe *probe) {
  auto *tcp = OpenChild<EFI_TCP4_PROTOCOL>(bs, nic, EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_TCP4_PROTOCOL_GUID,
                                           image);
  if (tcp == nullptr) return;
  EFI_TCP4_CONFIG_DATA config{};
  config.TimeToLive = 64;
  config.AccessPoint.StationAddress = probe->lease.ClientAddress;
  config.AccessPoint.SubnetMask = probe->lease.SubnetMask;
  config.AccessPoint.RemoteAddress = host::NetNamespace::kPeerAddress;
  config.AccessPoint.RemotePort = 80;
  config.AccessPoint.ActiveFlag = TRUE;
  bool done = false;
  EFI_TCP4_CONNECTION_TOKEN connect{};
  if (EFI_ERROR(tcp->Configure(tcp, &config)) ||
      EFI_ERROR(bs->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, SetFlag, &done, &connect.CompletionToken.Event)) ||
      EFI_ERROR(tcp->Connect(tcp, &connect)) || !PollUntil(done, [&] { tcp->Poll(tcp); }) ||
      EFI_ERROR(connect.CompletionToken.Status)) {
    return;
  }
  std::string request = "GET /idx.txt HTTP/1.1\r\nHost: update1.vexo.test\r\nConnection: close\r\n\r\n";
  EFI_TCP4_TRANSMIT_DATA tx{TRUE, FALSE, (UINT32)request.size(), 1, {{(UINT32)request.size(), request.data()}}};
  EFI_TCP4_IO_TOKEN io{{connect.CompletionToken.Event, EFI_SUCCESS}, {}};
  io.Packet.TxData = &tx;
  done = false;
  if (EFI_ERROR(tcp->Transmit(tcp, &io)) || !PollUntil(done, [&] { tcp->Poll(tcp); })) return;
  // The server closes after its answer: segments until then.
  for (int segment = 0; segment < 16; ++segment) {
    char buffer[4096];
    EFI_TCP4_RECEIVE_DATA rx{FALSE, sizeof(buffer), 1, {{sizeof(buffer), buffer}}};
    io.Packet.RxData = &rx;
    done = false;
    if (EFI_ERROR(tcp->Receive(tcp, &io)) || !PollUntil(done, [&] { tcp->Poll(tcp); }) ||
        EFI_ERROR(io.CompletionToken.Status)) {
      break;
    }
    probe->http.append(buffer, rx.DataLength);
  }
}

// Processes this test process started that are still there (the namespace helper, peers).
int ChildProcesses() {
  int count = 0;
  for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream status(entry.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("PPid:", 0) == 0) {
        count += std::stoi(line.substr(5)) == ::getpid();
        break;
      }
    }
  }
  return count;
}

class NetSession : public BoardSession {
 protected:
  // The board puts its NIC on a boot only with its network stack switched on.
  void SetUp() override {
    BoardSession::SetUp();
    constexpr EFI_GUID kNetworkStackGuid = {0xd1405d16, 0x7afc, 0x4695, {0xbb, 0x12, 0x41, 0x45, 0x9d, 0x36, 0x95, 0xa2}};
    WriteVariable(u"NetworkStackVar", kNetworkStackGuid, {1, 0, 0, 0, 0, 0, 0, 0});
  }

  // The board's network driver: counts the NICs and, in the namespace, asks for a lease and
  // sends a PADI on NIC 0.
  void ProbeAtStart(bool exchange) {
    options.hostDrivers.push_back([this, exchange](EFI_HANDLE image, EFI_SYSTEM_TABLE *st) -> EFI_STATUS {
      EFI_BOOT_SERVICES *bs = st->BootServices;
      EFI_GUID binding = EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID;
      UINTN count = 0;
      EFI_HANDLE *nics = nullptr;
      if (EFI_ERROR(bs->LocateHandleBuffer(ByProtocol, &binding, nullptr, &count, &nics))) return EFI_SUCCESS;
      probe.nics = count;
      if (exchange && count > 0) {
        LeaseThroughDhcp4(bs, nics[0], image, &probe);
        PadiThroughMnp(bs, nics[0], image, &probe);
        if (probe.dhcp == EFI_SUCCESS) FetchOverTcp4(bs, nics[0], image, &probe);
      }
      bs->FreePool(nics);
      return EFI_SUCCESS;
    });
  }

  NetProbe probe;
};

TEST_F(NetSession, InTheNamespaceTheBoardsNicGetsALeaseAPadoAndTheUpdateFolder) {
  std::string why;
  if (!host::NetNamespace::Start(&why)) GTEST_SKIP() << "no network namespace here: " << why;
  for (const char *peer : {"dnsmasq", "python3"}) {
    if (!host::FindProgram(peer)) GTEST_SKIP() << peer << " is not installed (./vexo installs it)";
  }
  std::filesystem::create_directories(dir / "update");
  std::ofstream(dir / "update" / "idx.txt") << "BIOS 0410";
  options.net = host::BoardNetworkMode::Namespace;
  options.updateServerDir = (dir / "update").string();
  ProbeAtStart(true);
  SessionResult r = Run("+60s quit\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << (r.failures.empty() ? "" : r.failures[0]);
  EXPECT_TRUE(Shows(r, "Booting VEXO OS")) << r.consoleText;

  ASSERT_EQ(probe.nics, 1u);
  ASSERT_EQ(probe.dhcp, EFI_SUCCESS);
  EXPECT_EQ(probe.lease.State, Dhcp4Bound);
  const UINT8 *client = probe.lease.ClientAddress.Addr;
  EXPECT_TRUE(client[0] == 10 && client[1] == 77 && client[2] == 0 && client[3] >= 100 && client[3] <= 150)
      << int(client[3]);
  EXPECT_TRUE(host::SameIpv4(probe.lease.RouterAddress, host::NetNamespace::kPeerAddress));
  EXPECT_TRUE(host::SameIpv4(probe.lease.SubnetMask, EFI_IPv4_ADDRESS{{255, 255, 255, 0}}));
  EXPECT_TRUE(host::SameIpv4(probe.lease.ServerAddress, host::NetNamespace::kPeerAddress));
  // The lease's name server, the namespace's own address and the board's public resolver agree:
  // the resolver answers for the board's update hosts.
  const UINT8 *resolver = board::kBoardPublicResolver.Addr;
  EXPECT_EQ(probe.nameServers, (std::vector<UINT8>{resolver[0], resolver[1], resolver[2], resolver[3]}));
  EXPECT_TRUE(host::SameIpv4(board::kBoardPublicResolver, host::NetNamespace::kPeerAddress));

  if (!host::FindProgram("pppoe-server")) {
    std::printf("pppoe-server is not installed: the PADI is not tried\n");
  } else {
    ASSERT_GE(probe.pado.size(), 6u) << "no PADO";
    EXPECT_EQ(probe.pado[0], 0x11);
    EXPECT_EQ(probe.pado[1], 0x07);  // PADO
    const auto tags = test::PppoeTags(probe.pado.data(), (UINT32)probe.pado.size());
    EXPECT_NE(std::find(tags.begin(), tags.end(), std::make_pair(UINT16{0x0102}, std::string("vexo-ac"))), tags.end());
    EXPECT_NE(std::find(tags.begin(), tags.end(), std::make_pair(UINT16{0x0101}, std::string("BIOS"))), tags.end());
  }
  // --update-server's folder, served over HTTP/1.1.
  EXPECT_EQ(probe.http.substr(0, 15), "HTTP/1.1 200 OK") << probe.http;
  EXPECT_EQ(probe.http.substr(probe.http.size() >= 9 ? probe.http.size() - 9 : 0), "BIOS 0410") << probe.http;
  EXPECT_EQ(ChildProcesses(), 0) << "a peer outlived the session";
}

TEST_F(NetSession, OnLoopbackTheNicIsThereAndWithNoneThereIsNoNic) {
  if (!host::FindProgram("dnsmasq")) GTEST_SKIP() << "dnsmasq is not installed (./vexo installs it)";
  const struct {
    host::BoardNetworkMode mode;
    UINTN nics;
  } cases[] = {{host::BoardNetworkMode::Loopback, 1}, {host::BoardNetworkMode::None, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.nics);
    options.net = c.mode;
    options.hostDrivers.clear();
    probe = NetProbe{};
    ProbeAtStart(false);
    SessionResult r = Run("+60s quit\n");
    EXPECT_EQ(r.exitCode, 0) << (r.failures.empty() ? "" : r.failures[0]);
    EXPECT_EQ(probe.nics, c.nics);
    EXPECT_EQ(ChildProcesses(), 0) << "a peer outlived the session";
  }
}

TEST_F(NetSession, AnUpdateFolderWithoutANetworkOrThatIsMissingIsRefused) {
  const struct {
    host::BoardNetworkMode mode;
    const char *folder;
    const char *status;
  } cases[] = {{host::BoardNetworkMode::None, "update", "EFI_INVALID_PARAMETER"},
               {host::BoardNetworkMode::Loopback, "missing", "EFI_NOT_FOUND"}};
  std::filesystem::create_directories(dir / "update");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.folder);
    options.net = c.mode;
    options.updateServerDir = (dir / c.folder).string();
    SessionResult r = Run("+60s quit\n");
    EXPECT_EQ(r.exitCode, kExitBadInput);
    ASSERT_FALSE(r.failures.empty());
    EXPECT_NE(r.failures[0].find(c.status), std::string::npos) << r.failures[0];
    EXPECT_EQ(r.boots, 0);
  }
}

}  // namespace
}  // namespace vexo::sim
