// PPP link control against our PppoePeer's scripted LCP side: Opened in both orders, what the
// client answers to the peer's options (authentication, unknown options, colliding magic), echo,
// Protocol-Reject, the peer's Reject and Nak of our request, and packets that lie.
#include "PppoeWorld.h"

namespace vexo::test {
namespace {

Bytes Lcp(UINT8 code, UINT8 id, const Bytes &data) { return PppPacket(code, id, data); }
Bytes Data(const Bytes &packet) { return Bytes(packet.begin() + 4, packet.end()); }
UINT32 Magic(const UINT8 *b) { return (UINT32)b[0] << 24 | (UINT32)b[1] << 16 | (UINT32)b[2] << 8 | b[3]; }

const Bytes kPeerMagic = {5, 6, 0x11, 0x22, 0x33, 0x44};
const Bytes kMru = {1, 4, 0x05, 0xD4};
const Bytes kChapMd5 = {3, 5, 0xC2, 0x23, 5};
const Bytes kPap = {3, 4, 0xC0, 0x23};

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class LcpTest : public PppoeWorld {
 protected:
  void SetUp() override {
    PppoeWorld::SetUp();
    if (IsSkipped()) return;
    OpenSession();
  }
  // Our first Configure-Request.
  Bytes Request() {
    EXPECT_EQ(CheckPppOutput(service_->Ppp, 1), EFI_SUCCESS);
    Pass(20'000);
    EXPECT_FALSE(PppSent().empty());
    return PppSent().back();
  }
  Bytes Last() { return PppSent().empty() ? Bytes() : PppSent().back(); }
};

TEST_F(LcpTest, OpensThroughAckRcvdAndThroughAckSent) {
  const Bytes request = Request();
  ASSERT_EQ(request.size(), 14u);
  EXPECT_EQ(request[0], 1);
  EXPECT_EQ(Bytes(request.begin() + 4, request.begin() + 8), kMru);
  EXPECT_EQ(request[8], 5);
  EXPECT_EQ(Magic(&request[10]), lcp_->MagicNumber);  // the magic sent is the one kept

  PeerSends(0xC021, Lcp(2, request[1], Data(request)));
  EXPECT_EQ(lcp_->LCPCurrentState, kPppAckRcvd);
  PeerSends(0xC021, Lcp(1, 0x40, Join({kMru, kChapMd5, kPeerMagic})));
  EXPECT_EQ(lcp_->LCPCurrentState, kPppOpened);
  EXPECT_EQ(Last(), Lcp(2, 0x40, Join({kMru, kChapMd5, kPeerMagic})));
  EXPECT_EQ(PppAuthMethod, 1);

  // The other order on a new connection: the peer's request first, then its Ack of ours.
  Restart();
  OpenSession();
  const Bytes second = Request();
  PeerSends(0xC021, Lcp(1, 0x41, Join({kMru, kPeerMagic})));
  EXPECT_EQ(lcp_->LCPCurrentState, kPppAckSent);
  PeerSends(0xC021, Lcp(2, (UINT8)(second[1] - 1), Data(second)));  // an Ack of another request
  EXPECT_EQ(lcp_->LCPCurrentState, kPppAckSent);
  PeerSends(0xC021, Lcp(2, second[1], Data(second)));
  EXPECT_EQ(lcp_->LCPCurrentState, kPppOpened);
  EXPECT_TRUE(Logged("Set LCPCurrentState to OPEND"));
}

// The peer's scripted LCP side answers on its own: Opened in either order, CHAP-MD5 learned.
TEST_F(LcpTest, OpensAgainstTheScriptedPeerInBothOrders) {
  for (bool requestFirst : {false, true}) {
    SCOPED_TRACE(requestFirst ? "through Ack-Sent" : "through Ack-Rcvd");
    Restart();
    peer_.lcp.enabled = true;
    peer_.lcp.requestFirst = requestFirst;
    OpenSession();
    ASSERT_EQ(CheckPppOutput(service_->Ppp, 1), EFI_SUCCESS);
    Pass(100'000);
    EXPECT_EQ(lcp_->LCPCurrentState, kPppOpened);
    EXPECT_EQ(peer_.lcpAcksReceived, 1);
    EXPECT_EQ(PppAuthMethod, 1);
    EXPECT_EQ(lcp_->PeerMru, 1492);
    EXPECT_EQ(Logged("Set LCPCurrentState to OPEND"), requestFirst);
  }
}

// A Code-Reject stops the link; the PPPoE timer turns that into failure 2 for the session's wait.
TEST_F(LcpTest, AStoppedLinkIsReportedAsAnLcpFailure) {
  Request();
  PeerSends(0xC021, Lcp(7, 0x01, {0x0C, 0x01, 0x00, 0x04}));
  EXPECT_EQ(lcp_->LCPCurrentState, kPppStopped);
  Pass(600'000);
  EXPECT_EQ(service_->FailureCode, kPppoeLcpFailed);
  EXPECT_EQ(service_->PPPOEState, kPppoeSession);
}

TEST_F(LcpTest, AnswersThePeersOptions) {
  Request();
  struct Case {
    const char *what;
    Bytes options;
    UINT8 code;   // of the answer
    Bytes answer;  // its options
    UINT8 auth;    // PppAuthMethod after
  };
  const Bytes quality = {4, 8, 0xC0, 0x25, 0, 0, 0, 0x0A};
  const Case cases[] = {
      {"CHAP with MD5", Join({kMru, kChapMd5}), 2, Join({kMru, kChapMd5}), 1},
      {"PAP", Join({kPap, kPeerMagic}), 2, Join({kPap, kPeerMagic}), 2},
      {"EAP", Bytes{3, 4, 0xC2, 0x27}, 3, kChapMd5, 2},
      {"CHAP with another algorithm", Bytes{3, 5, 0xC2, 0x23, 0x80}, 3, kChapMd5, 2},
      {"an unknown option", Join({kMru, quality, kPeerMagic}), 4, quality, 2},
  };
  UINT8 id = 0x50;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PeerSends(0xC021, Lcp(1, ++id, c.options));
    EXPECT_EQ(Last(), Lcp(c.code, id, c.answer));
    EXPECT_EQ(PppAuthMethod, c.auth);
  }

  // Our own magic back and an unknown option: a Nak only, proposing another magic.
  Bytes ours = {5, 6, 0, 0, 0, 0};
  WriteBigEndian32(&ours[2], lcp_->MagicNumber);
  PeerSends(0xC021, Lcp(1, 0x60, Join({quality, ours})));
  const Bytes nak = Last();
  ASSERT_EQ(nak.size(), 10u);
  EXPECT_EQ(nak[0], 3);
  EXPECT_EQ(nak[1], 0x60);
  EXPECT_EQ(nak[4], 5);
  EXPECT_NE(Magic(&nak[6]), lcp_->MagicNumber);
}

TEST_F(LcpTest, EchoesWithOurMagicAndRejectsUnknownProtocols) {
  const Bytes request = Request();
  PeerSends(0xC021, Lcp(2, request[1], Data(request)));
  PeerSends(0xC021, Lcp(1, 0x40, Join({kMru, kPeerMagic})));
  ASSERT_EQ(lcp_->LCPCurrentState, kPppOpened);

  PeerSends(0xC021, Lcp(9, 0x07, {0x11, 0x22, 0x33, 0x44, 'h', 'i'}));
  const Bytes reply = Last();
  ASSERT_EQ(reply.size(), 10u);
  EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 4), (Bytes{10, 0x07, 0, 10}));
  EXPECT_EQ(Magic(&reply[4]), lcp_->MagicNumber);
  EXPECT_EQ(Bytes(reply.begin() + 8, reply.end()), (Bytes{'h', 'i'}));
  const size_t sent = PppSent().size();
  PeerSends(0xC021, Lcp(9, 0x08, {0x11, 0x22}));  // no room for a magic: no reply
  EXPECT_EQ(PppSent().size(), sent);

  const Bytes ipv6cp = {1, 0x33, 0, 4};
  PeerSends(0x8057, ipv6cp);
  EXPECT_EQ(Last(), Lcp(8, 0x33, Join({Bytes{0x80, 0x57}, ipv6cp})));
}

TEST_F(LcpTest, ARejectOrNakOfOurRequestIsAnsweredWithANewRequest) {
  const Bytes first = Request();
  PeerSends(0xC021, Lcp(4, (UINT8)(first[1] + 9), kMru));  // not about our request: dropped
  EXPECT_EQ(Last(), first);
  PeerSends(0xC021, Lcp(4, first[1], kMru));
  const Bytes second = Last();
  ASSERT_EQ(second.size(), 10u);  // the Magic-Number alone
  EXPECT_EQ(second[0], 1);
  EXPECT_NE(second[1], first[1]);
  EXPECT_EQ(second[4], 5);
  EXPECT_EQ(lcp_->LCPCurrentState, kPppReqSent);

  // Our magic comes back in a Nak: a new magic, a new request, never a Nak of a Nak.
  const UINT32 old = lcp_->MagicNumber;
  PeerSends(0xC021, Lcp(3, second[1], Data(second)));
  const Bytes third = Last();
  ASSERT_EQ(third.size(), 10u);
  EXPECT_EQ(third[0], 1);
  EXPECT_NE(lcp_->MagicNumber, old);
  EXPECT_EQ(Magic(&third[6]), lcp_->MagicNumber);

  // In Ack-Sent a Reject is answered with a request too.
  PeerSends(0xC021, Lcp(1, 0x70, kPeerMagic));
  ASSERT_EQ(lcp_->LCPCurrentState, kPppAckSent);
  PeerSends(0xC021, Lcp(4, third[1], Data(third)));
  const Bytes fourth = Last();
  EXPECT_EQ(fourth, Lcp(1, fourth[1], {}));
  EXPECT_EQ(lcp_->LCPCurrentState, kPppAckSent);
  PeerSends(0xC021, Lcp(2, fourth[1], {}));
  EXPECT_EQ(lcp_->LCPCurrentState, kPppOpened);
}

TEST_F(LcpTest, PacketsThatLieAboutTheirSizeAreDropped) {
  Request();
  const size_t sent = PppSent().size();
  struct Case {
    const char *what;
    Bytes packet;
  };
  const Case cases[] = {
      {"an option shorter than its header", {1, 0x44, 0, 10, 1, 4, 5, 0xD4, 3, 1}},
      {"an option past the packet", {1, 0x45, 0, 10, 1, 4, 5, 0xD4, 5, 9}},
      {"a length past the payload", {1, 0x46, 0, 40, 1, 4, 5, 0xD4}},
      {"a length under the header", {9, 0x47, 0, 2, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PeerSends(0xC021, c.packet);
    EXPECT_EQ(PppSent().size(), sent);
    EXPECT_EQ(lcp_->LCPCurrentState, kPppReqSent);
  }
}

}  // namespace
}  // namespace vexo::test
