// The DHCP4 client: a lease from dnsmasq inside the project's namespace, no lease where nobody
// answers (in virtual time), DestroyChild while Selecting, and the bounded reply reader.
#include "NetFixture.h"

#include "support/net/PeerProcess.h"

#include "net/Dhcp4Message.h"
#include "net/NetNamespace.h"

#include "Clock.h"

#include <uefi/Dhcp4.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace vexo::test {
namespace {

// Drives the DHCP4 protocol through its states and checks the reply parser on raw bytes.
// OpenConfigured takes a child from Stopped to configured; Start then moves it to Selecting, and
// it ends in Init without a lease or in Bound with one. The loopback tests let Stall advance
// virtual time, while the namespace test ties that time to real time because its peer is a
// separate process. The option bytes and the child handle are fixture members, so they outlast the
// helper that sets them up.
class Dhcp4Test : public NetFixture {
 protected:
  EFI_DHCP4_PROTOCOL *OpenConfigured(int nic) {
    auto *dhcp = OpenChild<EFI_DHCP4_PROTOCOL>(nic, EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID,
                                               EFI_DHCP4_PROTOCOL_GUID, &child_);
    // The cable connection's request: subnet mask, router and name server.
    EFI_DHCP4_MODE_DATA mode{};
    EXPECT_EQ(dhcp->GetModeData(dhcp, &mode), EFI_SUCCESS);
    EXPECT_EQ(mode.State, Dhcp4Stopped);
    // Starting from the driver's own ConfigData leaves the other settings as reported and changes
    // just the option list.
    EFI_DHCP4_CONFIG_DATA config = mode.ConfigData;
    config.OptionCount = 1;
    config.OptionList = &option_;
    EXPECT_EQ(dhcp->Configure(dhcp, &config), EFI_SUCCESS);
    return dhcp;
  }

  // Laid out as an option on the wire: code 55, length 3, then the requested codes 1, 3 and 6.
  // option_ views these same bytes as code, length and data.
  UINT8 request_[5] = {55, 3, 1, 3, 6};
  EFI_DHCP4_PACKET_OPTION *option_ = reinterpret_cast<EFI_DHCP4_PACKET_OPTION *>(request_);
  EFI_HANDLE child_ = nullptr;
};

TEST_F(Dhcp4Test, WithNobodyToAnswerStartEndsWithoutALeaseAfterItsRetries) {
  EFI_DHCP4_PROTOCOL *dhcp = OpenConfigured(0);  // a loopback NIC: nothing is broadcast
  bool done = false;
  const UINT64 start = platform().GetClock().NowNanos();
  ASSERT_EQ(dhcp->Start(dhcp, FlagEvent(&done)), EFI_SUCCESS);
  EFI_DHCP4_MODE_DATA mode{};
  ASSERT_EQ(dhcp->GetModeData(dhcp, &mode), EFI_SUCCESS);
  EXPECT_EQ(mode.State, Dhcp4Selecting);
  EXPECT_EQ(dhcp->Start(dhcp, nullptr), EFI_ALREADY_STARTED);
  while (!done) {
    // Each turn moves the virtual clock by half a second, so 28 s of retries take about 56 turns.
    // The end may be noticed up to one turn late, which is why the upper bound below is 28.5 s.
    bs()->Stall(500'000);  // as the cable connection waits
  }
  EXPECT_GE(platform().GetClock().NowNanos() - start, 28'000'000'000u);  // 4 + 8 + 16 s
  EXPECT_LE(platform().GetClock().NowNanos() - start, 28'500'000'000u);
  ASSERT_EQ(dhcp->GetModeData(dhcp, &mode), EFI_SUCCESS);
  EXPECT_EQ(mode.State, Dhcp4Init);
  EXPECT_TRUE(host::IsZeroIpv4(mode.ClientAddress));
  EXPECT_EQ(network().Loopback().Stats().datagramsSent, 0u);

  EXPECT_EQ(dhcp->Start(dhcp, nullptr), EFI_TIMEOUT);  // without an event Start waits itself
}

TEST_F(Dhcp4Test, DestroyChildWhileSelectingStopsAndSignalsTheWaiter) {
  EFI_DHCP4_PROTOCOL *dhcp = OpenConfigured(0);
  bool done = false;
  ASSERT_EQ(dhcp->Start(dhcp, FlagEvent(&done)), EFI_SUCCESS);
  // Ten stalls of 1,000 microseconds make 10 ms, far inside the first 4 s wait, so the child is
  // still Selecting when it is destroyed.
  for (int i = 0; i < 10; ++i) dhcp->GetModeData(dhcp, nullptr), bs()->Stall(1000);
  EXPECT_FALSE(done);
  EXPECT_EQ(CloseChild(0, EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_DHCP4_PROTOCOL_GUID, child_), EFI_SUCCESS);
  // Nothing stalls or polls after CloseChild, so the waiter must have been signalled by the time
  // DestroyChild returned.
  EXPECT_TRUE(done);
}

// Moves NIC 1 into the namespace and leaves NIC 0 on loopback. SetUp fills ns_ before it adds the
// NICs, so PutInNamespace has a namespace to hand over. Clearing the static address means that the
// NIC's address has to come from the lease.
class Dhcp4NamespaceTest : public Dhcp4Test {
 protected:
  bool UsesNamespace() override { return true; }
  void CustomizeNic(int index, host::NicOptions &nic) override {
    if (index == 1) {
      PutInNamespace(nic);
      nic.stationAddress = {};
    }
  }
};

TEST_F(Dhcp4NamespaceTest, DnsmasqLeasesAnAddressWithRouterAndMask) {
  VEXO_REQUIRE_PEER("dnsmasq");
  const std::string log = (TempDir() / "dnsmasq.log").string();
  const std::string leases = (TempDir() / "dnsmasq.leases").string();
  pid_t pid = 0;
  // The empty config file and --no-hosts keep the machine's own settings out, and --port=0 turns
  // DNS off. Running in the foreground keeps pid valid for StopPeer, and --log-dhcp writes the
  // requested-options line that is checked at the end.
  ASSERT_EQ(ns_->StartPeer({"dnsmasq", "--keep-in-foreground", "--conf-file=/dev/null", "--no-hosts", "--no-resolv",
                            "--pid-file=", "--user=root", "--group=", "--port=0", "--interface=vx1", "--bind-interfaces",
                            "--dhcp-range=10.77.0.100,10.77.0.150,255.255.255.0,1h", "--dhcp-option=3,10.77.0.1",
                            "--dhcp-option=6,10.77.0.1", "--no-ping", "--dhcp-leasefile=" + leases,
                            "--log-facility=-", "--log-dhcp"},
                           "", log, std::chrono::seconds(60), &pid),
            EFI_SUCCESS);
  auto logText = [&] {
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    return text.str();
  };
  // Waits at most 500 times 20 ms, or 10 s, rereading the growing log each time. Starting DHCP
  // sooner could spend the client's retries on a server that is not listening yet.
  for (int i = 0; i < 500 && logText().find("DHCP, IP range") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // dnsmasq's start-up, in real time
  }
  ASSERT_NE(logText().find("DHCP, IP range"), std::string::npos) << logText();

  EFI_DHCP4_PROTOCOL *dhcp = OpenConfigured(1);
  bool done = false;
  ASSERT_EQ(dhcp->Start(dhcp, FlagEvent(&done)), EFI_SUCCESS);
  // dnsmasq answers in real time: virtual time is kept from running ahead of it, so a loaded
  // machine's slow answer is not taken for a lost one.
  while (!done) {
    // Stall counts microseconds, so each turn is 10 ms of virtual time against at least 10 ms of
    // real time.
    bs()->Stall(10'000);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EFI_DHCP4_MODE_DATA mode{};
  ASSERT_EQ(dhcp->GetModeData(dhcp, &mode), EFI_SUCCESS);
  // The event also fires when the retries run out, so done alone does not prove a lease.
  ASSERT_EQ(mode.State, Dhcp4Bound) << logText();
  EXPECT_EQ(mode.ClientAddress.Addr[0], 10);
  EXPECT_EQ(mode.ClientAddress.Addr[2], 0);
  EXPECT_GE(mode.ClientAddress.Addr[3], 100);
  EXPECT_LE(mode.ClientAddress.Addr[3], 150);
  EXPECT_TRUE(host::SameIpv4(mode.RouterAddress, host::Ipv4(10, 77, 0, 1)));
  EXPECT_TRUE(host::SameIpv4(mode.ServerAddress, host::Ipv4(10, 77, 0, 1)));
  EXPECT_TRUE(host::SameIpv4(mode.SubnetMask, host::Ipv4(255, 255, 255, 0)));
  EXPECT_EQ(mode.LeaseTime, 3600u);
  ASSERT_NE(mode.ReplyPacket, nullptr);
  EXPECT_EQ(mode.ReplyPacket->Dhcp4.Header.OpCode, 2);
  EXPECT_EQ(mode.ConfigData.OptionCount, 1u);
  // The Parameter Request List went out with the requests.
  EXPECT_NE(logText().find("requested options: 1:netmask, 3:router, 6:dns-server"), std::string::npos) << logText();
  EXPECT_EQ(ns_->StopPeer(pid), EFI_SUCCESS);
}

TEST(Dhcp4ReplyTest, ARepliesOptionsAreReadInsideItsBytes) {
  host::DhcpRequest request;
  request.type = host::DhcpMessageType::Offer;
  request.xid = 0x01020304;
  request.extraOptions = {1, 4, 255, 255, 255, 0, 3, 4, 10, 0, 0, 1};
  // The request builder also serves to make a reply: with type Offer, and the first byte changed
  // from 1 to 2, its output has the layout the parser expects.
  std::vector<UINT8> good = host::BuildDhcpRequest(request);
  good[0] = 2;  // as a BOOTREPLY
  host::DhcpReply reply;
  ASSERT_TRUE(host::ParseDhcpReply(good, &reply));
  EXPECT_EQ(reply.type, host::DhcpMessageType::Offer);
  EXPECT_EQ(reply.xid, 0x01020304u);
  EXPECT_TRUE(host::SameIpv4(reply.router, host::Ipv4(10, 0, 0, 1)));

  struct Case {
    const char *what;
    std::vector<UINT8> bytes;
  };
  std::vector<UINT8> request_op = good;
  request_op[0] = 1;
  std::vector<UINT8> magic = good;
  // The fixed BOOTP header is 236 bytes, so this breaks the first byte of the cookie. The options
  // begin at 240, after its four bytes.
  magic[236] = 0;
  std::vector<UINT8> overrun(good.begin(), good.begin() + 240);
  // The leading 53, 1, 2 is a complete Offer type, so the router option's length is what makes
  // this reply fail.
  overrun.insert(overrun.end(), {53, 1, 2, 3, 200, 1});  // router option claims 200 bytes
  std::vector<UINT8> cut(good.begin(), good.begin() + 241);  // message type code with no length
  std::vector<UINT8> untyped(good.begin(), good.begin() + 240);
  untyped.push_back(255);
  const Case cases[] = {
      {"a request, not a reply", request_op}, {"wrong magic cookie", magic},   {"option past the end", overrun},
      {"option cut after its code", cut},     {"no message type", untyped},    {"shorter than a header", {2, 1, 6}},
  };
  for (const Case &c : cases) {
    EXPECT_FALSE(host::ParseDhcpReply(c.bytes, &reply)) << c.what;
  }
}

}  // namespace
}  // namespace vexo::test
