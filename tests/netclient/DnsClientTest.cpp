// The DNS client over the host UDP4: real answers from dnsmasq (an A record, a CNAME chain),
// crafted replies from an in-test responder, silence ending in EFI_TIMEOUT after 10 s of virtual
// time, host names refused before anything is sent, and sessions released by the next DNSInit.
#include "NetClientWorld.h"

#include "support/net/PeerProcess.h"

#include "Clock.h"
#include "Pool.h"
#include "update/net/DnsMessage.h"
#include "update/net/NetDnsProtocol.h"

#include <cstring>
#include <mutex>

namespace vexo::test {
namespace {

// An address from a range reserved for documentation. Queries to it reach a peer only through the
// network map or the in-test responder.
const EFI_IPv4_ADDRESS kResolver = host::Ipv4(192, 0, 2, 53);
const EFI_IPv4_ADDRESS kMask = host::Ipv4(255, 255, 255, 0);

// Each test opens a session with Connect and looks names up with Resolve. Answers arrive in the
// global gServerAddress, so tests reset it or give it a marker value where an old result could
// pass for a new one. The current session is also held in a global, through which TearDown
// releases it.
class DnsClientTest : public NetClientWorld {
 protected:
  void SetUp() override {
    NetClientWorld::SetUp();
    dns_ = MakeNetDnsProtocol();
    dns_.ImageHandle = Agent();
    // The station and server addresses reach the client through globals, so they are set before a
    // test calls DNSInit.
    gStationAddress = host::Ipv4(192, 0, 2, 10);
    gDnsServerAddress = kResolver;
  }
  void TearDown() override {
    // The session is released before the base class takes down the platform it was opened on.
    ReleaseDnsSession(gDnsSession);
    NetClientWorld::TearDown();
  }

  DnsSession *Connect() {
    DnsSession *session = nullptr;
    EFI_IPv4_ADDRESS mask = kMask;
    // EXPECT is used because ASSERT cannot return from a function with a result, so after a
    // failure the caller may get a null session.
    EXPECT_EQ(dns_.DNSInit(&dns_, &session, &mask), EFI_SUCCESS);
    EXPECT_EQ(dns_.DNSConnect(&dns_, Nic(0), nullptr, session), EFI_SUCCESS);
    return session;
  }

  EFI_STATUS Resolve(DnsSession *session, const char *name) {
    // GetIPbyName takes a writable string, so the name is copied into a buffer that lives until
    // the call returns.
    std::string copy = name;
    return dns_.GetIPbyName(&dns_, session, copy.data());
  }

  NetDnsProtocol dns_{};
};

TEST_F(DnsClientTest, DnsmasqAnswersAnARecordAndACnameChain) {
  VEXO_REQUIRE_PEER("dnsmasq");
  const UINT16 port = FreeLoopbackPort();
  std::string why;
  auto peer = PeerProcess::Start(
      {"dnsmasq",
       {"--keep-in-foreground", "--conf-file=/dev/null", "--no-hosts", "--no-resolv", "--pid-file=",
        "--listen-address=127.0.0.1", "--bind-interfaces", "--user=root", "--port=" + std::to_string(port),
        "--host-record=update1.vexo.test,192.0.2.80", "--cname=mirror.vexo.test,update1.vexo.test",
        "--log-facility=-", "--log-queries"},
       "", (TempDir() / "dnsmasq.log").string()},
      &why);
  ASSERT_NE(peer, nullptr) << why;
  // dnsmasq serves TCP on the same port as UDP, and only TCP can be probed by connecting, so an
  // accepted connection stands for readiness.
  ASSERT_TRUE(WaitForTcpListener(port, std::chrono::seconds(10))) << "dnsmasq did not come up";
  // The client keeps using port 53 of the resolver address, and the map turns that into the free
  // loopback port where dnsmasq listens.
  ASSERT_EQ(network().Map().Add({kResolver, 53}, {host::Ipv4(127, 0, 0, 1), port}), EFI_SUCCESS);

  DnsSession *session = Connect();
  ASSERT_NE(session->Udp4CfgData, nullptr);
  EXPECT_NE(session->Transport->TxData.UdpSessionData->SourcePort, 0);  // the station port read back
  ASSERT_EQ(Resolve(session, "update1.vexo.test"), EFI_SUCCESS);
  EXPECT_TRUE(host::SameIpv4(gServerAddress, host::Ipv4(192, 0, 2, 80)));

  // Cleared because the next lookup must give the same address, and a leftover would hide a
  // failure.
  gServerAddress = {};
  ASSERT_EQ(Resolve(session, "mirror.vexo.test"), EFI_SUCCESS);  // a CNAME, then the A record
  EXPECT_TRUE(host::SameIpv4(gServerAddress, host::Ipv4(192, 0, 2, 80)));
  EXPECT_TRUE(Logged("AnswerLen = "));

  // The update server of the build settings, through the same session.
  UpdateBuildSettings settings = DefaultUpdateBuildSettings();
  EXPECT_EQ(dns_.GetIdxIPbyName(&dns_, session), EFI_NOT_FOUND);  // the default names none
  // This edits a local copy, which the client sees only after SetUpdateBuildSettings.
  std::strcpy(settings.UpdateServerHost1, "update1.vexo.test");
  SetUpdateBuildSettings(settings);
  gServerAddress = {};
  EXPECT_EQ(dns_.GetIdxIPbyName(&dns_, session), EFI_SUCCESS);
  EXPECT_TRUE(host::SameIpv4(gServerAddress, host::Ipv4(192, 0, 2, 80)));
  EXPECT_EQ(Resolve(session, "nowhere.vexo.test"), EFI_NOT_FOUND);  // NXDOMAIN: no answer
}

TEST_F(DnsClientTest, CraftedRepliesAreCheckedInsideTheirBytes) {
  struct Case {
    const char *what;
    // Builds the reply from the query as received, since the id and the question have to match it.
    std::function<std::vector<UINT8>(const std::vector<UINT8> &)> reply;
    EFI_STATUS expected;
    const char *line;
  };
  const std::vector<UINT8> address = {10, 1, 2, 3};
  // A valid reply with one record of type A, class IN. Most failing cases start from it and spoil
  // one detail, so the result can be pinned on that detail.
  auto withA = [&](const std::vector<UINT8> &q) {
    std::vector<UINT8> r = ReplyTo(q, 1);
    AppendAnswer(r, 1, 1, address);
    return r;
  };
  const Case cases[] = {
      {"a good A answer", withA, EFI_SUCCESS, "RemoteIP = 10.1.2.3"},
      {"RA clear",
       [&](const std::vector<UINT8> &q) {
         std::vector<UINT8> r = withA(q);
         // Byte 3 of the header holds RA in its top bit and the response code in its low four, so
         // 0 clears RA and still says no error.
         r[3] = 0;
         return r;
       },
       EFI_PROTOCOL_ERROR, "Query error: not standard query!"},
      {"a CNAME of 130 bytes skipped by its length",
       [&](const std::vector<UINT8> &q) {
         std::vector<UINT8> r = ReplyTo(q, 2);
         // The data is filler and not a valid encoded name, so the client can get past it only by
         // the record's length field, not by walking labels.
         AppendAnswer(r, 5, 1, std::vector<UINT8>(130, 0x41));
         AppendAnswer(r, 1, 1, address);
         return r;
       },
       EFI_SUCCESS, "AnswerLen = 130"},
      {"an unexpected class in the question",
       [&](const std::vector<UINT8> &q) {
         std::vector<UINT8> r = withA(q);
         // A question ends with its class, so the last byte of the query's length is the low byte
         // of QCLASS in the reply too.
         r[q.size() - 1] = 3;  // QCLASS CHAOS, QTYPE still A
         return r;
       },
       EFI_SUCCESS, "RemoteIP = 10.1.2.3"},
      {"ANCOUNT 256 counts its low byte",
       [&](const std::vector<UINT8> &q) {
         std::vector<UINT8> r = withA(q);
         // Bytes 6 and 7 are ANCOUNT, high byte first: 01 00 is 256, its low byte is 0, and the
         // client looks at no answers although one is there.
         r[6] = 1;
         r[7] = 0;
         return r;
       },
       EFI_NOT_FOUND, "no IP answer!"},
      {"a reply that ends inside its answer",
       [&](const std::vector<UINT8> &q) {
         std::vector<UINT8> r = withA(q);
         // Only two of the four address bytes remain, so the record's length runs past the end of
         // the datagram.
         r.resize(r.size() - 2);
         return r;
       },
       EFI_NOT_FOUND, "no IP answer!"},
      {"an answer claiming more data than came",
       [&](const std::vector<UINT8> &q) {
         std::vector<UINT8> r = ReplyTo(q, 1);
         AppendAnswer(r, 1, 1, address);
         // The last four bytes are the address, so the fifth from the end is the low byte of
         // RDLENGTH, changed here from 4 to 64.
         r[r.size() - 5] = 0x40;  // RDLENGTH 64 over 4 bytes
         return r;
       },
       EFI_NOT_FOUND, "no IP answer!"},
      {"a reply cut inside its header",
       [&](const std::vector<UINT8> &q) { return std::vector<UINT8>(q.begin(), q.begin() + 6); }, EFI_PROTOCOL_ERROR,
       "Query error: not standard query!"},
      {"a wrong id",
       [&](const std::vector<UINT8> &q) {
         std::vector<UINT8> r = withA(q);
         // Flipping every bit of the id's high byte gives a mismatch whatever id the client chose.
         r[0] ^= 0xFF;
         return r;
       },
       EFI_PROTOCOL_ERROR, "Transaction ID wrong!"},
      {"another question",
       [&](const std::vector<UINT8> &q) {
         std::vector<UINT8> r = withA(q);
         // Byte 12 is the first label's length and byte 13 its first letter, so this turns 'u'
         // (0x75) into 'U' (0x55). A difference in case alone is enough for refusal.
         r[13] ^= 0x20;
         return r;
       },
       EFI_PROTOCOL_ERROR, "question query wrong!"},
  };
  // The test writes current and the responder's callback reads it, so both take this lock.
  std::mutex mutex;
  const Case *current = nullptr;
  StartResponder(kResolver, [&](const std::vector<UINT8> &q) {
    std::lock_guard<std::mutex> lock(mutex);
    return current->reply(q);
  });
  DnsSession *session = Connect();
  // Counted after Connect, so the session's own blocks are in the baseline and only a lookup's
  // leftovers would show.
  const UINTN blocks = platform().GetPool().OutstandingBlocks();
  for (const Case &c : cases) {
    {
      // The inner block gives the lock up before Resolve; held any longer, it would block the
      // responder and the query would time out.
      std::lock_guard<std::mutex> lock(mutex);
      current = &c;
    }
    // A marker address shows that a refused reply leaves the previous result alone.
    gServerAddress = host::Ipv4(9, 9, 9, 9);
    EXPECT_EQ(Resolve(session, "update1.vexo.test"), c.expected) << c.what;
    EXPECT_TRUE(Logged(c.line)) << c.what;
    EXPECT_TRUE(host::SameIpv4(gServerAddress, c.expected == EFI_SUCCESS ? host::Ipv4(10, 1, 2, 3)
                                                                         : host::Ipv4(9, 9, 9, 9)))
        << c.what;
    EXPECT_EQ(platform().GetPool().OutstandingBlocks(), blocks) << c.what << ": the datagram was recycled";
    // Several cases expect the same line, so the log is emptied to keep one case from passing on
    // another's output.
    platform().StatusCodes().Clear();
  }
}

TEST_F(DnsClientTest, ANameWithoutADotGoesOutAsOneLabel) {
  std::mutex mutex;
  std::vector<UINT8> seen;
  StartResponder(kResolver, [&](const std::vector<UINT8> &q) {
    std::lock_guard<std::mutex> lock(mutex);
    seen = q;
    // An empty reply means silence, so the lookup ends in a timeout while the captured query can
    // still be examined.
    return std::vector<UINT8>();
  });
  DnsSession *session = Connect();
  EXPECT_EQ(Resolve(session, "updates"), EFI_TIMEOUT);
  std::lock_guard<std::mutex> lock(mutex);
  // The length 7, seven letters and the closing zero, then type A and class IN as two bytes each:
  // 13 bytes after the 12-byte header, 25 in all.
  const std::vector<UINT8> label = {7, 'u', 'p', 'd', 'a', 't', 'e', 's', 0, 0, 1, 0, 1};
  ASSERT_EQ(seen.size(), 12 + label.size());
  EXPECT_EQ(std::vector<UINT8>(seen.begin() + 12, seen.end()), label);
  // The id travels high byte first, so it is put together by hand for the comparison.
  EXPECT_EQ(seen[0] << 8 | seen[1], session->TransactionID);
  // Of the first flags byte only the recursion-desired bit is set.
  EXPECT_EQ(seen[2], 0x01);
}

TEST_F(DnsClientTest, SilenceEndsWithTimeoutTenSecondsLaterAndTheNextQueryWorks) {
  StartResponder(kResolver, [&](const std::vector<UINT8> &q) {
    if (queries_ == 1) return std::vector<UINT8>();  // the first query goes unanswered
    std::vector<UINT8> r = ReplyTo(q, 1);
    AppendAnswer(r, 1, 1, {10, 4, 5, 6});
    return r;
  });
  DnsSession *session = Connect();
  const size_t events = platform().Events().EventCount();
  const UINT64 start = platform().GetClock().NowNanos();
  EXPECT_EQ(Resolve(session, "update1.vexo.test"), EFI_TIMEOUT);
  const UINT64 waited = platform().GetClock().NowNanos() - start;
  EXPECT_GE(waited, 10'000'000'000u);
  // The half second above the limit leaves room for the polling steps of the wait.
  EXPECT_LT(waited, 10'500'000'000u);
  EXPECT_EQ(platform().Events().EventCount(), events);  // the wait's timer is closed
  EXPECT_TRUE(Logged("DNS Receive Fail: EFI_TIMEOUT"));
  // The expiry flag must be down again, or the next wait would start out looking expired.
  EXPECT_FALSE(gUdpTimerExpired);

  // The abandoned receive went back to the driver: the session serves the next query.
  EXPECT_EQ(Resolve(session, "update1.vexo.test"), EFI_SUCCESS);
  EXPECT_TRUE(host::SameIpv4(gServerAddress, host::Ipv4(10, 4, 5, 6)));
}

TEST_F(DnsClientTest, HostNamesThatDoNotFitAreRefusedBeforeAnythingIsWritten) {
  const std::string label31(31, 'a');
  const std::string tooLong = label31 + "." + label31 + "." + label31 + "." + std::string(20, 'b');  // 117 + 17 > 128
  const std::string cases[] = {"", "a..b", ".update", "update.", std::string(32, 'a'), tooLong};
  for (const std::string &name : cases) {
    UINT8 query[kDnsQueryBufferSize];
    // The fill pattern and the lengths of 7 reveal a partial write: a refused name must leave the
    // buffer and the length as they were.
    std::memset(query, 0xAA, sizeof(query));
    UINTN length = 7;
    UINTN nameLength = 7;
    EXPECT_EQ(BuildDnsQuery(1, name.c_str(), query, &length, &nameLength), EFI_INVALID_PARAMETER) << name;
    EXPECT_EQ(std::vector<UINT8>(query, query + sizeof(query)), std::vector<UINT8>(sizeof(query), 0xAA)) << name;
    EXPECT_EQ(length, 7u);
  }
  // The longest that fits: 31-byte labels up to a query of exactly 128 bytes.
  const std::string fits = label31 + "." + label31 + "." + label31 + "." + std::string(14, 'c');
  UINT8 query[kDnsQueryBufferSize];
  UINTN length = 0;
  UINTN nameLength = 0;
  ASSERT_EQ(BuildDnsQuery(0x1234, fits.c_str(), query, &length, &nameLength), EFI_SUCCESS);
  // The name has 107 letters in 4 labels. With 4 length bytes that makes 111, the reported name
  // length; the closing zero, 4 bytes of type and class and the 12-byte header bring the query to
  // 128.
  EXPECT_EQ(length, 128u);
  EXPECT_EQ(nameLength, 111u);

  StartResponder(kResolver, [](const std::vector<UINT8> &) { return std::vector<UINT8>(); });
  DnsSession *session = Connect();
  EXPECT_EQ(Resolve(session, tooLong.c_str()), EFI_INVALID_PARAMETER);
  // The same refusal through the protocol call: the responder is running, yet it has counted no
  // query.
  EXPECT_EQ(queries_, 0);
}

TEST_F(DnsClientTest, EachDnsInitReleasesThePreviousSessionAndItsChild) {
  DnsSession *first = Connect();
  ASSERT_NE(first, nullptr);
  // Measured with one session open; equal counts after the second Connect mean the first was freed
  // in full, so first must not be used from then on.
  const UINTN blocks = platform().GetPool().OutstandingBlocks();
  const size_t events = platform().Events().EventCount();
  DnsSession *second = Connect();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(gUdp4Session, second->Transport);
  EXPECT_EQ(platform().GetPool().OutstandingBlocks(), blocks);
  EXPECT_EQ(platform().Events().EventCount(), events);
  // An explicit release also clears both globals, so TearDown passes a null session afterwards.
  ReleaseDnsSession(second);
  EXPECT_EQ(gDnsSession, nullptr);
  EXPECT_EQ(gUdp4Session, nullptr);
}

TEST_F(DnsClientTest, ConnectWithoutADeviceIsAbortedAndRoutesWithoutAGatewayAreSkipped) {
  DnsSession *session = nullptr;
  EFI_IPv4_ADDRESS mask = kMask;
  ASSERT_EQ(dns_.DNSInit(&dns_, &session, &mask), EFI_SUCCESS);
  // The refused connect does not spoil the session, which is connected to a real device below.
  EXPECT_EQ(dns_.DNSConnect(&dns_, nullptr, nullptr, session), EFI_ABORTED);
  // One route is all zero and the other names a network but no gateway; neither may reach the log
  // line that reports a gateway.
  EFI_IP4_ROUTE_TABLE routes[] = {{{}, {}, {}}, {host::Ipv4(10, 0, 0, 0), host::Ipv4(255, 0, 0, 0), {}}};
  NetIpConfig config{host::Ipv4(192, 0, 2, 10), kMask, 2, routes};
  EXPECT_EQ(dns_.DNSConnect(&dns_, Nic(0), &config, session), EFI_SUCCESS);
  EXPECT_FALSE(Logged("GatewayAddress["));
  // The session keeps a pointer to the caller's record and not a copy, so the record has to
  // outlive the session's use of it.
  EXPECT_EQ(session->Routes, &config);
  EXPECT_EQ(gNetDeviceHandle, Nic(0));

  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  ASSERT_EQ(dns_.DNSDeviceHandle(&dns_, &count, &handles), EFI_SUCCESS);
  EXPECT_EQ(count, 2u);
  bs()->FreePool(handles);
}

}  // namespace
}  // namespace vexo::test
