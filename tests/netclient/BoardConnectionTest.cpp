// The first steps of an internet update on the board's network in the project's namespace: a
// lease from dnsmasq through NetCableProtocol, the update host resolved through NetDnsProtocol
// against the same dnsmasq, and a Tcp4Session connected to the address it gave.
#include "NetClientWorld.h"

#include "engine/core/Memory.h"
#include "net/BoardNetwork.h"
#include "update/net/NetCableProtocol.h"
#include "update/net/NetDnsProtocol.h"
#include "update/net/Tcp4Session.h"

#include <fstream>

namespace vexo::test {
namespace {

// The fixture brings up the board's network as the world's only added NIC, and the test then walks
// one chain on it in which each step feeds the next. The lease gives the station address, mask and
// routes for DNS and TCP, and the lookup leaves the host's address in gServerAddress. Session
// state travels partly through globals, so the order of the assignments and calls matters.
class BoardConnectionTest : public NetClientWorld {
 protected:
  void AddNics() override {
    std::filesystem::create_directories(TempDir() / "update" / "pub");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the network is started on its folder.
    std::ofstream(TempDir() / "update" / "pub" / "idx.txt") << "BIOS 0410";
    host::BoardNetworkOptions options;
    options.mode = host::BoardNetworkMode::Namespace;
    options.updateServerDir = (TempDir() / "update").string();
    options.logDir = TempDir().string();
    std::string why;
    board_ = host::BoardNetwork::Start(options, &why);
    // GTEST_SKIP returns from AddNics with board_ still null, and TearDown runs even then.
    if (!board_) GTEST_SKIP() << "the board's network cannot run here: " << why;
    EFI_HANDLE nic = nullptr;
    ASSERT_EQ(board_->Install(platform(), &nic), EFI_SUCCESS);
    AddNicHandle(nic);
  }
  // The DNS session is released while the platform it was opened on still stands, and the network
  // goes last because its NIC was installed on that platform.
  void TearDown() override {
    ReleaseDnsSession(gDnsSession);
    NetClientWorld::TearDown();
    board_.reset();
  }

  std::unique_ptr<host::BoardNetwork> board_;
};

TEST_F(BoardConnectionTest, ALeaseTheUpdateHostsAddressAndAConnectionToIt) {
  NetCableProtocol cable = MakeNetCableProtocol();
  cable.ImageHandle = Agent();
  UINTN count = 0;
  EFI_HANDLE *devices = nullptr;
  ASSERT_EQ(cable.DeviceHandle(&cable, &count, &devices), EFI_SUCCESS);
  ASSERT_EQ(count, 1u);
  // The handle is copied out first, because the array belongs to the caller and is freed on the
  // next line.
  EFI_HANDLE device = devices[0];
  bs()->FreePool(devices);
  NetIpConfig lease{};
  ASSERT_EQ(cable.Start(&cable, device, &lease), EFI_SUCCESS);
  EXPECT_EQ(lease.ClientAddress.Addr[0], 10);
  EXPECT_GE(lease.ClientAddress.Addr[3], 100);
  EXPECT_LE(lease.ClientAddress.Addr[3], 150);
  EXPECT_TRUE(host::SameIpv4(lease.SubnetMask, host::Ipv4(255, 255, 255, 0)));
  ASSERT_EQ(lease.RouteTableSize, 1u);
  EXPECT_TRUE(host::SameIpv4(lease.RouteTable[0].GatewayAddress, host::NetNamespace::kPeerAddress));

  // The name server the namespace offers; the route through the router is added.
  NetDnsProtocol dns = MakeNetDnsProtocol();
  dns.ImageHandle = Agent();
  // DNSInit takes only the mask as an argument, so the station and server addresses are put in
  // their globals before it is called.
  gStationAddress = lease.ClientAddress;
  gDnsServerAddress = board_->Resolver();
  DnsSession *session = nullptr;
  ASSERT_EQ(dns.DNSInit(&dns, &session, &lease.SubnetMask), EFI_SUCCESS);
  ASSERT_EQ(dns.DNSConnect(&dns, device, &lease, session), EFI_SUCCESS);
  CHAR8 host[] = "update1.vexo.test";
  ASSERT_EQ(dns.GetIPbyName(&dns, session, host), EFI_SUCCESS);
  EXPECT_TRUE(host::SameIpv4(gServerAddress, host::NetNamespace::kPeerAddress));

  auto *tcp = (Tcp4Session *)AllocateZeroPool(sizeof(Tcp4Session));
  PrepareTcp4Session(tcp, kTcp4SessionNotify, &lease.ClientAddress, &lease.SubnetMask);
  gTcp4Session = tcp;
  gNetDeviceHandle = device;
  EFI_TCP4_CONFIG_DATA *config = nullptr;
  ASSERT_EQ(OpenTcp4Instance(Agent(), tcp), EFI_SUCCESS);
  ASSERT_EQ(InitializeInstanceData(tcp), EFI_SUCCESS);
  ASSERT_EQ(ConfigureTcp4Instance(&config, tcp), EFI_SUCCESS);
  ASSERT_EQ(AddHttpRouteTable(tcp, &lease), EFI_SUCCESS);
  ASSERT_EQ(Tcp4Connect(tcp), EFI_SUCCESS);
  ASSERT_EQ(WaitTcp4Connect(tcp), EFI_SUCCESS);
  static const CHAR8 kRequest[] = "GET /pub/idx.txt HTTP/1.1\r\nHost: update1.vexo.test\r\n\r\n";
  ASSERT_EQ(HttpTransmit(kRequest, tcp), EFI_SUCCESS);
  std::string response;
  // TCP is a byte stream, so headers and body may come in one piece or several. The pieces are
  // joined until the body text shows up, and a failed or timed-out receive ends the loop through
  // its ASSERT.
  while (response.find("BIOS 0410") == std::string::npos) {
    ASSERT_EQ(Tcp4Receive(tcp), EFI_SUCCESS);
    ASSERT_EQ(WaitTcp4Receive(tcp), EFI_SUCCESS) << response;
    response.append((const char *)tcp->RxData.FragmentTable[0].FragmentBuffer, tcp->RxData.FragmentTable[0].FragmentLength);
  }
  EXPECT_NE(response.find(" 200 OK"), std::string::npos);
  EXPECT_EQ(Tcp4Close(Agent(), tcp), EFI_SUCCESS);

  // The session's contents go before the structure that holds them, and the lease's route table is
  // freed only after the connection that used it is closed.
  ReleaseTcp4SessionData(tcp);
  FreeAndClear(&tcp);
  FreeAndClear(&config);
  FreeAndClear(&lease.RouteTable);
}

}  // namespace
}  // namespace vexo::test
