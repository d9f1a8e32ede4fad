// UDP4 over loopback sockets: a real DNS query to dnsmasq through the port map, the station
// port read back, a silent peer with virtual time moving, and what is never sent.
#include "NetFixture.h"

#include "support/net/PeerProcess.h"

#include "Clock.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <chrono>
#include <string>

namespace vexo::test {
namespace {

// Exercises the UDP4 protocol against host sockets on loopback, including how its tokens complete
// and how time passes while they wait. A test configures a child for a remote endpoint, queues
// transmits or receives as tokens, and then polls, stalls or cancels until their events fire. Some
// peers are sockets that stay silent, so receives remain pending under control; one is a real DNS
// server reached through the port map. The fixture holds the child, the silent socket and the
// transmit descriptor, which must outlive the calls that use them. Derived fixtures change one
// option each: the clock, the moment a transmit completes, or the token time limit.
const host::NetEndpoint kResolver{host::Ipv4(192, 0, 2, 53), 53};

class Udp4Test : public NetFixture {
 protected:
  // A station port of 0 asks for a free one, which the test can read back with GetModeData. The
  // remote set here is where a datagram goes when Send gets no session data.
  EFI_UDP4_PROTOCOL *OpenConfigured(int nic, const host::NetEndpoint &remote, UINT16 stationPort = 0) {
    auto *udp = OpenChild<EFI_UDP4_PROTOCOL>(nic, EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_UDP4_PROTOCOL_GUID,
                                             &child_);
    EFI_UDP4_CONFIG_DATA config{};
    config.AcceptBroadcast = TRUE;
    config.AllowDuplicatePort = TRUE;
    config.TimeToLive = 64;
    config.StationAddress = host::Ipv4(192, 0, 2, 10);
    config.SubnetMask = host::Ipv4(255, 255, 255, 0);
    config.StationPort = stationPort;
    config.RemoteAddress = remote.address;
    config.RemotePort = remote.port;
    EXPECT_EQ(udp->Configure(udp, &config), EFI_SUCCESS);
    return udp;
  }

  // The token refers to tx_, and tx_ refers to the caller's bytes, so nothing is copied here. The
  // bytes, the flag and the token must live until completion, and a second Send overwrites tx_, so
  // one transmit is outstanding at a time.
  EFI_STATUS Send(EFI_UDP4_PROTOCOL *udp, std::vector<UINT8> &bytes, bool *done, EFI_UDP4_COMPLETION_TOKEN *token,
                  EFI_UDP4_SESSION_DATA *session = nullptr) {
    tx_ = EFI_UDP4_TRANSMIT_DATA{session, nullptr, (UINT32)bytes.size(), 1, {{(UINT32)bytes.size(), bytes.data()}}};
    *token = EFI_UDP4_COMPLETION_TOKEN{FlagEvent(done), EFI_SUCCESS, {}};
    token->Packet.TxData = &tx_;
    // This status tells whether the datagram was accepted; the outcome of an accepted one arrives
    // later in the token and the flag.
    return udp->Transmit(udp, token);
  }

  // A host socket on loopback that receives and never answers.
  host::NetEndpoint SilentPeer() {
    // Datagrams sent to it wait in the kernel's queue, so a test can still read them to see what
    // was sent.
    silent_ = host::UniqueFd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = host::ToSockaddr({host::Ipv4(127, 0, 0, 1), 0});
    socklen_t size = sizeof(address);
    EXPECT_EQ(::bind(silent_.Get(), reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    EXPECT_EQ(::getsockname(silent_.Get(), reinterpret_cast<sockaddr *>(&address), &size), 0);
    return host::FromSockaddr(address);
  }

  EFI_HANDLE child_ = nullptr;
  EFI_UDP4_TRANSMIT_DATA tx_{};
  host::UniqueFd silent_;
};

TEST_F(Udp4Test, QueryToDnsmasqThroughTheMapAnswersFromTheMappedAddress) {
  VEXO_REQUIRE_PEER("dnsmasq");
  const UINT16 port = FreeLoopbackPort();
  ASSERT_NE(port, 0);
  std::string why;
  auto peer = PeerProcess::Start(
      {"dnsmasq",
       {"--keep-in-foreground", "--conf-file=/dev/null", "--no-hosts", "--no-resolv", "--pid-file=",
        "--listen-address=127.0.0.1", "--bind-interfaces", "--user=root", "--port=" + std::to_string(port),
        "--address=/update1.vexo.test/127.0.0.1", "--log-facility=-", "--log-queries"},
       "", (TempDir() / "dnsmasq.log").string()},
      &why);
  ASSERT_NE(peer, nullptr) << why;
  // UDP offers no handshake to probe, but dnsmasq also serves DNS over TCP on the same port, so a
  // TCP listener there shows that it is up.
  ASSERT_TRUE(WaitForTcpListener(port, std::chrono::seconds(10))) << "dnsmasq did not come up";
  ASSERT_EQ(network().Map().Add(kResolver, {host::Ipv4(127, 0, 0, 1), port}), EFI_SUCCESS);

  EFI_UDP4_PROTOCOL *udp = OpenConfigured(1, kResolver);
  EFI_UDP4_CONFIG_DATA mode{};
  ASSERT_EQ(udp->GetModeData(udp, &mode, nullptr, nullptr, nullptr), EFI_SUCCESS);
  ASSERT_NE(mode.StationPort, 0);  // an ephemeral port was taken and is reported

  // Addressed through the session data, as the DNS client does.
  EFI_UDP4_SESSION_DATA session{mode.StationAddress, mode.StationPort, kResolver.address, 53};
  // The query id 0x5A17 comes back in the first two bytes of the reply as 0x5A and 0x17, which
  // ties the answer to this query.
  std::vector<UINT8> query = DnsQuery(0x5A17, "update1.vexo.test");
  bool sent = false;
  EFI_UDP4_COMPLETION_TOKEN txToken{};
  ASSERT_EQ(Send(udp, query, &sent, &txToken, &session), EFI_SUCCESS);
  bool received = false;
  EFI_UDP4_COMPLETION_TOKEN rxToken{FlagEvent(&received), EFI_SUCCESS, {}};
  // Queuing the receive after the send loses nothing: a reply that comes early waits in the host
  // socket until a poll picks it up.
  ASSERT_EQ(udp->Receive(udp, &rxToken), EFI_SUCCESS);
  ASSERT_TRUE(PollUntil(received, [&] { udp->Poll(udp); }));
  EXPECT_TRUE(sent);
  EXPECT_EQ(txToken.Status, EFI_SUCCESS);
  ASSERT_EQ(rxToken.Status, EFI_SUCCESS);

  const EFI_UDP4_RECEIVE_DATA *rx = rxToken.Packet.RxData;
  ASSERT_NE(rx, nullptr);
  EXPECT_TRUE(host::SameIpv4(rx->UdpSession.SourceAddress, kResolver.address));
  EXPECT_EQ(rx->UdpSession.SourcePort, 53);
  EXPECT_TRUE(host::SameIpv4(rx->UdpSession.DestinationAddress, mode.StationAddress));
  EXPECT_EQ(rx->UdpSession.DestinationPort, mode.StationPort);
  ASSERT_EQ(rx->FragmentCount, 1u);
  ASSERT_EQ(rx->FragmentTable[0].FragmentLength, rx->DataLength);
  const UINT8 *reply = static_cast<const UINT8 *>(rx->FragmentTable[0].FragmentBuffer);
  // An A record whose name is a two-byte pointer adds 16 bytes to the query: name 2, type 2, class
  // 2, TTL 4, length 2 and address 4.
  ASSERT_GE(rx->DataLength, query.size() + 16);
  EXPECT_EQ(reply[0], 0x5A);
  EXPECT_EQ(reply[1], 0x17);
  // Bytes 6 and 7 hold the answer count with the high byte first, so a count of one is found in
  // byte 7.
  EXPECT_EQ(reply[7], 1);  // one answer
  const UINT8 *address = reply + rx->DataLength - 4;  // the A record's data ends the reply
  EXPECT_EQ(std::vector<UINT8>(address, address + 4), (std::vector<UINT8>{127, 0, 0, 1}));
  ASSERT_NE(rx->RecycleSignal, nullptr);
  // Signalling hands the received data back to the protocol. The rx and reply pointers must not be
  // used after this.
  EXPECT_EQ(bs()->SignalEvent(rx->RecycleSignal), EFI_SUCCESS);
  EXPECT_EQ(udp->Poll(udp), EFI_NOT_READY);  // frees the buffer; nothing else is pending
}

TEST_F(Udp4Test, ChosenStationPortIsKeptAndATakenOneRefused) {
  const host::NetEndpoint peer = SilentPeer();
  auto *udp = OpenConfigured(0, peer, 0);
  EFI_UDP4_CONFIG_DATA mode{};
  ASSERT_EQ(udp->GetModeData(udp, &mode, nullptr, nullptr, nullptr), EFI_SUCCESS);
  // The copy carries the port that was actually taken, not the 0 that was asked for, so the second
  // child below asks for exactly that port.
  EFI_UDP4_CONFIG_DATA again = mode;
  // Even an identical configuration is refused while the child is configured.
  EXPECT_EQ(udp->Configure(udp, &again), EFI_ALREADY_STARTED);

  // A second child asking for the port the first one holds.
  EFI_HANDLE second = nullptr;
  auto *other = OpenChild<EFI_UDP4_PROTOCOL>(0, EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_UDP4_PROTOCOL_GUID,
                                             &second);
  EXPECT_EQ(other->Configure(other, &again), EFI_ACCESS_DENIED);
  // The refused Configure must leave the second child unconfigured, not half set up.
  EXPECT_EQ(other->GetModeData(other, &mode, nullptr, nullptr, nullptr), EFI_NOT_STARTED);
}

TEST_F(Udp4Test, SilentPeerLeavesTheReceivePendingWhileEachPollMovesVirtualTime) {
  auto *udp = OpenConfigured(1, SilentPeer());
  bool received = false;
  EFI_UDP4_COMPLETION_TOKEN rx{FlagEvent(&received), EFI_SUCCESS, {}};
  host::Clock &clock = platform().GetClock();
  const UINT64 virtualStart = clock.NowNanos();
  const auto realStart = std::chrono::steady_clock::now();  // no later than the exchange's start
  ASSERT_EQ(udp->Receive(udp, &rx), EFI_SUCCESS);
  constexpr int kPolls = 500;
  for (int i = 0; i < kPolls; ++i) {
    // EFI_NOT_READY means that the poll found nothing to do. Each such poll moves virtual time by
    // kIdlePollNanos, so a driver that polls until a deadline does reach it.
    EXPECT_EQ(udp->Poll(udp), EFI_NOT_READY);
  }
  const UINT64 virtualElapsed = clock.NowNanos() - virtualStart;
  // Real time is read after the virtual clock, and its start was taken before the receive. The
  // measured real time can therefore come out too long but not too short, so a slow test machine
  // cannot break the pace check below.
  const UINT64 realElapsed = (UINT64)std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now() - realStart)
                                 .count();
  EXPECT_FALSE(received);
  EXPECT_EQ(rx.Status, EFI_NOT_READY);
  EXPECT_EQ(virtualElapsed, kPolls * host::HostNetwork::kIdlePollNanos);
  // The clock never ran more than 50 times ahead of real time while the peer was awaited.
  EXPECT_GE(realElapsed * network().Options().paceFactor + host::HostNetwork::kIdlePollNanos, virtualElapsed);

  // Cancel fires the event itself, without another poll, and a second Cancel finds the token gone.
  EXPECT_EQ(udp->Cancel(udp, &rx), EFI_SUCCESS);
  EXPECT_TRUE(received);
  EXPECT_EQ(rx.Status, EFI_ABORTED);
  EXPECT_EQ(udp->Cancel(udp, &rx), EFI_NOT_FOUND);
}

TEST_F(Udp4Test, UnmappedDestinationIsRefusedWithNothingSent) {
  auto *udp = OpenConfigured(0, {host::Ipv4(198, 51, 100, 7), 53});
  std::vector<UINT8> bytes(12, 0);
  bool done = false;
  EFI_UDP4_COMPLETION_TOKEN token{};
  const host::SocketStats before = network().Loopback().Stats();
  // The error is returned straight from Transmit, so the token is never queued: the poll below has
  // nothing to do and the event does not fire.
  EXPECT_EQ(Send(udp, bytes, &done, &token), EFI_NO_MAPPING);
  EXPECT_EQ(udp->Poll(udp), EFI_NOT_READY);
  EXPECT_FALSE(done);
  EXPECT_EQ(network().Loopback().Stats().datagramsSent, before.datagramsSent);
  // The refusal is counted while the count of sent datagrams stands still, which shows that the
  // check comes before the send.
  EXPECT_EQ(network().Loopback().Stats().refused, before.refused + 1);
  EXPECT_TRUE(platform().StatusCodes().Contains("198.51.100.7:53 is not mapped to loopback"));
}

TEST_F(Udp4Test, TransmitCompletesAtTheNextPoll) {
  auto *udp = OpenConfigured(0, SilentPeer());
  std::vector<UINT8> bytes = {1, 2, 3};
  bool done = false;
  EFI_UDP4_COMPLETION_TOKEN token{};
  ASSERT_EQ(Send(udp, bytes, &done, &token), EFI_SUCCESS);
  EXPECT_FALSE(done);
  // Accepted but not yet complete: a driver must keep the data in place until the event fires.
  EXPECT_EQ(token.Status, EFI_NOT_READY);
  // This poll completes a token, so it returns EFI_SUCCESS where an idle one gives EFI_NOT_READY.
  EXPECT_EQ(udp->Poll(udp), EFI_SUCCESS);
  EXPECT_TRUE(done);
  EXPECT_EQ(token.Status, EFI_SUCCESS);
  UINT8 got[8];
  // The buffer is larger than the datagram, so a result of 3 proves the exact length. MSG_DONTWAIT
  // turns a missing datagram into a failure instead of a hang.
  EXPECT_EQ(::recv(silent_.Get(), got, sizeof(got), MSG_DONTWAIT), 3);
}

TEST_F(Udp4Test, TheNetworkPumpCompletesTokensForADriverThatOnlyWaits) {
  auto *udp = OpenConfigured(0, SilentPeer());
  std::vector<UINT8> bytes = {4, 5, 6};
  bool done = false;
  EFI_UDP4_COMPLETION_TOKEN token{};
  ASSERT_EQ(Send(udp, bytes, &done, &token), EFI_SUCCESS);
  // Stall takes microseconds, so this is a wait of 2 ms.
  bs()->Stall(2000);  // no Poll: the pump's tick completes the token
  EXPECT_TRUE(done);
  EXPECT_EQ(token.Status, EFI_SUCCESS);
}

// Starts from the base fixture's options and changes the time mode alone, so the rest of the setup
// stays the same.
class Udp4RealTimeTest : public Udp4Test {
  host::PlatformOptions MakeOptions() override {
    host::PlatformOptions options = Udp4Test::MakeOptions();
    options.time = host::TimeMode::Real;
    return options;
  }
};

TEST_F(Udp4RealTimeTest, PollsLeaveARealTimeClockAlone) {
  auto *udp = OpenConfigured(0, SilentPeer());
  bool received = false;
  EFI_UDP4_COMPLETION_TOKEN rx{FlagEvent(&received), EFI_SUCCESS, {}};
  ASSERT_EQ(udp->Receive(udp, &rx), EFI_SUCCESS);
  host::Clock &clock = platform().GetClock();
  const UINT64 clockStart = clock.NowNanos();
  const auto realStart = std::chrono::steady_clock::now();
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(udp->Poll(udp), EFI_NOT_READY);
  }
  // Signed, because the real time may come out longer than the clock's. The subtraction below then
  // goes negative and passes, where an unsigned one would wrap to a huge number and fail.
  const INT64 clockElapsed = (INT64)(clock.NowNanos() - clockStart);
  const INT64 realElapsed =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - realStart).count();
  // Idle polls in virtual time would have moved the clock 200 ms ahead of the host's.
  EXPECT_LT(clockElapsed - realElapsed, 50'000'000);
  EXPECT_FALSE(received);
}

class Udp4AtOnceTest : public Udp4Test {
  void CustomizeNic(int index, host::NicOptions &nic) override { nic.transmitCompletesAtOnce = true; }
};

TEST_F(Udp4AtOnceTest, TransmitCompletesBeforeItReturnsWhenTheNicAsks) {
  auto *udp = OpenConfigured(0, SilentPeer());
  std::vector<UINT8> bytes = {1, 2, 3};
  bool done = false;
  EFI_UDP4_COMPLETION_TOKEN token{};
  ASSERT_EQ(Send(udp, bytes, &done, &token), EFI_SUCCESS);
  // No Poll or Stall has run since Send, so the event must have fired inside Transmit.
  EXPECT_TRUE(done);
  EXPECT_EQ(token.Status, EFI_SUCCESS);
}

class Udp4TokenLimitTest : public Udp4Test {
  host::NetworkOptions NetworkOptions() override {
    host::NetworkOptions options;
    // 200,000 microseconds are 200 ms, the 200,000,000 ns that the test expects to have passed.
    options.tokenLimitMicros = 200'000;
    return options;
  }
};

TEST_F(Udp4TokenLimitTest, AReceiveNothingAnswersEndsWithTimeoutAtTheLimit) {
  auto *udp = OpenConfigured(0, SilentPeer());
  bool received = false;
  EFI_UDP4_COMPLETION_TOKEN rx{FlagEvent(&received), EFI_SUCCESS, {}};
  ASSERT_EQ(udp->Receive(udp, &rx), EFI_SUCCESS);
  // Read after the receive is queued. The exact comparison below works because virtual time moves
  // in fixed steps, and it requires the token to end at the limit itself, not one poll later.
  const UINT64 start = platform().GetClock().NowNanos();
  ASSERT_TRUE(PollUntil(received, [&] { udp->Poll(udp); }, 1000));
  EXPECT_EQ(rx.Status, EFI_TIMEOUT);
  EXPECT_EQ(platform().GetClock().NowNanos() - start, 200'000'000u);
}

}  // namespace
}  // namespace vexo::test
