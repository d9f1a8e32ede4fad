// TCP4 over loopback sockets: a real HTTP/1.1 exchange with python3's http.server through the
// second NIC, the peer's close, a refused port, and an address that is never contacted.
#include "NetFixture.h"

#include "support/net/PeerProcess.h"

#include "net/NetNamespace.h"

#include <poll.h>

#include <sys/socket.h>

#include <fstream>
#include <string>
#include <thread>

namespace vexo::test {
namespace {

// Drives the TCP4 protocol against real host sockets, and checks both the statuses a driver sees
// and what reaches the host. A test opens a child on one NIC, configures it for a remote endpoint,
// then connects, transfers and closes through tokens that polling completes. Remotes that are not
// loopback addresses need a port map entry before the connect, or they are refused without a
// socket being used. The fixture keeps one child handle, one option block and one host listener,
// which the tests share with its helpers. The last fixture moves the second NIC into a network
// namespace, where reachability is decided by the subnet instead of the map.
const host::NetEndpoint kServer{host::Ipv4(203, 0, 113, 80), 80};

class Tcp4Test : public NetFixture {
 protected:
  // The handle goes into child_ and replaces the one before, so a test that needs a second child
  // either closes the first or opens it with a handle of its own. The result is checked with
  // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  EFI_TCP4_PROTOCOL *OpenConfigured(int nic, const host::NetEndpoint &remote) {
    auto *tcp = OpenChild<EFI_TCP4_PROTOCOL>(nic, EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_TCP4_PROTOCOL_GUID,
                                             &child_);
    // The network client's configuration.
    option_ = EFI_TCP4_OPTION{0xFFFF, 0xFFFF, 5, 15, 12, 2, 1, 6, 7200, 30, TRUE, FALSE, FALSE, FALSE, FALSE};
    EFI_TCP4_CONFIG_DATA config{};
    config.TimeToLive = 128;
    // Taken from the NIC's own options, so a fixture that changes the address in CustomizeNic
    // needs no change here.
    config.AccessPoint.StationAddress = network().Nics()[nic]->Options().stationAddress;
    config.AccessPoint.SubnetMask = host::Ipv4(255, 255, 255, 0);
    config.AccessPoint.RemoteAddress = remote.address;
    config.AccessPoint.RemotePort = remote.port;
    // Makes this the connecting side; with FALSE the configuration would describe a listener,
    // which is refused.
    config.AccessPoint.ActiveFlag = TRUE;
    // Points at a member rather than a local, so the options are still there after this function
    // has returned.
    config.ControlOption = &option_;
    EXPECT_EQ(tcp->Configure(tcp, &config), EFI_SUCCESS);
    return tcp;
  }

  // A host listener on loopback with the given backlog; nothing accepts unless the test does.
  host::NetEndpoint Listen(int backlog) {
    listener_ = host::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Port 0 lets the kernel choose a free port. getsockname reads the choice back into the same
    // structure, and that is the endpoint returned.
    sockaddr_in address = host::ToSockaddr({host::Ipv4(127, 0, 0, 1), 0});
    socklen_t size = sizeof(address);
    EXPECT_EQ(::bind(listener_.Get(), reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    EXPECT_EQ(::getsockname(listener_.Get(), reinterpret_cast<sockaddr *>(&address), &size), 0);
    EXPECT_EQ(::listen(listener_.Get(), backlog), 0);
    return host::FromSockaddr(address);
  }

  host::UniqueFd listener_;
  EFI_HANDLE child_ = nullptr;
  EFI_TCP4_OPTION option_{};
};

TEST_F(Tcp4Test, GetFromARealHttpServerThroughTheSecondNic) {
  VEXO_REQUIRE_PEER("python3");
  const std::filesystem::path root = TempDir() / "www";
  std::filesystem::create_directories(root / "pub");
  std::string file;
  // 7919 leaves 15 when divided by 26, so the text runs A, P, E, T and repeats after 26 letters.
  // Neighbouring bytes always differ, which makes a lost or doubled byte visible when the body is
  // compared.
  for (int i = 0; i < 10000; ++i) file += (char)('A' + (i * 7919) % 26);
  std::ofstream(root / "pub" / "idx.txt", std::ios::binary) << file;

  const UINT16 port = FreeLoopbackPort();
  std::string why;
  auto peer = PeerProcess::Start({"python3",
                                  {"-m", "http.server", "--bind", "127.0.0.1", "--protocol", "HTTP/1.1",
                                   "--directory", root.string(), std::to_string(port)},
                                  "",
                                  (TempDir() / "http.log").string()},
                                 &why);
  ASSERT_NE(peer, nullptr) << why;
  // The server process needs time to start listening; connecting earlier would be refused and look
  // like a fault in the protocol.
  ASSERT_TRUE(WaitForTcpListener(port, std::chrono::seconds(10))) << "http.server did not come up";
  ASSERT_EQ(network().Map().Add(kServer, {host::Ipv4(127, 0, 0, 1), port}), EFI_SUCCESS);

  EFI_TCP4_PROTOCOL *tcp = OpenConfigured(1, kServer);
  EFI_IPv4_ADDRESS any{};
  EFI_IPv4_ADDRESS gateway = host::Ipv4(192, 0, 2, 1);
  // FALSE adds the route instead of deleting it; zero address and zero mask make it a default
  // route through the gateway.
  EXPECT_EQ(tcp->Routes(tcp, FALSE, &any, &any, &gateway), EFI_SUCCESS);
  ASSERT_EQ(ConnectAndWait(tcp), EFI_SUCCESS);
  EFI_TCP4_CONNECTION_STATE state{};
  ASSERT_EQ(tcp->GetModeData(tcp, &state, nullptr, nullptr, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_EQ(state, Tcp4StateEstablished);

  // An HTTP/1.1 connection stays open unless one side asks otherwise, so this request without a
  // Connection header leaves it usable for the second one.
  ASSERT_EQ(SendAndWait(tcp, "GET /pub/idx.txt HTTP/1.1\r\nHost: update1.vexo.test\r\n\r\n"), EFI_SUCCESS);
  std::string body;
  std::string head = ReadResponse(tcp, &body);
  EXPECT_EQ(head.substr(0, 15), "HTTP/1.1 200 OK");
  EXPECT_EQ(body, file);
  EXPECT_GE(segments_, 3);  // 10,000 bytes do not fit in fewer 4,096-byte segments

  // The same connection once more, now asking the server to close it afterwards.
  ASSERT_EQ(SendAndWait(tcp, "GET /pub/idx.txt HTTP/1.1\r\nHost: update1.vexo.test\r\nConnection: close\r\n\r\n"),
            EFI_SUCCESS);
  // Emptied so that the comparison below cannot pass on the bytes of the first response.
  body.clear();
  ReadResponse(tcp, &body);
  EXPECT_EQ(body, file);
  std::string rest;
  // The server's close is reported after its last data has been read. It then stays in force: a
  // further receive gets the same status and no bytes.
  EXPECT_EQ(ReceiveSegment(tcp, &rest), EFI_CONNECTION_FIN);
  EXPECT_EQ(ReceiveSegment(tcp, &rest), EFI_CONNECTION_FIN);  // refused at once from now on
  EXPECT_TRUE(rest.empty());

  bool closed = false;
  // FALSE asks for an orderly close rather than an abort. The token completes through Poll, like
  // the transfers before it.
  EFI_TCP4_CLOSE_TOKEN close{{FlagEvent(&closed), EFI_SUCCESS}, FALSE};
  ASSERT_EQ(tcp->Close(tcp, &close), EFI_SUCCESS);
  ASSERT_TRUE(PollUntil(closed, [&] { tcp->Poll(tcp); }));
  EXPECT_EQ(close.CompletionToken.Status, EFI_SUCCESS);
  EXPECT_EQ(CloseChild(1, EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_TCP4_PROTOCOL_GUID, child_), EFI_SUCCESS);
}

// The map entry is valid, so the connect really reaches the host, and it is the kernel's refusal
// that has to come back to the driver. The connection must end up closed rather than half open.
TEST_F(Tcp4Test, AClosedPortIsRefused) {
  const UINT16 port = FreeLoopbackPort();  // nothing listens there
  ASSERT_EQ(network().Map().Add({kServer.address, 8080}, {host::Ipv4(127, 0, 0, 1), port}), EFI_SUCCESS);
  EFI_TCP4_PROTOCOL *tcp = OpenConfigured(1, {kServer.address, 8080});
  EXPECT_EQ(ConnectAndWait(tcp), EFI_CONNECTION_REFUSED);
  EFI_TCP4_CONNECTION_STATE state{};
  ASSERT_EQ(tcp->GetModeData(tcp, &state, nullptr, nullptr, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_EQ(state, Tcp4StateClosed);
}

TEST_F(Tcp4Test, AnUnmappedAddressIsRefusedWithoutBeingContacted) {
  EFI_TCP4_PROTOCOL *tcp = OpenConfigured(1, {host::Ipv4(198, 51, 100, 20), 80});
  // Configure has already run, so the counters are compared across the connect attempt alone. An
  // unchanged connect count proves that the refusal came from the map and not from the network.
  const host::SocketStats before = network().Loopback().Stats();
  EXPECT_EQ(ConnectAndWait(tcp), EFI_CONNECTION_REFUSED);
  EXPECT_EQ(network().Loopback().Stats().connects, before.connects);
  EXPECT_TRUE(platform().StatusCodes().Contains("198.51.100.20:80 is not mapped to loopback"));
}

TEST_F(Tcp4Test, CallsOutsideAConnectionAreRefusedAsUefiSays) {
  EFI_TCP4_PROTOCOL *tcp = OpenChild<EFI_TCP4_PROTOCOL>(0, EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID,
                                                        EFI_TCP4_PROTOCOL_GUID, &child_);
  bool done = false;
  EFI_TCP4_CONNECTION_TOKEN connect{{FlagEvent(&done), EFI_SUCCESS}};
  EXPECT_EQ(tcp->Connect(tcp, &connect), EFI_NOT_STARTED);

  EFI_TCP4_CONFIG_DATA passive{};
  // The zeroed ActiveFlag makes this a listening configuration.
  passive.AccessPoint.SubnetMask = host::Ipv4(255, 255, 255, 0);
  passive.AccessPoint.StationPort = 80;
  EXPECT_EQ(tcp->Configure(tcp, &passive), EFI_UNSUPPORTED);  // no listening instances
  // The copy differs from the one above in ActiveFlag alone. Its remote address and port are still
  // zero, so there is nothing to connect to and the error becomes EFI_INVALID_PARAMETER.
  EFI_TCP4_CONFIG_DATA noRemote = passive;
  noRemote.AccessPoint.ActiveFlag = TRUE;
  EXPECT_EQ(tcp->Configure(tcp, &noRemote), EFI_INVALID_PARAMETER);

  // OpenConfigured overwrites child_, so the first child has to be closed while its handle is
  // still known.
  ASSERT_EQ(CloseChild(0, EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_TCP4_PROTOCOL_GUID, child_), EFI_SUCCESS);
  tcp = OpenConfigured(0, {host::Ipv4(127, 0, 0, 1), 9});
  EFI_TCP4_CONFIG_DATA again{};
  // On a fresh child this zeroed configuration would be refused as a listener. EFI_ACCESS_DENIED
  // shows that the configured state is checked first.
  EXPECT_EQ(tcp->Configure(tcp, &again), EFI_ACCESS_DENIED);  // configured already
  std::string text = "x";
  EXPECT_EQ(SendAndWait(tcp, text), EFI_ACCESS_DENIED);     // not connected
  std::string out;
  EXPECT_EQ(ReceiveSegment(tcp, &out), EFI_ACCESS_DENIED);
  // A null configuration returns the child to its unconfigured state. The same receive therefore
  // changes from EFI_ACCESS_DENIED, configured but not connected, to EFI_NOT_STARTED.
  EXPECT_EQ(tcp->Configure(tcp, nullptr), EFI_SUCCESS);      // reset
  EXPECT_EQ(ReceiveSegment(tcp, &out), EFI_NOT_STARTED);
}

TEST_F(Tcp4Test, CancelAndDestroyEndPendingReceivesWithAborted) {
  const host::NetEndpoint peer = Listen(4);  // accepts in the kernel, never answers
  EFI_TCP4_PROTOCOL *tcp = OpenConfigured(0, peer);
  ASSERT_EQ(ConnectAndWait(tcp), EFI_SUCCESS);
  std::vector<char> buffer(kSegment);
  // Both tokens can share this one descriptor and buffer because the peer never sends anything
  // that would be written there.
  EFI_TCP4_RECEIVE_DATA data{FALSE, kSegment, 1, {{kSegment, buffer.data()}}};
  bool first = false;
  bool second = false;
  EFI_TCP4_IO_TOKEN a{{FlagEvent(&first), EFI_SUCCESS}, {}};
  EFI_TCP4_IO_TOKEN b{{FlagEvent(&second), EFI_SUCCESS}, {}};
  a.Packet.RxData = &data;
  b.Packet.RxData = &data;
  ASSERT_EQ(tcp->Receive(tcp, &a), EFI_SUCCESS);
  ASSERT_EQ(tcp->Receive(tcp, &b), EFI_SUCCESS);
  // Repeated polls with no data must leave the receive pending, not complete it empty.
  for (int i = 0; i < 50; ++i) tcp->Poll(tcp);
  EXPECT_FALSE(first);

  // Cancel signals the event before it returns and takes out this one token; the second receive
  // stays queued until the child is destroyed. Cancelling again finds nothing, since a finished
  // token is no longer in the queue.
  EXPECT_EQ(tcp->Cancel(tcp, &a.CompletionToken), EFI_SUCCESS);
  EXPECT_TRUE(first);
  EXPECT_EQ(a.CompletionToken.Status, EFI_ABORTED);
  EXPECT_EQ(tcp->Cancel(tcp, &a.CompletionToken), EFI_NOT_FOUND);
  EXPECT_EQ(CloseChild(0, EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_TCP4_PROTOCOL_GUID, child_), EFI_SUCCESS);
  EXPECT_TRUE(second);
  EXPECT_EQ(b.CompletionToken.Status, EFI_ABORTED);
}

TEST_F(Tcp4Test, APeerResetEndsTransfersWithConnectionReset) {
  const host::NetEndpoint peer = Listen(1);
  EFI_TCP4_PROTOCOL *tcp = OpenConfigured(0, peer);
  ASSERT_EQ(ConnectAndWait(tcp), EFI_SUCCESS);
  // ConnectAndWait has succeeded, so the connection is already in the accept queue and this
  // blocking call returns at once.
  host::UniqueFd accepted(::accept(listener_.Get(), nullptr, nullptr));
  ASSERT_TRUE(accepted.Valid());
  // Linger switched on with a time of zero makes close drop the connection with an RST instead of
  // the usual FIN.
  linger reset{1, 0};
  ASSERT_EQ(::setsockopt(accepted.Get(), SOL_SOCKET, SO_LINGER, &reset, sizeof(reset)), 0);
  accepted.Reset();  // a reset, not a FIN

  std::string out;
  // The reset is met first by the receive, yet the later send must report it too, so the child has
  // to remember it.
  EXPECT_EQ(ReceiveSegment(tcp, &out), EFI_CONNECTION_RESET);
  EXPECT_EQ(SendAndWait(tcp, "late"), EFI_CONNECTION_RESET);
}

TEST_F(Tcp4Test, AConnectNothingAnswersEndsWithTimeoutAfterConnectionTimeout) {
  const host::NetEndpoint peer = Listen(0);
  // Fill the accept queue so the kernel drops further connection requests unanswered.
  std::vector<host::UniqueFd> fillers;
  // Linux lets a listener with backlog 0 hold one waiting connection, so three attempts are enough
  // to fill it. The sockets are non-blocking because the later attempts get no answer, and the
  // vector keeps them open so that the queue stays full.
  for (int i = 0; i < 3; ++i) {
    fillers.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_in to = host::ToSockaddr(peer);
    ::connect(fillers.back().Get(), reinterpret_cast<sockaddr *>(&to), sizeof(to));
  }
  EFI_TCP4_PROTOCOL *tcp = OpenConfigured(0, peer);
  EFI_TCP4_CONFIG_DATA config{};
  config.ControlOption = &option_;
  ASSERT_EQ(tcp->GetModeData(tcp, nullptr, &config, nullptr, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_EQ(option_.ConnectionTimeout, 15u);  // the options are kept
  EXPECT_EQ(config.AccessPoint.RemotePort, peer.port);

  // Measured on the platform's clock, which runs in virtual time here. ConnectionTimeout is 15
  // seconds, so exactly 15,000,000,000 ns must have passed when the connect ends.
  const UINT64 start = platform().GetClock().NowNanos();
  EXPECT_EQ(ConnectAndWait(tcp), EFI_TIMEOUT);
  EXPECT_EQ(platform().GetClock().NowNanos() - start, 15'000'000'000u);
}

// The second NIC sits in a network namespace of the project's own; the server runs on its peer side.
class Tcp4NamespaceTest : public Tcp4Test {
 protected:
  bool UsesNamespace() override { return true; }
  void CustomizeNic(int index, host::NicOptions &nic) override {
    if (index == 1) {
      PutInNamespace(nic);
      nic.stationAddress = host::Ipv4(10, 77, 0, 2);
    }
  }
};

TEST_F(Tcp4NamespaceTest, AStationAddressOnVx0ReachesTheServerOnVx1) {
  VEXO_REQUIRE_PEER("python3");
  const std::filesystem::path root = TempDir() / "www";
  std::filesystem::create_directories(root);
  std::ofstream(root / "idx.txt") << "namespace";
  const host::NetEndpoint server{host::NetNamespace::kPeerAddress, 8080};
  pid_t pid = 0;
  // The bind address and port have to agree with the server endpoint above, which is what the
  // driver connects to. The limit of 60 seconds ends the server even if the test stops before
  // StopPeer.
  ASSERT_EQ(ns_->StartPeer({"python3", "-m", "http.server", "--bind", "10.77.0.1", "--protocol", "HTTP/1.1",
                            "--directory", root.string(), "8080"},
                           "", (TempDir() / "http.log").string(), std::chrono::seconds(60), &pid),
            EFI_SUCCESS);
  ASSERT_EQ(ns_->AddStationAddress(host::Ipv4(10, 77, 0, 2)), EFI_SUCCESS);  // to look for the server
  auto open = [&] {
    host::UniqueFd fd;
    ns_->OpenSocket(SOCK_STREAM, &fd);
    return fd;
  };
  ASSERT_TRUE(host::WaitForStreamListener(host::ToSockaddr(server), open, std::chrono::seconds(10)))
      << "http.server did not come up in the namespace";

  EFI_TCP4_PROTOCOL *tcp = OpenConfigured(1, server);  // station 10.77.0.2 goes onto vx0
  ASSERT_EQ(ConnectAndWait(tcp), EFI_SUCCESS);
  ASSERT_EQ(SendAndWait(tcp, "GET /idx.txt HTTP/1.1\r\nHost: update1.vexo.test\r\n\r\n"), EFI_SUCCESS);
  std::string body;
  EXPECT_EQ(ReadResponse(tcp, &body).substr(0, 15), "HTTP/1.1 200 OK");
  EXPECT_EQ(body, "namespace");
  EXPECT_EQ(ns_->StopPeer(pid), EFI_SUCCESS);
  EXPECT_EQ(ns_->StopPeer(pid), EFI_NOT_FOUND);  // stopped by its pid once; nobody else's

  // Outside the namespace's subnet nothing exists to reach: refused before any socket.
  EFI_HANDLE other = nullptr;
  // A separate handle is used because child_ still refers to the connection made above.
  auto *outside = OpenChild<EFI_TCP4_PROTOCOL>(1, EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_TCP4_PROTOCOL_GUID,
                                               &other);
  EFI_TCP4_CONFIG_DATA config{};
  // Takes the NIC's own station address, so neither address nor mask is filled in.
  config.AccessPoint.UseDefaultAddress = TRUE;
  config.AccessPoint.RemoteAddress = host::Ipv4(198, 51, 100, 1);
  config.AccessPoint.RemotePort = 80;
  config.AccessPoint.ActiveFlag = TRUE;
  // Configure accepts the unreachable remote; the refusal comes with the connect and leaves its
  // reason in the log.
  ASSERT_EQ(outside->Configure(outside, &config), EFI_SUCCESS);
  EXPECT_EQ(ConnectAndWait(outside), EFI_CONNECTION_REFUSED);
  EXPECT_TRUE(platform().StatusCodes().Contains("198.51.100.1:80 is not in the network namespace"));
}

}  // namespace
}  // namespace vexo::test
