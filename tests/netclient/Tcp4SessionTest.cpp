// The TCP transport over the host TCP4: a request to python3's http.server and its response in
// 4,096-byte segments (a full segment followed by its NUL), the transmit that completes before
// or after HttpTransmit looks, routes without a gateway, a refused connect, and a peer that
// never answers ending the receive wait at the idle limit.
#include "NetClientWorld.h"

#include "support/net/PeerProcess.h"

#include "Clock.h"
#include "engine/core/Memory.h"
#include "update/net/Tcp4Session.h"

#include <fstream>

namespace vexo::test {
namespace {

const EFI_IPv4_ADDRESS kServer = host::Ipv4(192, 0, 2, 80);
const EFI_IPv4_ADDRESS kMask = host::Ipv4(255, 255, 255, 0);

class Tcp4SessionTest : public NetClientWorld {
 protected:
  void CustomizeNic(int index, host::NicOptions &nic) override { nic.transmitCompletesAtOnce = index == 1; }
  void TearDown() override {
    if (session_ != nullptr) {
      if (session_->ChildHandle != nullptr) CloseTcp4Instance(Agent(), session_);
      ReleaseTcp4SessionData(session_);
      FreeAndClear(&session_);
    }
    FreeAndClear(&config_);
    NetClientWorld::TearDown();
  }

  // A session made as the HTTP session makes its first one, opened, initialized and configured.
  void Open(int nic, UINT16 hostPort) {
    ASSERT_EQ(network().Map().Add({kServer, kHttpPort}, {host::Ipv4(127, 0, 0, 1), hostPort}), EFI_SUCCESS);
    session_ = (Tcp4Session *)AllocateZeroPool(sizeof(Tcp4Session));
    const EFI_IPv4_ADDRESS station = host::Ipv4(192, 0, 2, (UINT8)(10 + nic));
    PrepareTcp4Session(session_, kTcp4SessionNotify, &station, &kMask);
    gTcp4Session = session_;
    gNetDeviceHandle = Nic(nic);
    gServerAddress = kServer;
    ASSERT_EQ(OpenTcp4Instance(Agent(), session_), EFI_SUCCESS);
    ASSERT_EQ(InitializeInstanceData(session_), EFI_SUCCESS);
    ASSERT_EQ(ConfigureTcp4Instance(&config_, session_), EFI_SUCCESS);
  }

  // http.server on loopback serving big.bin, and a session on the NIC configured to reach it.
  void OpenToHttpServer(int nic) {
    UINT16 port = 0;
    peer_ = StartHttpServer(&port);
    ASSERT_NE(peer_, nullptr);
    Open(nic, port);
  }

  std::unique_ptr<PeerProcess> StartHttpServer(UINT16 *port) {
    std::filesystem::create_directories(TempDir() / "www");
    std::string body(10'000, 'x');
    for (size_t i = 0; i < body.size(); ++i) body[i] = (char)('a' + i % 26);
    std::ofstream(TempDir() / "www" / "big.bin", std::ios::binary) << body;
    *port = FreeLoopbackPort();
    std::string why;
    auto peer = PeerProcess::Start({"python3",
                                    {"-m", "http.server", "--bind", "127.0.0.1", "--protocol", "HTTP/1.1", "--directory",
                                     (TempDir() / "www").string(), std::to_string(*port)},
                                    "",
                                    (TempDir() / "http.log").string()},
                                   &why);
    EXPECT_NE(peer, nullptr) << why;
    EXPECT_TRUE(WaitForTcpListener(*port, std::chrono::seconds(10))) << "http.server did not come up";
    return peer;
  }

  // Receives segments until the peer closes or the body is complete; counts full segments.
  std::string ReceiveAll(size_t expected, int *fullSegments) {
    std::string bytes;
    while (bytes.size() < expected) {
      if (EFI_ERROR(Tcp4Receive(session_))) break;
      if (WaitTcp4Receive(session_) != EFI_SUCCESS) break;
      const UINT32 length = session_->RxData.FragmentTable[0].FragmentLength;
      auto *buffer = (CHAR8 *)session_->RxData.FragmentTable[0].FragmentBuffer;
      buffer[length] = 0;  // as the HTTP layer ends each segment
      if (length == kTcp4SegmentSize) ++*fullSegments;
      bytes.append(buffer, length);
    }
    return bytes;
  }

  Tcp4Session *session_ = nullptr;
  EFI_TCP4_CONFIG_DATA *config_ = nullptr;
  std::unique_ptr<PeerProcess> peer_;
};

TEST_F(Tcp4SessionTest, AnExchangeWithHttpServerInFullSegments) {
  VEXO_REQUIRE_PEER("python3");
  ASSERT_NO_FATAL_FAILURE(OpenToHttpServer(0));
  // The configuration of the active open.
  EXPECT_EQ(config_->TimeToLive, 128);
  EXPECT_TRUE(host::SameIpv4(config_->AccessPoint.RemoteAddress, kServer));
  EXPECT_EQ(config_->AccessPoint.RemotePort, 80);
  EXPECT_TRUE(config_->AccessPoint.ActiveFlag);
  ASSERT_NE(config_->ControlOption, nullptr);
  EXPECT_EQ(config_->ControlOption->ConnectionTimeout, 15u);
  EXPECT_EQ(config_->ControlOption->ReceiveBufferSize, 0xFFFFu);
  EXPECT_TRUE(config_->ControlOption->EnableNagle);
  EXPECT_TRUE(Logged("RemoteAddr = 192.0.2.80"));

  // A table whose only route has no gateway adds nothing and succeeds.
  EFI_IP4_ROUTE_TABLE route{};
  NetIpConfig routes{host::Ipv4(192, 0, 2, 10), kMask, 1, &route};
  EXPECT_EQ(AddHttpRouteTable(session_, &routes), EFI_SUCCESS);
  EXPECT_FALSE(Logged("GatewayAddress["));

  ASSERT_EQ(Tcp4Connect(session_), EFI_SUCCESS);
  ASSERT_EQ(WaitTcp4Connect(session_), EFI_SUCCESS);
  EXPECT_EQ(session_->ConnectFlag, 0);
  static const CHAR8 kRequest[] = "GET /big.bin HTTP/1.1\r\nHost: update1.vexo.test\r\nConnection: close\r\n\r\n";
  // The transmit completes at a later Poll: HttpTransmit returns Transmit's own status.
  EXPECT_EQ(HttpTransmit(kRequest, session_), EFI_SUCCESS);
  EXPECT_EQ(session_->TxData.DataLength, sizeof(kRequest) - 1);
  EXPECT_FALSE(Logged("Tcp4pack->TxFlag set"));

  int full = 0;
  std::string response = ReceiveAll(10'000 + 100, &full);
  const size_t head = response.find("\r\n\r\n");
  ASSERT_NE(head, std::string::npos) << response.substr(0, 200);
  EXPECT_EQ(response.compare(0, 15, "HTTP/1.0 200 OK") == 0 || response.compare(0, 15, "HTTP/1.1 200 OK") == 0, true);
  EXPECT_EQ(response.size() - head - 4, 10'000u);
  EXPECT_EQ(response.substr(head + 4, 5), "abcde");
  EXPECT_GE(full, 1) << "a segment of exactly 4,096 bytes, then its NUL";
  EXPECT_EQ(session_->TransmitToken.CompletionToken.Status, EFI_SUCCESS);

  EXPECT_EQ(Tcp4Close(Agent(), session_), EFI_SUCCESS);
  EXPECT_EQ(session_->ChildHandle, nullptr);
  EXPECT_TRUE(Logged("Debug: Destroy child success"));
}

TEST_F(Tcp4SessionTest, ATransmitThatCompletesAtOnceReturnsItsTokenStatus) {
  VEXO_REQUIRE_PEER("python3");
  ASSERT_NO_FATAL_FAILURE(OpenToHttpServer(1));
  ASSERT_EQ(Tcp4Connect(session_), EFI_SUCCESS);
  ASSERT_EQ(WaitTcp4Connect(session_), EFI_SUCCESS);
  static const CHAR8 kRequest[] = "GET /big.bin HTTP/1.1\r\nHost: update1.vexo.test\r\n\r\n";
  EXPECT_EQ(HttpTransmit(kRequest, session_), EFI_SUCCESS);
  EXPECT_TRUE(Logged("Tcp4pack->TxFlag set"));
  EXPECT_EQ(session_->TxFlag, 0);
  int full = 0;
  EXPECT_NE(ReceiveAll(10'000, &full).find("200 OK"), std::string::npos);
}

TEST_F(Tcp4SessionTest, AStillPendingTransmitIsFinishedBeforeItsTokenIsUsedAgain) {
  // A listener that never reads: the kernel takes the bytes, the stand-in completes each
  // transmit at a later Poll.
  host::UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address = host::ToSockaddr({host::Ipv4(127, 0, 0, 1), 0});
  socklen_t size = sizeof(address);
  ASSERT_EQ(::bind(listener.Get(), reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(listener.Get(), 4), 0);
  ASSERT_EQ(::getsockname(listener.Get(), reinterpret_cast<sockaddr *>(&address), &size), 0);
  Open(0, host::FromSockaddr(address).port);
  ASSERT_EQ(Tcp4Connect(session_), EFI_SUCCESS);
  ASSERT_EQ(WaitTcp4Connect(session_), EFI_SUCCESS);
  static const CHAR8 kFirst[] = "first request";
  static const CHAR8 kSecond[] = "second";
  EXPECT_EQ(HttpTransmit(kFirst, session_), EFI_SUCCESS);
  EXPECT_EQ(session_->TransmitToken.CompletionToken.Status, EFI_NOT_READY);
  EXPECT_EQ(HttpTransmit(kSecond, session_), EFI_SUCCESS);
  EXPECT_EQ(session_->TxData.DataLength, sizeof(kSecond) - 1);

  // Nothing comes back: the receive wait ends at the idle limit of the build settings.
  UpdateBuildSettings settings = DefaultUpdateBuildSettings();
  settings.TcpReceiveIdleLimitMs = 3000;
  SetUpdateBuildSettings(settings);
  ASSERT_EQ(Tcp4Receive(session_), EFI_SUCCESS);
  const UINT64 start = platform().GetClock().NowNanos();
  EXPECT_EQ(WaitTcp4Receive(session_), EFI_TIMEOUT);
  const UINT64 waited = platform().GetClock().NowNanos() - start;
  EXPECT_GE(waited, 3'000'000'000u);
  EXPECT_LT(waited, 3'100'000'000u);
  EXPECT_EQ(session_->RxFlag, 0);

  // The peer's bytes: both requests, in order.
  host::UniqueFd peer(::accept(listener.Get(), nullptr, nullptr));
  ASSERT_TRUE(peer.Valid());
  char bytes[64] = {};
  ssize_t n = ::recv(peer.Get(), bytes, sizeof(bytes), MSG_DONTWAIT);
  EXPECT_EQ(std::string(bytes, n > 0 ? (size_t)n : 0), "first requestsecond");
}

TEST_F(Tcp4SessionTest, AConnectNobodyAcceptsEndsWithTheTokensStatus) {
  const UINT16 port = FreeLoopbackPort();  // nothing listens there
  Open(0, port);
  ASSERT_EQ(Tcp4Connect(session_), EFI_SUCCESS);
  EXPECT_EQ(WaitTcp4Connect(session_), EFI_CONNECTION_REFUSED);
  EXPECT_EQ(session_->ConnectFlag, 0);
}

}  // namespace
}  // namespace vexo::test
