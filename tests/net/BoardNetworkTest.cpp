// The board's network end to end: in the namespace a lease from dnsmasq through DHCP4, the update
// host resolved by it through UDP4 and a file of the update folder fetched through TCP4; on
// loopback the same name and file through the port map.
#include "NetFixture.h"

#include "net/BoardNetwork.h"

#include <uefi/Dhcp4.h>

#include <fstream>

namespace vexo::test {
namespace {

// Runs the board's network the way a boot client would use it, once per BoardNetworkMode. The base
// SetUp calls AddNics, which writes the served file, starts the board and registers its NIC as
// index 0; the test body then chains Station, Resolve and an HTTP GET. Each step feeds the next:
// the station address configures the UDP4 and TCP4 children, and the resolved address becomes the
// TCP4 peer. An all-zero address from Resolve means that no usable answer came.
class BoardNetworkTest : public NetFixture, public ::testing::WithParamInterface<host::BoardNetworkMode> {
 protected:
  void AddNics() override {
    std::filesystem::create_directories(TempDir() / "update" / "pub");
    // The temporary stream is destroyed at the end of this statement, so the nine bytes are
    // written out before the board starts. The body check at the end expects them without a
    // newline.
    std::ofstream(TempDir() / "update" / "pub" / "idx.txt") << "BIOS 0410";
    host::BoardNetworkOptions options;
    options.mode = GetParam();
    options.updateServerDir = (TempDir() / "update").string();
    options.logDir = TempDir().string();
    std::string why;
    board_ = host::BoardNetwork::Start(options, &why);
    // A skip here returns from AddNics alone; the base SetUp carries on with no NIC registered,
    // and the test body is not run.
    if (!board_) {
      GTEST_SKIP() << "the board's network cannot run here: " << why;
    }
    EFI_HANDLE nic = nullptr;
    ASSERT_EQ(board_->Install(platform(), &nic), EFI_SUCCESS);
    AddNicHandle(nic);
  }

  // The station address: a DHCP lease in the namespace, the NIC's static one on loopback.
  EFI_IPv4_ADDRESS Station() {
    if (GetParam() != host::BoardNetworkMode::Namespace) {
      return host::Ipv4(192, 0, 2, 10);
    }
    EFI_HANDLE child = nullptr;
    auto *dhcp = OpenChild<EFI_DHCP4_PROTOCOL>(0, EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_DHCP4_PROTOCOL_GUID,
                                               &child);
    EFI_DHCP4_CONFIG_DATA config{};
    EXPECT_EQ(dhcp->Configure(dhcp, &config), EFI_SUCCESS);
    // With no completion event Start returns once the exchange has ended, so the mode data can be
    // read straight away.
    EXPECT_EQ(dhcp->Start(dhcp, nullptr), EFI_SUCCESS);
    EFI_DHCP4_MODE_DATA mode{};
    EXPECT_EQ(dhcp->GetModeData(dhcp, &mode), EFI_SUCCESS);
    EXPECT_EQ(mode.State, Dhcp4Bound);
    EXPECT_TRUE(host::SameIpv4(mode.RouterAddress, host::NetNamespace::kPeerAddress));
    EXPECT_EQ(CloseChild(0, EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_DHCP4_PROTOCOL_GUID, child), EFI_SUCCESS);
    return mode.ClientAddress;
  }

  // The update host's address, asked of the board's resolver over UDP4.
  EFI_IPv4_ADDRESS Resolve(const EFI_IPv4_ADDRESS &station, const std::string &name) {
    EFI_HANDLE child = nullptr;
    auto *udp = OpenChild<EFI_UDP4_PROTOCOL>(0, EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_UDP4_PROTOCOL_GUID, &child);
    EFI_UDP4_CONFIG_DATA config{};
    config.StationAddress = station;
    config.SubnetMask = host::Ipv4(255, 255, 255, 0);
    config.RemoteAddress = board_->Resolver();
    config.RemotePort = 53;
    EXPECT_EQ(udp->Configure(udp, &config), EFI_SUCCESS);
    std::vector<UINT8> query = DnsQuery(0x0410, name);
    EFI_UDP4_TRANSMIT_DATA tx{nullptr, nullptr, (UINT32)query.size(), 1, {{(UINT32)query.size(), query.data()}}};
    bool sent = false;
    bool received = false;
    EFI_UDP4_COMPLETION_TOKEN txToken{FlagEvent(&sent), EFI_SUCCESS, {}};
    txToken.Packet.TxData = &tx;
    EFI_UDP4_COMPLETION_TOKEN rxToken{FlagEvent(&received), EFI_SUCCESS, {}};
    EXPECT_EQ(udp->Transmit(udp, &txToken), EFI_SUCCESS);
    EXPECT_EQ(udp->Receive(udp, &rxToken), EFI_SUCCESS);
    EFI_IPv4_ADDRESS answer{};
    if (PollUntil(received, [&] { udp->Poll(udp); }) && rxToken.Status == EFI_SUCCESS) {
      const EFI_UDP4_RECEIVE_DATA *rx = rxToken.Packet.RxData;
      const UINT8 *reply = static_cast<const UINT8 *>(rx->FragmentTable[0].FragmentBuffer);
      // One answer adds 16 bytes to the echoed question: name pointer 2, type 2, class 2, TTL 4,
      // length 2 and address 4. For update1.vexo.test the query is 35 bytes, so the reply needs
      // 51, and with the answer last the address starts at offset 47. Byte 7 is the low byte of
      // the answer count.
      if (rx->DataLength >= query.size() + 16 && reply[7] == 1) {
        std::memcpy(answer.Addr, reply + rx->DataLength - 4, 4);
      }
      // Signalling gives the receive buffer back to the driver, so the address has to be copied
      // out before this.
      bs()->SignalEvent(rx->RecycleSignal);
    }
    return answer;
  }

  std::unique_ptr<host::BoardNetwork> board_;
};

TEST_P(BoardNetworkTest, ResolvesTheUpdateHostAndFetchesAFileFromIt) {
  const EFI_IPv4_ADDRESS station = Station();
  const EFI_IPv4_ADDRESS server = Resolve(station, "update1.vexo.test");
  ASSERT_FALSE(host::IsZeroIpv4(server)) << "no answer for update1.vexo.test";

  EFI_HANDLE child = nullptr;
  auto *tcp = OpenChild<EFI_TCP4_PROTOCOL>(0, EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_TCP4_PROTOCOL_GUID, &child);
  EFI_TCP4_CONFIG_DATA config{};
  config.TimeToLive = 128;
  config.AccessPoint.StationAddress = station;
  config.AccessPoint.SubnetMask = host::Ipv4(255, 255, 255, 0);
  config.AccessPoint.RemoteAddress = server;
  config.AccessPoint.RemotePort = 80;
  config.AccessPoint.ActiveFlag = TRUE;
  ASSERT_EQ(tcp->Configure(tcp, &config), EFI_SUCCESS);
  ASSERT_EQ(ConnectAndWait(tcp), EFI_SUCCESS);
  ASSERT_EQ(SendAndWait(tcp, "GET /pub/idx.txt HTTP/1.1\r\nHost: update1.vexo.test\r\n\r\n"), EFI_SUCCESS);
  std::string body;
  EXPECT_EQ(ReadResponse(tcp, &body).substr(0, 15), "HTTP/1.1 200 OK");
  EXPECT_EQ(body, "BIOS 0410");
}

// The last argument turns the mode into the test name's suffix, which must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(Modes, BoardNetworkTest,
                         ::testing::Values(host::BoardNetworkMode::Loopback, host::BoardNetworkMode::Namespace),
                         [](const ::testing::TestParamInfo<host::BoardNetworkMode> &mode) {
                           return mode.param == host::BoardNetworkMode::Namespace ? "Namespace" : "Loopback";
                         });

}  // namespace
}  // namespace vexo::test
