// The internet update over PPPoE with the board's own network clients: NIC 0's frames on a wire
// to our PppoePeer (LCP, CHAP and IPCP), the name server and update host it leads to mapped to a
// DNS responder and the demo update server on loopback. The account and password are typed into
// the network page and Connect pressed by keys; the result panel names the newest file.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "UtilitySession.h"
#include "engine/core/BoardBusAccess.h"
#include "net/HostNetwork.h"
#include "net/InProcessWire.h"
#include "net/NetAddress.h"
#include "net/UniqueFd.h"
#include "support/net/PeerProcess.h"
#include "support/net/PppoePeer.h"
#include "update/FlashUtility.h"
#include "update/InternetUpdate.h"
#include "update/internet/InternetUpdateFlow.h"
#include "update/settings/UpdateBuildSettings.h"

namespace vexo::test {
namespace {

const PppoePeer::Bytes kPeerMac = {0x02, 0x41, 0x43, 0x00, 0x00, 0x01};
// Where the peer's name server sends the update host.
constexpr EFI_IPv4_ADDRESS kUpdateHost = {{10, 64, 1, 80}};

class InternetPppoeSession : public UtilitySession {
 protected:
  void SetUp() override {
    UtilitySession::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(LocateBoardBus(), EFI_SUCCESS);
    host::HostNetwork &network = host::AttachHostNetwork(platform());
    host::NicOptions nic;
    nic.frames = host::FrameBackendKind::Wire;
    nic.wire = wire_;
    EFI_HANDLE handle = nullptr;
    ASSERT_EQ(network.AddNic(nic, &handle), EFI_SUCCESS);
    peer_.lcp.enabled = true;
    peer_.AskFor(PppoePeer::Auth::Chap);
    peer_.ipcp.enabled = true;
    map_ = &network.Map();
    SetBoardItemControl(0, 1);
    SetNetworkStack(1, 6, 0);
  }
  void TearDown() override {
    stop_ = true;
    if (responder_.joinable()) responder_.join();
    http_.reset();
    UtilitySession::TearDown();
  }

  // A name server on loopback, mapped to the DNS server the peer's IPCP names: every A query is
  // answered with the update host.
  void StartNameServer() {
    responderFd_ = host::UniqueFd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = host::ToSockaddr({host::Ipv4(127, 0, 0, 1), 0});
    socklen_t size = sizeof(address);
    ASSERT_EQ(::bind(responderFd_.Get(), reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(::getsockname(responderFd_.Get(), reinterpret_cast<sockaddr *>(&address), &size), 0);
    const auto &dns = peer_.ipcp.dns1;
    ASSERT_EQ(map_->Add({host::Ipv4(dns[0], dns[1], dns[2], dns[3]), 53}, host::FromSockaddr(address)), EFI_SUCCESS);
    const int fd = responderFd_.Get();
    responder_ = std::thread([this, fd] {
      while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        std::vector<UINT8> query(1500);
        sockaddr_in from{};
        socklen_t fromSize = sizeof(from);
        const ssize_t n = ::recvfrom(fd, query.data(), query.size(), 0, reinterpret_cast<sockaddr *>(&from), &fromSize);
        if (n < 12) continue;
        query.resize((size_t)n);
        ++queries_;
        std::vector<UINT8> reply = query;
        reply[2] = 0x81;
        reply[3] = 0x80;
        reply[7] = 1;
        reply.insert(reply.end(), {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 1, 0, 0, 4});
        reply.insert(reply.end(), kUpdateHost.Addr, kUpdateHost.Addr + 4);
        ::sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr *>(&from), fromSize);
      }
    });
  }

  // The demo update server's folder over HTTP on loopback, mapped to the update host's port 80.
  void StartUpdateServer() {
    const std::uint16_t port = FreeLoopbackPort();
    std::string why;
    http_ = PeerProcess::Start({"python3",
                                {"-m", "http.server", "--bind", "127.0.0.1", std::to_string(port), "--directory",
                                 VEXO_BOARD_UPDATE_SERVER},
                                "",
                                (TempDir() / "http.log").string(),
                                std::chrono::seconds(120)},
                               &why);
    ASSERT_NE(http_, nullptr) << why;
    ASSERT_TRUE(WaitForTcpListener(port, std::chrono::seconds(10)));
    ASSERT_EQ(map_->Add({kUpdateHost, 80}, {host::Ipv4(127, 0, 0, 1), port}), EFI_SUCCESS);
  }

  // The utility opened with the board's update hosts and an older release, then the update.
  Step Open() {
    return Then([] {
      SetUpdateBuildSettings(DemoInternetSettings());
      EXPECT_EQ(update::StartFlashUtility(0, 0, 0), EFI_SUCCESS);
      EXPECT_EQ(update::OpenInternetUpdate(), EFI_SUCCESS);
    });
  }
  // Keys, one a pass, once the text is shown.
  Step Keys(const std::string &when, std::vector<std::pair<UINT16, CHAR16>> keys) {
    auto next = std::make_shared<size_t>(0);
    return {[this, when, keys, next] {
              if (*next == 0 && !Shows(when)) return false;
              if (*next < keys.size()) {
                Key(keys[*next].first, keys[*next].second);
                ++*next;
                return false;
              }
              return true;
            },
            [] {}};
  }
  static std::vector<std::pair<UINT16, CHAR16>> Typed(const std::string &text) {
    std::vector<std::pair<UINT16, CHAR16>> keys;
    for (char ch : text) keys.emplace_back(0, (CHAR16)ch);
    keys.emplace_back(0, u'\r');
    return keys;
  }

  std::shared_ptr<host::InProcessWire> wire_ = std::make_shared<host::InProcessWire>();
  PppoePeer peer_{wire_, kPeerMac};
  host::PortMap *map_ = nullptr;
  std::unique_ptr<PeerProcess> http_;
  host::UniqueFd responderFd_;
  std::thread responder_;
  std::atomic<bool> stop_{false};
  std::atomic<int> queries_{0};
};

struct AccountCase {
  const char *name;
  bool accepted;  // the peer's answer to the typed account
  const char *shown;
};

class PppoeAccountTable : public InternetPppoeSession, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(PppoeAccountTable, TheTypedAccountEndsOnItsPanel) {
  const AccountCase &c = GetParam();
  VEXO_REQUIRE_PEER("python3");
  StartNameServer();
  StartUpdateServer();
  peer_.auth.accept = c.accepted;
  const std::vector<std::pair<UINT16, CHAR16>> toPppoe = {{SCAN_RIGHT, 0}, {0, u'\r'}, {0, u'\r'}};
  std::vector<std::pair<UINT16, CHAR16>> account = Typed("user@isp");
  account.emplace_back(SCAN_RIGHT, 0);
  std::vector<std::pair<UINT16, CHAR16>> password = Typed("s3cr3t-pw");
  // From the password field Right goes to Back, once more to OK.
  password.insert(password.end(), {{SCAN_RIGHT, 0}, {SCAN_RIGHT, 0}, {0, u'\r'}});
  constexpr const char *kAccountPrompt = "Please enter your PPPoE account and password";
  bool fileShown = false;
  UINT64 connected = 9;
  Run({Then([] {}), Open(), Keys("Please select the Internet connection type.", toPppoe), Keys(kAccountPrompt, account),
       Keys(kAccountPrompt, password), When(c.shown, [&] {
         fileShown = Shows("Q770V410.zip");
         connected = gUpdate.Internet.Connected;
       })});
  // The peer saw the typed account (CHAP checks name and secret either way).
  ASSERT_FALSE(peer_.SessionFrames().empty());
  EXPECT_EQ(peer_.authAccepted, c.accepted ? 1 : 0);
  EXPECT_EQ(fileShown, c.accepted);
  EXPECT_EQ(connected, c.accepted ? 1u : 0u);
  if (c.accepted) {
    // IPCP's address is the station's; the peer's name server and the update server were asked.
    EXPECT_GE(peer_.ipcpAcksReceived, 1);
    EXPECT_EQ(std::memcmp(&gUpdate.Internet.StationAddress, peer_.ipcp.address.data(), 4), 0);
    EXPECT_GE(queries_.load(), 1);
  } else {
    EXPECT_EQ(queries_.load(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PppoeAccountTable,
                         ::testing::Values(AccountCase{"Accepted", true, "Latest BIOS file:"},
                                           AccountCase{"Refused", false, "Connection Failed."}),
                         [](const auto &test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vexo::test
