// PPPoE discovery through the driver's NetPppoeProtocol: against our PppoePeer on the in-process
// wire (offers, cookies, error tags, broadcast offers, lying frames, PADT, session frames from
// strangers) and against pppoe-server in the project's namespace.
#include "PppoeWorld.h"

#include "support/net/PeerProcess.h"

namespace vexo::test {
namespace {

// Runs a PPPoE client's protocol record through PPPOEInit, Discovery and Stop, then judges it by
// its state fields, the frames a scripted peer captured and the log text. PPPOEInit fills
// service_, which Discovery and Stop then work on, while config_ carries the login in and the
// server's name out. Peer scripts must be set before Discovery runs, since the answers come while
// it is waiting. A test that calls Stop itself also clears service_, because TearDown stops a
// connection that is still set. The last fixture replaces the scripted peer with a real
// pppoe-server.
TEST_F(PppoeWorld, DiscoveryReachesTheSessionWithTheOfferedAddressCookieAndSessionId) {
  peer_.script.cookie = Bytes(300, 0xC5);  // longer than the fixed 62 bytes of tags would hold
  // Counts the handles that carry a protocol. The count starts at 0, so a lookup that finds
  // nothing reads as no children, and the handle buffer is the caller's to free.
  auto children = [&](EFI_GUID guid) {
    UINTN count = 0;
    EFI_HANDLE *handles = nullptr;
    if (bs()->LocateHandleBuffer(ByProtocol, &guid, nullptr, &count, &handles) == EFI_SUCCESS) bs()->FreePool(handles);
    return count;
  };
  // The baseline: with no children beforehand, the single one found after Init must be Init's own.
  ASSERT_EQ(children(EFI_MANAGED_NETWORK_PROTOCOL_GUID), 0u);
  ASSERT_EQ(Init(), EFI_SUCCESS);
  EXPECT_EQ(children(EFI_MANAGED_NETWORK_PROTOCOL_GUID), 1u);
  EXPECT_EQ(children(EFI_IP4_PROTOCOL_GUID), 1u);
  // 1492 is Ethernet's 1500 bytes less the 6-byte PPPoE header and the 2-byte PPP protocol field.
  EXPECT_EQ(config_.Mru, 1492);
  // The fixture copies in only the login strings, so Init must have measured these lengths,
  // without the terminating NUL.
  EXPECT_EQ(config_.LoginNameLength, 8);
  EXPECT_EQ(config_.LoginPasswordLength, 9);
  ASSERT_EQ(protocol_.Discovery(&protocol_, service_), EFI_SUCCESS);
  EXPECT_EQ(service_->PPPOEState, kPppoeSession);
  EXPECT_EQ(SessionId(), 0x2A01);
  EXPECT_EQ(Bytes(service_->Address->ServerAddress, service_->Address->ServerAddress + 6), kPeerMac);
  ASSERT_NE(PppLcp(service_->Ppp), nullptr);
  EXPECT_EQ(PppLcp(service_->Ppp)->LCPCurrentState, kPppReqSent);
  EXPECT_EQ(service_->Ppp->Phase, 1);
  // The MNP child now takes session frames (0x8864) instead of discovery frames (0x8863). Stop
  // switches the filter back.
  EXPECT_EQ(service_->MnpConfig.ProtocolTypeFilter, 0x8864);

  const auto padis = peer_.Sent(PppoePeer::kPadi);
  const auto padrs = peer_.Sent(PppoePeer::kPadr);
  ASSERT_EQ(padis.size(), 1u);
  ASSERT_EQ(padrs.size(), 1u);
  EXPECT_EQ(Bytes(padis[0].begin(), padis[0].begin() + 6), Bytes(6, 0xFF));
  EXPECT_EQ(PppoePeer::FindTag(padis[0], 0x0101), Bytes({'B', 'I', 'O', 'S'}));
  // Tag 0x0103 is Host-Uniq, a little-endian 32-bit number. The PADI carries 1 and the PADR 2, so
  // each request can be told apart from the one before.
  EXPECT_EQ(PppoePeer::FindTag(padis[0], 0x0103), Bytes({1, 0, 0, 0}));
  EXPECT_EQ(Bytes(padrs[0].begin(), padrs[0].begin() + 6), kPeerMac);
  EXPECT_EQ(PppoePeer::FindTag(padrs[0], 0x0103), Bytes({2, 0, 0, 0}));
  EXPECT_EQ(PppoePeer::FindTag(padrs[0], 0x0104), peer_.script.cookie);
  // Read before Stop, which leaves ACName null.
  EXPECT_EQ(Bytes(config_.ACName, config_.ACName + config_.ACNameLength), Bytes({'v', 'e', 'x', 'o', '-', 'a', 'c'}));

  // Stop ends the session with a PADT, returns to discovery and wipes the password.
  EXPECT_EQ(protocol_.Stop(&protocol_, service_), EFI_SUCCESS);
  const auto padts = peer_.Sent(PppoePeer::kPadt);
  ASSERT_EQ(padts.size(), 1u);
  // The session id sits at bytes 16 and 17, after the 14-byte Ethernet header, the version/type
  // byte and the code.
  EXPECT_EQ(padts[0][16] << 8 | padts[0][17], 0x2A01);
  EXPECT_EQ(service_->PPPOEState, kPppoeIdle);
  EXPECT_EQ(service_->MnpConfig.ProtocolTypeFilter, 0x8863);
  EXPECT_EQ(config_.ACName, nullptr);
  // Compares the whole array, not just the password's length, so no tail of it may remain.
  EXPECT_EQ(Bytes(config_.Login_Password, config_.Login_Password + sizeof(config_.Login_Password)),
            Bytes(sizeof(config_.Login_Password), 0));
  // Keeps TearDown from stopping the same connection a second time.
  service_ = nullptr;
  EXPECT_FALSE(Logged("s3cr3t-pw"));
  EXPECT_EQ(children(EFI_MANAGED_NETWORK_PROTOCOL_GUID), 0u);  // both children went back
  EXPECT_EQ(children(EFI_IP4_PROTOCOL_GUID), 0u);
}

// Offers and confirmations the client must refuse: each fails discovery after five resends.
TEST_F(PppoeWorld, RefusedOffersAndConfirmationsEndInFailureAfterFiveResends) {
  struct Case {
    const char *what;
    std::function<void(PppoePeer::Script &)> script;
    const char *line;
    UINT8 resent;  // the code resent five times
  };
  // Rows that resend the PADI never accept an offer; rows that resend the PADR accept one and then
  // fail at the confirmation. In the "tags past the payload" row, 01 04 00 20 AA announces a
  // 32-byte value with one byte behind it.
  const Case cases[] = {
      {"an empty Service-Name", [](auto &s) { s.offerServiceName = std::string(); }, "CheckPassFlag", PppoePeer::kPadi},
      {"another Service-Name", [](auto &s) { s.offerServiceName = std::string("OTHER"); }, "CheckPassFlag",
       PppoePeer::kPadi},
      {"no AC-Name", [](auto &s) { s.acName.reset(); }, "ACName == NULL", PppoePeer::kPadi},
      {"a broadcast PADO", [](auto &s) { s.broadcastPado = true; }, "PADO Destion is broadcast address",
       PppoePeer::kPadi},
      {"a Generic-Error tag", [](auto &s) { s.padoErrorTag = 0x0203; }, "ERROR Type", PppoePeer::kPadi},
      {"tags past the payload", [](auto &s) { s.padoExtraBytes = {0x01, 0x04, 0x00, 0x20, 0xAA}; },
       "Tags is Invalid", PppoePeer::kPadi},
      {"a stated length beyond the data", [](auto &s) { s.padoLengthSurplus = 12; }, "Wrong Length",
       PppoePeer::kPadi},
      {"no answer", [](auto &s) { s.answerPadi = false; }, "PADI retries exceeded", PppoePeer::kPadi},
      {"a PADS error with session 0", [](auto &s) { s.padsErrorTag = 0x0201; }, "ErrorType: Service-Name-Error",
       PppoePeer::kPadr},
      {"no PADS", [](auto &s) { s.answerPadr = false; }, "PADR retries exceeded", PppoePeer::kPadr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Must come before the script is applied, because Restart resets the peer and would wipe it.
    Restart();
    c.script(peer_.script);
    ASSERT_EQ(Init(), EFI_SUCCESS);
    const UINT64 start = NowMicros();
    EXPECT_EQ(protocol_.Discovery(&protocol_, service_), EFI_UNSUPPORTED);
    const UINT64 took = NowMicros() - start;
    EXPECT_EQ(service_->FailureCode, kPppoeDiscoveryFailed);
    EXPECT_EQ(service_->PPPOEState, kPppoeIdle);
    EXPECT_TRUE(Logged(c.line));
    EXPECT_EQ(peer_.Sent(c.resent).size(), 6u);  // the first and five resends
    // Platform time, not wall time. Spread over six sends, the window allows roughly 417 to 600 ms
    // for each.
    EXPECT_GE(took, 2'500'000u);
    EXPECT_LE(took, 3'600'000u);
  }
}

TEST_F(PppoeWorld, InSessionAPadtWithOurIdEndsItAndStrangersFramesAreDropped) {
  ASSERT_EQ(Init(), EFI_SUCCESS);
  ASSERT_EQ(protocol_.Discovery(&protocol_, service_), EFI_SUCCESS);
  // A well-formed LCP Echo-Request (code 9, length 8), so a drop is down to the frame's sender or
  // session id and not its contents.
  const Bytes echo = {0x09, 0x01, 0x00, 0x08, 0, 0, 0, 0};
  struct Case {
    Bytes frame;
    const char *line;
  };
  // Each frame breaks one rule: a foreign source address, session id 0x0777 instead of 0x2A01, and
  // a PADT with id 0.
  const Case cases[] = {
      {peer_.SessionFrame(0xC021, echo, std::nullopt, Bytes{0x02, 9, 9, 9, 9, 9}), "Packet not from expected server"},
      {peer_.SessionFrame(0xC021, echo, 0x0777), "Session id is no match"},
      {peer_.Discovery(PppoePeer::kPadt, 0, {}), "PADT with 0 session id"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    // Byte 13 is the low byte of the EtherType, 0x63 for discovery. The filter is not set back
    // afterwards: the PADTs sent after the loop need it too, and a session-frame case placed after
    // this one would have to restore 0x8864.
    if (c.frame[13] == 0x63) ConfigurePppoeMnp(service_, 0x8863);  // a PADT needs discovery frames let in
    peer_.Inject(c.frame);
    Pass(100'000);
    EXPECT_TRUE(Logged(c.line));
    EXPECT_EQ(service_->PPPOEState, kPppoeSession);
  }
  peer_.SendPadt(0x0777);  // another session's
  Pass(100'000);
  EXPECT_EQ(service_->PPPOEState, kPppoeSession);
  peer_.SendPadt(0x2A01);
  Pass(100'000);
  // A PADT from the server has its own end state, unlike the idle state that Stop leaves.
  EXPECT_EQ(service_->PPPOEState, kPppoePadtReceived);
  EXPECT_EQ(service_->FailureCode, kPppoeDiscoveryFailed);
}

// The sender's payload dump leaves out PAP and CHAP frames: the password's bytes never reach the
// status-code log, while the same bytes under another protocol are dumped.
TEST_F(PppoeWorld, NoPasswordByteReachesTheLog) {
  ASSERT_EQ(Init(), EFI_SUCCESS);
  ASSERT_EQ(protocol_.Discovery(&protocol_, service_), EFI_SUCCESS);
  const Bytes secret = {'s', '3', 'c', 'r', '3', 't', '-', 'p', 'w'};
  // Sends the secret as the payload of one PPP frame. It starts at offset 22: 14 bytes of Ethernet
  // header, 6 of PPPoE and 2 of PPP protocol.
  auto send = [&](UINT16 protocol) {
    UINT8 *frame = AllocPppPacket(service_->Ppp, (UINT16)secret.size(), protocol);
    ASSERT_NE(frame, nullptr);
    std::memcpy(frame + 22, secret.data(), secret.size());
    EXPECT_EQ(PPPOE_Send_Frame(service_, &config_, frame), EFI_SUCCESS);
    Pass(20'000);
  };
  // The first eight of the secret's nine bytes, in the form the dump prints them.
  const char *dumped = "73 33 63 72 33 74 2d 70";
  send(0xC023);
  send(0xC223);
  // Both frames did go out, so the missing dump is not the result of a failed send.
  EXPECT_EQ(peer_.SessionFrames().size(), 2u);
  EXPECT_FALSE(Logged(dumped));
  // The control case: it proves the searched text is what a dump really looks like, without which
  // the check above could pass for nothing.
  send(0x0057);
  EXPECT_TRUE(Logged(dumped));
}

// Timer notification; the event's context is the address of the flag, so the flag must outlive the
// event.
VOID EFIAPI SetFired(EFI_EVENT, VOID *flag) { *static_cast<bool *>(flag) = true; }

// The board's I/O delay port: each read is 1 us of platform time, and timers due meanwhile fire.
TEST_F(PppoeWorld, AReadOfTheIoDelayPortPassesAMicrosecondAndServesTimers) {
  bool fired = false;
  EFI_EVENT timer = nullptr;
  ASSERT_EQ(bs()->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, &SetFired, &fired, &timer), EFI_SUCCESS);
  ASSERT_EQ(bs()->SetTimer(timer, TimerRelative, 50), EFI_SUCCESS);  // 5 us
  const UINT64 start = NowMicros();
  // Four reads make 4 us, short of the 5 us timer; the two further reads reach 6 us and pass it.
  for (int i = 0; i < 4; ++i) IoRead8(BOARD_PORT_IO_DELAY);
  EXPECT_EQ(NowMicros() - start, 4u);
  EXPECT_FALSE(fired);
  for (int i = 0; i < 2; ++i) IoRead8(BOARD_PORT_IO_DELAY);
  EXPECT_TRUE(fired);
  bs()->CloseEvent(timer);
}

TEST_F(PppoeWorld, InitWithoutADeviceIsAbortedAndDeviceHandleFindsTheMnpNic) {
  EXPECT_EQ(protocol_.PPPOEInit(&protocol_, nullptr, &service_, &config_), EFI_ABORTED);
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  ASSERT_EQ(protocol_.DeviceHandle(&protocol_, &count, &handles), EFI_SUCCESS);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(handles[0], Nic(0));
  bs()->FreePool(handles);
}

// pppoe-server on vx1 in the namespace; our NIC 1 sends through vx0.
class PppoeServerWorld : public PppoeWorld {
 protected:
  bool UsesNamespace() override { return true; }
  // Replaces the base class's override without calling it, so NIC 0 is not attached to the
  // in-process wire here and peer_ takes no part.
  void CustomizeNic(int index, host::NicOptions &nic) override {
    if (index == 1) PutInNamespace(nic, host::FrameBackendKind::Packet);
  }
};

TEST_F(PppoeServerWorld, DiscoveryAgainstPppoeServerReachesTheSession) {
  VEXO_REQUIRE_PEER("pppoe-server");
  pid_t pid = 0;
  const std::string log = (TempDir() / "pppoe.log").string();
  // The -S name has to match the Service-Name the client asks for, and the -C name is the ACName
  // checked at the end. -F keeps the server in the foreground, so the started process stays the
  // server itself.
  ASSERT_EQ(ns_->StartPeer({"pppoe-server", "-F", "-I", "vx1", "-S", "BIOS", "-C", "vexo-ac"}, "", log,
                           std::chrono::seconds(60), &pid),
            EFI_SUCCESS);
  ASSERT_EQ(Init(1), EFI_SUCCESS);
  // pppoe-server may still be starting: a discovery that finds no offer is tried again.
  EFI_STATUS status = EFI_UNSUPPORTED;
  for (int attempt = 0; attempt < 20 && status != EFI_SUCCESS; ++attempt) {
    // The first attempt uses the Init above. A retry needs a new one, because Restart stops the
    // failed connection and clears service_.
    if (attempt != 0) {
      Restart();
      ASSERT_EQ(Init(1), EFI_SUCCESS);
    }
    status = protocol_.Discovery(&protocol_, service_);
  }
  ASSERT_EQ(status, EFI_SUCCESS);
  EXPECT_EQ(service_->PPPOEState, kPppoeSession);
  // The server picks the id, so only its being non-zero can be checked.
  EXPECT_NE(SessionId(), 0);
  EFI_SIMPLE_NETWORK_MODE mode{};
  ASSERT_EQ(service_->Mnp->GetModeData(service_->Mnp, nullptr, &mode), EFI_SUCCESS);
  const Bytes server(service_->Address->ServerAddress, service_->Address->ServerAddress + 6);
  EXPECT_NE(server, Bytes(6, 0));
  // The address must be the server's and not the NIC's own, which GetModeData supplies.
  EXPECT_NE(server, Bytes(mode.CurrentAddress.Addr, mode.CurrentAddress.Addr + 6));
  EXPECT_EQ(Bytes(config_.ACName, config_.ACName + config_.ACNameLength), Bytes({'v', 'e', 'x', 'o', '-', 'a', 'c'}));
  EXPECT_EQ(protocol_.Stop(&protocol_, service_), EFI_SUCCESS);
  service_ = nullptr;
}

}  // namespace
}  // namespace vexo::test
