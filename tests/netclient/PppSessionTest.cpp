// Session against our PppoePeer: the three authentications, the peer's Naks and Rejects of our
// IPCP request, its own request, refusals and silence in each phase; VexoPppoeData as published
// and after Stop; the account gone from the log and the records.
#include "PppoeWorld.h"

#include "update/net/PppAuth.h"
#include "update/net/VexoPppoeData.h"
#include "update/settings/UpdateBuildSettings.h"

#include <unistd.h>

#include <functional>
#include <string>

namespace vexo::test {
namespace {

using Auth = PppoePeer::Auth;

// Runs whole PPPoE sessions against a scripted peer and checks the returned addresses, the packets
// sent, the failure codes, the wiping of the account and the published record. Prepare makes the
// peer answer LCP and IPCP, a test then changes single answers through peer_, and RunSession calls
// Init, Discovery and Session in the order they need. Tests with several sessions call Restart and
// then Prepare again before each new one. The test of malformed IPCP packets instead opens the
// link by hand and injects packets itself, leaving the peer's own IPCP side out of it.
Bytes Ip(const EFI_IPv4_ADDRESS &a) { return Bytes(a.Addr, a.Addr + 4); }
// Looks at the raw bytes, so padding and fields that no test names must be zero as well.
bool AllZero(const void *bytes, size_t size) {
  const auto *p = static_cast<const UINT8 *>(bytes);
  return std::all_of(p, p + size, [](UINT8 b) { return b == 0; });
}

class PppSessionTest : public PppoeWorld {
 protected:
  void Prepare(Auth method) {
    peer_.lcp.enabled = true;
    peer_.ipcp.enabled = true;
    peer_.AskFor(method);
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The results are
  // zeroed first, so addresses left from an earlier session in a loop cannot satisfy a later
  // check.
  EFI_STATUS RunSession() {
    EXPECT_EQ(Init(), EFI_SUCCESS);
    EXPECT_EQ(protocol_.Discovery(&protocol_, service_), EFI_SUCCESS);
    local_ = {};
    dns_ = {};
    return protocol_.Session(&protocol_, service_, &local_, &dns_);
  }
  // Returns the installed record itself, not a copy, or null when none is installed. The GUID is
  // copied because LocateProtocol takes a pointer to non-const.
  PppoeData *Published() {
    VOID *data = nullptr;
    EFI_GUID guid = kVexoPppoeDataGuid;
    return EFI_ERROR(bs()->LocateProtocol(&guid, nullptr, &data)) ? nullptr : static_cast<PppoeData *>(data);
  }
  EFI_IPv4_ADDRESS local_{}, dns_{};
};

TEST_F(PppSessionTest, ConnectsWithEachAuthenticationAndTakesTheNakedAddresses) {
  const Bytes zeros(4, 0);
  for (Auth method : {Auth::Pap, Auth::Chap, Auth::None}) {
    SCOPED_TRACE(method == Auth::Pap ? "PAP" : method == Auth::Chap ? "CHAP" : "none");
    Restart();
    Prepare(method);
    ASSERT_EQ(RunSession(), EFI_SUCCESS);
    EXPECT_EQ(Ip(local_), peer_.ipcp.address);
    EXPECT_EQ(Ip(dns_), peer_.ipcp.dns1);
    // Without authentication the peer has nothing to accept, so its counter stays at 0.
    EXPECT_EQ(peer_.authAccepted, method == Auth::None ? 0 : 1);
    EXPECT_EQ(peer_.ipcpAcksReceived, 1);
    // The first request asks for 0.0.0.0 and both servers; after the Nak, the assigned values.
    const std::vector<Bytes> requests = PppSent(0x8021);
    std::vector<Bytes> configure;
    // The first byte is the packet code and 1 is Configure-Request; this leaves out the client's
    // answers to the peer's own request.
    for (const Bytes &p : requests) {
      if (p[0] == 1) configure.push_back(p);
    }
    ASSERT_EQ(configure.size(), 2u);
    // The length 22 is the 4-byte header plus three options of 6 bytes each: type, length and a
    // 4-byte address. The identifier is taken from the packet itself, since the test does not fix
    // its value.
    EXPECT_EQ(configure[0],
              (Bytes{1, configure[0][1], 0, 22, 3, 6, 0, 0, 0, 0, 129, 6, 0, 0, 0, 0, 131, 6, 0, 0, 0, 0}));
    Bytes second = {1, configure[1][1], 0, 22};
    // The order matters, because the second request is compared byte for byte: address, primary
    // DNS, secondary DNS.
    const std::pair<UINT8, const Bytes *> assigned[] = {
        {3, &peer_.ipcp.address}, {129, &peer_.ipcp.dns1}, {131, &peer_.ipcp.dns2}};
    for (const auto &[type, value] : assigned) {
      second.insert(second.end(), {type, 6});
      second.insert(second.end(), value->begin(), value->end());
    }
    EXPECT_EQ(configure[1], second);
    EXPECT_EQ(PppIpcp(service_->Ppp)->IPCPCurrentState, kPppOpened);
    EXPECT_FALSE(Logged("s3cr3t-pw"));
  }
}

TEST_F(PppSessionTest, RejectsAndRefusalsEndAsThePeerSays) {
  struct Case {
    const char *what;
    Auth method;
    std::function<void(PppoePeer &)> script;
    // Tells a refusal from silence: wrong PAP credentials and a mute PAP peer share one failure
    // code but end in EFI_INVALID_PARAMETER and EFI_TIMEOUT.
    EFI_STATUS status;
    // Names the phase the session was stuck in. When the peer accepts CHAP but sends no IPCP
    // request, the failure still counts as CHAP's.
    UINT16 failure;
    const char *line;  // logged, or null
  };
  // A rejected DNS option is survivable and a rejected address is not: the first case ends in
  // success, the second in EFI_UNSUPPORTED.
  const Case cases[] = {
      {"DNS options rejected", Auth::Pap, [](PppoePeer &p) { p.ipcp.rejectDns = true; }, EFI_SUCCESS, 0, nullptr},
      {"our address rejected", Auth::Chap, [](PppoePeer &p) { p.ipcp.rejectAddress = true; }, EFI_UNSUPPORTED,
       kPppoeIpcpFailed, "IPCP_FAIL"},
      {"PAP refused", Auth::Pap, [](PppoePeer &p) { p.auth.secret = "other"; }, EFI_INVALID_PARAMETER,
       kPppoePapFailed, "PAP_FAIL"},
      {"CHAP refused", Auth::Chap, [](PppoePeer &p) { p.auth.secret = "other"; }, EFI_INVALID_PARAMETER,
       kPppoeChapFailed, "CHAP_FAIL"},
      {"LCP silent", Auth::Chap, [](PppoePeer &p) { p.lcp.enabled = false; }, EFI_TIMEOUT, kPppoeLcpFailed, "LCP_FAIL"},
      {"PAP silent", Auth::Pap, [](PppoePeer &p) { p.auth.silent = true; }, EFI_TIMEOUT, kPppoePapFailed, "PAP_FAIL"},
      {"CHAP silent", Auth::Chap, [](PppoePeer &p) { p.auth.silent = true; }, EFI_TIMEOUT, kPppoeChapFailed,
       "CHAP_FAIL"},
      {"no IPCP request after CHAP", Auth::Chap, [](PppoePeer &p) { p.auth.silentAfterSuccess = true; }, EFI_TIMEOUT,
       kPppoeChapFailed, "CHAP_FAIL"},
      {"IPCP silent", Auth::None, [](PppoePeer &p) { p.ipcp.answer = false; }, EFI_TIMEOUT, kPppoeIpcpFailed,
       "IPCP_FAIL"},
      {"IPCP terminated", Auth::None, [](PppoePeer &p) { p.ipcp.terminate = true; }, EFI_TIMEOUT, kPppoeIpcpFailed,
       "IPCP_FAIL"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    Prepare(c.method);
    // Applied after Prepare, so that a case such as "LCP silent" can switch off what Prepare has
    // just switched on.
    c.script(peer_);
    const UINT64 start = NowMicros();
    EXPECT_EQ(RunSession(), c.status);
    EXPECT_EQ(service_->FailureCode, c.failure);
    if (c.line != nullptr) {
      EXPECT_TRUE(Logged(c.line));
      // A failed session leaves no account behind, nor a published session.
      EXPECT_TRUE(AllZero(config_.Login_Name, sizeof(config_.Login_Name)));
      EXPECT_TRUE(AllZero(config_.Login_Password, sizeof(config_.Login_Password)));
      // Both records must be clear, whichever authentication the case used.
      EXPECT_TRUE(AllZero(PppPap(service_->Ppp), sizeof(PapService)));
      EXPECT_TRUE(AllZero(PppChap(service_->Ppp), sizeof(CHAPService)));
      // Two outcomes are right: no record installed, or one that is installed but marked as not
      // connected, as Stop also leaves it.
      EXPECT_TRUE(Published() == nullptr || Published()->Connected == 0);
    }
    if (c.status == EFI_TIMEOUT) {
      EXPECT_LT(NowMicros() - start, 25'000'000u);  // one phase's limit and discovery
    }
  }
}

// The phase limit is the board's build setting.
TEST_F(PppSessionTest, ASilentPhaseWaitsTheSettingsLimit) {
  // Starts from the defaults so that only the phase limit differs, and is set before Init so that
  // the whole session runs under it.
  UpdateBuildSettings settings = DefaultUpdateBuildSettings();
  settings.PppPhaseLimitMs = 2'000;
  SetUpdateBuildSettings(settings);
  Prepare(Auth::None);
  // LCP still answers and there is no authentication, so IPCP is the one phase that runs into the
  // limit.
  peer_.ipcp.answer = false;
  ASSERT_EQ(Init(), EFI_SUCCESS);
  ASSERT_EQ(protocol_.Discovery(&protocol_, service_), EFI_SUCCESS);
  // Taken after Discovery, so only the session's own time is measured.
  const UINT64 start = NowMicros();
  EXPECT_EQ(protocol_.Session(&protocol_, service_, &local_, &dns_), EFI_TIMEOUT);
  const UINT64 waited = NowMicros() - start;
  // 2000 ms are 2000000 microseconds; the upper bound leaves 600 ms for LCP and the timers' steps.
  EXPECT_GE(waited, 2'000'000u);
  EXPECT_LT(waited, 2'600'000u);
}

TEST_F(PppSessionTest, LaterRequestsGoWithoutRejectedDnsOptions) {
  Prepare(Auth::Chap);
  peer_.ipcp.rejectDns = true;
  ASSERT_EQ(RunSession(), EFI_SUCCESS);
  std::vector<Bytes> configure;
  for (const Bytes &p : PppSent(0x8021)) {
    if (p[0] == 1) configure.push_back(p);
  }
  ASSERT_EQ(configure.size(), 3u);  // rejected, Naked, acknowledged
  EXPECT_EQ(configure[0].size(), 22u);
  // Only the address option is left, so the length falls from 22 to 10: 4 bytes of header and 6 of
  // option. The address is still zero because a Reject assigns nothing.
  EXPECT_EQ(configure[1], (Bytes{1, configure[1][1], 0, 10, 3, 6, 0, 0, 0, 0}));
  EXPECT_EQ(configure[2], (Bytes{1, configure[2][1], 0, 10, 3, 6, 10, 64, 0, 2}));
  EXPECT_EQ(Ip(local_), peer_.ipcp.address);
  EXPECT_EQ(Ip(dns_), Bytes(4, 0));
}

TEST_F(PppSessionTest, APeerRequestWithAZeroDnsIsAnsweredWithAReject) {
  Prepare(Auth::Pap);
  peer_.ipcp.options = {3, 6, 10, 64, 0, 1, 129, 6, 0, 0, 0, 0, 131, 6, 10, 64, 0, 99};
  ASSERT_EQ(RunSession(), EFI_SUCCESS);
  ASSERT_EQ(peer_.ipcpRejectsReceived.size(), 1u);
  // The Reject carries the offending option alone, copied as the peer sent it.
  EXPECT_EQ(peer_.ipcpRejectsReceived[0], (Bytes{129, 6, 0, 0, 0, 0}));
  // The peer's own address is not taken for ours.
  EXPECT_EQ(Ip(local_), peer_.ipcp.address);
}

// IPCP started by the PAP Ack; the peer's requests then lie about their options.
TEST_F(PppSessionTest, IpcpPacketsWhoseOptionsDoNotFitAreDropped) {
  OpenLink(Auth::Pap);
  // Phase 2 followed by CheckPppOutput sends the PAP request, and the peer's Ack to it starts
  // IPCP.
  service_->Ppp->Phase = 2;
  ASSERT_EQ(CheckPppOutput(service_->Ppp, 0), EFI_SUCCESS);
  Pass(20'000);
  const IpcpService *ipcp = PppIpcp(service_->Ppp);
  // The state is already Req-Sent although no IPCP packet has gone out, so the checks below can
  // expect an empty list.
  ASSERT_EQ(ipcp->IPCPCurrentState, kPppReqSent);
  struct Case {
    const char *what;
    Bytes options;
  };
  // Each list breaks one length rule. In the third, option 129 claims 6 bytes where 4 remain; in
  // the fifth, a length of 1 is less than the type and length bytes themselves.
  const Case cases[] = {
      {"an address option of 4 bytes", {3, 4, 10, 64, 129, 6, 1, 2, 3, 4}},
      {"an address option of 8 bytes", {3, 8, 10, 64, 0, 1, 0, 0}},
      {"a DNS option past the packet", {3, 6, 10, 64, 0, 1, 129, 6, 1, 2}},
      {"an unknown option past the packet", {3, 6, 10, 64, 0, 1, 2, 9, 0, 0x2D}},
      {"an option shorter than its header", {3, 6, 10, 64, 0, 1, 2, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PeerSends(0x8021, PppPacket(1, 0x60, c.options));
    // The same options again as a Configure-Nak, whose values the client would otherwise take
    // over.
    PeerSends(0x8021, PppPacket(3, 0x61, c.options));
    EXPECT_TRUE(PppSent(0x8021).empty());
    EXPECT_EQ(ipcp->IPCPCurrentState, kPppReqSent);
    EXPECT_EQ(Bytes(ipcp->PrimaryDns.Addr, ipcp->PrimaryDns.Addr + 4), Bytes(4, 0));
  }
  // A whole one is answered: the zero DNS and the compression option rejected together.
  PeerSends(0x8021, PppPacket(1, 0x62, {3, 6, 10, 64, 0, 1, 2, 4, 0, 0x2D, 129, 6, 0, 0, 0, 0}));
  ASSERT_EQ(PppSent(0x8021).size(), 1u);
  // The Reject repeats the request's identifier and keeps its option order; the acceptable address
  // option is not in it.
  EXPECT_EQ(PppSent(0x8021)[0], PppPacket(4, 0x62, {2, 4, 0, 0x2D, 129, 6, 0, 0, 0, 0}));
}

TEST_F(PppSessionTest, SessionIsPublishedAndStopClearsItAndTheAccount) {
  Prepare(Auth::Chap);
  EFI_IPv4_ADDRESS local{}, dns{};
  // A null service is refused even before Init has run.
  EXPECT_EQ(protocol_.Session(&protocol_, nullptr, &local, &dns), EFI_INVALID_PARAMETER);
  ASSERT_EQ(Init(), EFI_SUCCESS);
  EXPECT_EQ(protocol_.Session(&protocol_, service_, &local, &dns), EFI_NOT_READY);  // no discovery yet
  ASSERT_EQ(protocol_.Discovery(&protocol_, service_), EFI_SUCCESS);
  ASSERT_EQ(protocol_.Session(&protocol_, service_, &local, &dns), EFI_SUCCESS);

  const PppoeData *data = Published();
  ASSERT_NE(data, nullptr);
  // Reads the record by byte offset, because its packed layout is what other code sees: a flag,
  // the two MAC addresses from 1 and 7, then the header fields from 14.
  const auto *bytes = reinterpret_cast<const UINT8 *>(data);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(Bytes(bytes + 1, bytes + 7), kNicMac);
  EXPECT_EQ(Bytes(bytes + 7, bytes + 13), kPeerMac);
  // The EtherType 0x8864 is stored low byte first, followed by the version and type byte 0x11 and
  // the code 0.
  EXPECT_EQ(Bytes(bytes + 14, bytes + 18), (Bytes{0x64, 0x88, 0x11, 0x00}));
  EXPECT_EQ(Bytes(bytes + 18, bytes + 20), (Bytes{0x2A, 0x01}));
  EXPECT_EQ(Bytes(bytes + 20, bytes + 22), (Bytes{0x21, 0x00}));
  EXPECT_TRUE(Logged("VexoPppoeData InstallProtocolInterface Status="));

  ASSERT_EQ(protocol_.Stop(&protocol_, service_), EFI_SUCCESS);
  // Cleared so that the fixture does not use the service again after Stop.
  service_ = nullptr;
  // Still readable through the old pointer, because Stop marks the record as not connected but
  // leaves it installed.
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(Published(), data);  // still installed
  EXPECT_TRUE(AllZero(config_.Login_Name, sizeof(config_.Login_Name)));
  EXPECT_TRUE(AllZero(config_.Login_Password, sizeof(config_.Login_Password)));
  EXPECT_EQ(config_.LoginNameLength + config_.LoginPasswordLength, 0);
  EXPECT_FALSE(Logged("s3cr3t-pw"));

  // A later session updates the record in place.
  Restart();
  Prepare(Auth::Pap);
  peer_.script.sessionId = 0x0777;
  ASSERT_EQ(RunSession(), EFI_SUCCESS);
  EXPECT_EQ(Published(), data);
  EXPECT_EQ(bytes[0], 1);
  // The session identifier stays in network order, high byte first: 0x0777 is stored as 07 77,
  // unlike the EtherType above.
  EXPECT_EQ(Bytes(bytes + 18, bytes + 20), (Bytes{0x07, 0x77}));
}

// pppoe-server starting pppd needs the kernel's PPP support; without it PppoePeer carries the cases.
TEST_F(PppSessionTest, RealPeer) {
  if (::access("/dev/ppp", F_OK) != 0) GTEST_SKIP() << "pppd needs /dev/ppp (kernel PPP support)";
  GTEST_SKIP() << "the pppd peer is not built yet: it needs a machine with kernel PPP support";
}

}  // namespace
}  // namespace vexo::test
