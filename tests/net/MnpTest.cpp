// MNP over the in-process wire: frames out with the header built or given, frames in with their
// addresses and protocol type apart from the payload, and the receive filters.
#include "NetFixture.h"

#include "support/net/PeerProcess.h"
#include "support/net/PppoeFrames.h"

#include "net/InProcessWire.h"
#include "net/NetNamespace.h"

#include <uefi/ManagedNetwork.h>

#include <algorithm>

namespace vexo::test {
namespace {

// Exercises MNP from both ends of a NIC: on an in-process wire, where the test sees and supplies
// raw Ethernet frames, and on a packet interface facing a real PPPoE server. In MnpTest, frames
// the driver sends are collected in sent_ and frames for it are injected into wire_. Transmit and
// Receive take a token whose event sets a flag, and Poll moves the work along until it does. The
// wire and the NICs must be set up before a child is opened and configured.
const std::vector<UINT8> kPeerMac = {0x02, 0x50, 0x45, 0x45, 0x52, 0x01};
// The fixture sets the last byte to 0x10 plus the NIC's index, so NIC 0 ends in 0x10 and NIC 1,
// used with the real server, in 0x11.
const std::vector<UINT8> kNicMac = {0x02, 0x56, 0x58, 0x4F, 0x00, 0x10};

// Builds a frame as the peer would send it: destination, the peer's own address as source, then
// the type with its high byte first. Type 0x8863 becomes 88 63, and the header comes to 6 + 6 + 2
// = 14 bytes.
std::vector<UINT8> Frame(const std::vector<UINT8> &to, UINT16 type, const std::vector<UINT8> &payload) {
  std::vector<UINT8> frame = to;
  frame.insert(frame.end(), kPeerMac.begin(), kPeerMac.end());
  frame.push_back((UINT8)(type >> 8));
  frame.push_back((UINT8)type);
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

class MnpTest : public NetFixture {
 protected:
  void CustomizeNic(int index, host::NicOptions &nic) override {
    if (index == 0) {
      nic.frames = host::FrameBackendKind::Wire;
      // The NIC shares this wire with the fixture. NIC 1 gets no frame backend, which the first
      // test relies on.
      nic.wire = wire_;
    }
  }

  void SetUp() override {
    NetFixture::SetUp();
    // The frame arrives as a span, which owns no bytes, so it is copied for the checks made later.
    wire_->Plug([this](std::span<const UINT8> frame) { sent_.emplace_back(frame.begin(), frame.end()); });
    mnp_ = OpenChild<EFI_MANAGED_NETWORK_PROTOCOL>(0, EFI_MANAGED_NETWORK_SERVICE_BINDING_PROTOCOL_GUID,
                                                   EFI_MANAGED_NETWORK_PROTOCOL_GUID, &child_);
    EFI_MANAGED_NETWORK_CONFIG_DATA config{};
    config.ProtocolTypeFilter = kPppoeDiscovery;
    config.EnableUnicastReceive = TRUE;
    config.EnableBroadcastReceive = TRUE;
    ASSERT_EQ(mnp_->Configure(mnp_, &config), EFI_SUCCESS);
  }

  std::shared_ptr<host::InProcessWire> wire_ = std::make_shared<host::InProcessWire>();
  std::vector<std::vector<UINT8>> sent_;
  EFI_MANAGED_NETWORK_PROTOCOL *mnp_ = nullptr;
  EFI_HANDLE child_ = nullptr;
};

TEST_F(MnpTest, OnlyANicWithAFrameBackendOffersMnp) {
  EFI_GUID guid = EFI_MANAGED_NETWORK_SERVICE_BINDING_PROTOCOL_GUID;
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  ASSERT_EQ(bs()->LocateHandleBuffer(ByProtocol, &guid, nullptr, &count, &handles), EFI_SUCCESS);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(handles[0], Nic(0));
  // LocateHandleBuffer allocates the array from pool and leaves freeing it to the caller.
  bs()->FreePool(handles);
  EFI_SIMPLE_NETWORK_MODE mode{};
  ASSERT_EQ(mnp_->GetModeData(mnp_, nullptr, &mode), EFI_SUCCESS);
  EXPECT_EQ(mode.MediaHeaderSize, 14u);
  EXPECT_EQ(std::vector<UINT8>(mode.CurrentAddress.Addr, mode.CurrentAddress.Addr + 6), kNicMac);
}

TEST_F(MnpTest, TransmitBuildsTheHeaderOrSendsTheBufferAsItStands) {
  const std::vector<UINT8> payload = {0x11, 0x09, 0x00, 0x00, 0x00, 0x00};
  EFI_MAC_ADDRESS broadcast{};
  std::fill(broadcast.Addr, broadcast.Addr + 6, 0xFF);
  // The null source address makes the driver fill in the NIC's own. With HeaderLength 0 the buffer
  // holds payload alone, so 14 built bytes and 6 of payload give a 20-byte frame.
  EFI_MANAGED_NETWORK_TRANSMIT_DATA data{&broadcast, nullptr, kPppoeDiscovery, (UINT32)payload.size(), 0, 1,
                                         {{(UINT32)payload.size(), (VOID *)payload.data()}}};
  bool done = false;
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN token{FlagEvent(&done), EFI_SUCCESS, {}};
  token.Packet.TxData = &data;
  ASSERT_EQ(mnp_->Transmit(mnp_, &token), EFI_SUCCESS);
  // Transmit queues the frame and returns; the completion event comes from the Poll that follows.
  EXPECT_FALSE(done);
  EXPECT_EQ(mnp_->Poll(mnp_), EFI_SUCCESS);
  ASSERT_TRUE(done);
  EXPECT_EQ(token.Status, EFI_SUCCESS);
  std::vector<UINT8> expected = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  expected.insert(expected.end(), kNicMac.begin(), kNicMac.end());
  expected.insert(expected.end(), {0x88, 0x63});
  expected.insert(expected.end(), payload.begin(), payload.end());
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0], expected);

  // No addresses and protocol type 0: the header is the caller's, the frame goes out unchanged.
  std::vector<UINT8> whole = Frame(kPeerMac, 0x8864, payload);
  // DataLength leaves the header out while the fragment includes it: 14 + 6 = 20 bytes. Neither
  // the peer's source address nor type 0x8864 matches this child's settings, so a rewritten header
  // would show.
  EFI_MANAGED_NETWORK_TRANSMIT_DATA raw{nullptr, nullptr, 0, (UINT32)payload.size(), 14, 1,
                                        {{(UINT32)whole.size(), whole.data()}}};
  done = false;
  token.Packet.TxData = &raw;
  ASSERT_EQ(mnp_->Transmit(mnp_, &token), EFI_SUCCESS);
  ASSERT_TRUE(PollUntil(done, [&] { mnp_->Poll(mnp_); }));
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[1], whole);

  raw.HeaderLength = 0;  // a raw buffer must say it carries the 14-byte header
  EXPECT_EQ(mnp_->Transmit(mnp_, &token), EFI_INVALID_PARAMETER);
}

TEST_F(MnpTest, ReceiveHandsOverAddressesTypeAndPayloadApart) {
  const std::vector<UINT8> payload = {0x11, 0x07, 0x00, 0x00, 0x00, 0x04, 0x01, 0x01, 0x00, 0x00};
  // The three unwanted frames go in ahead of the good one, so a filter that let one through would
  // complete the Receive with the wrong data.
  wire_->Inject(Frame(kNicMac, 0x0800, {1, 2, 3}));                     // other EtherType: filtered
  wire_->Inject(Frame({0x02, 0, 0, 0, 0, 9}, kPppoeDiscovery, {4, 5}));  // someone else's unicast
  wire_->Inject(std::vector<UINT8>(10, 0xFF));                            // shorter than a header
  wire_->Inject(Frame(kNicMac, kPppoeDiscovery, payload));

  bool done = false;
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN token{FlagEvent(&done), EFI_SUCCESS, {}};
  ASSERT_EQ(mnp_->Receive(mnp_, &token), EFI_SUCCESS);
  ASSERT_TRUE(PollUntil(done, [&] { mnp_->Poll(mnp_); }));
  ASSERT_EQ(token.Status, EFI_SUCCESS);
  const EFI_MANAGED_NETWORK_RECEIVE_DATA *rx = token.Packet.RxData;
  ASSERT_NE(rx, nullptr);
  EXPECT_EQ(rx->ProtocolType, kPppoeDiscovery);
  EXPECT_EQ(rx->HeaderLength, 14u);
  EXPECT_EQ(rx->AddressLength, 6u);
  // PacketLength covers header and payload, here 14 + 10 = 24, while DataLength counts the
  // payload's 10 bytes.
  EXPECT_EQ(rx->PacketLength, 14u + payload.size());
  ASSERT_EQ(rx->DataLength, payload.size());
  const auto *to = static_cast<const UINT8 *>(rx->DestinationAddress);
  const auto *from = static_cast<const UINT8 *>(rx->SourceAddress);
  const auto *data = static_cast<const UINT8 *>(rx->PacketData);
  // The pointers lead into the driver's buffer, so they are read here, before RecycleEvent gives
  // it back.
  EXPECT_EQ(std::vector<UINT8>(to, to + 6), kNicMac);
  EXPECT_EQ(std::vector<UINT8>(from, from + 6), kPeerMac);
  EXPECT_EQ(std::vector<UINT8>(data, data + rx->DataLength), payload);
  EXPECT_FALSE(rx->BroadcastFlag);
  ASSERT_NE(rx->RecycleEvent, nullptr);
  EXPECT_EQ(bs()->SignalEvent(rx->RecycleEvent), EFI_SUCCESS);

  // Nothing else got through the filters.
  done = false;
  ASSERT_EQ(mnp_->Receive(mnp_, &token), EFI_SUCCESS);
  // The token stays pending through 20 polls, which shows that the earlier frames were dropped and
  // not merely held back.
  for (int i = 0; i < 20; ++i) mnp_->Poll(mnp_);
  EXPECT_FALSE(done);
  EXPECT_EQ(mnp_->Configure(mnp_, nullptr), EFI_SUCCESS);  // a reset cancels the receive
  EXPECT_TRUE(done);
  EXPECT_EQ(token.Status, EFI_ABORTED);
  // The reset also removed the configuration, so the child refuses a new Receive until it is
  // configured again.
  EXPECT_EQ(mnp_->Receive(mnp_, &token), EFI_NOT_STARTED);
}

// The NIC's frames go through AF_PACKET on vx0; pppoe-server listens on vx1.
class MnpPacketTest : public NetFixture {
 protected:
  bool UsesNamespace() override { return true; }
  void CustomizeNic(int index, host::NicOptions &nic) override {
    if (index == 1) PutInNamespace(nic, host::FrameBackendKind::Packet);
  }
};

TEST_F(MnpPacketTest, APadiThroughVx0IsAnsweredByPppoeServerWithAPado) {
  VEXO_REQUIRE_PEER("pppoe-server");
  pid_t pid = 0;
  // The -S and -C values are the service and concentrator names that the PADO must carry back.
  // With -F the server stays in the foreground, so pid remains the process to stop.
  ASSERT_EQ(ns_->StartPeer({"pppoe-server", "-F", "-I", "vx1", "-S", "BIOS", "-C", "vexo-ac"}, "",
                           (TempDir() / "pppoe.log").string(), std::chrono::seconds(60), &pid),
            EFI_SUCCESS);
  EFI_HANDLE child = nullptr;
  auto *mnp = OpenChild<EFI_MANAGED_NETWORK_PROTOCOL>(1, EFI_MANAGED_NETWORK_SERVICE_BINDING_PROTOCOL_GUID,
                                                      EFI_MANAGED_NETWORK_PROTOCOL_GUID, &child);
  EFI_MANAGED_NETWORK_CONFIG_DATA config = test::PppoeDiscoveryConfig();
  ASSERT_EQ(mnp->Configure(mnp, &config), EFI_SUCCESS);

  test::BroadcastPadi padi;
  bool received = false;
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN rx{FlagEvent(&received), EFI_SUCCESS, {}};
  // One Receive is armed before the first PADI and stays pending across the attempts, so an answer
  // to an earlier PADI also ends the loop.
  ASSERT_EQ(mnp->Receive(mnp, &rx), EFI_SUCCESS);
  // pppoe-server may still be starting: the PADI goes out again each virtual second, as a client
  // does, for up to a minute of virtual time (about a second of real time while it is paced).
  for (int attempt = 0; attempt < 60 && !received; ++attempt) {
    bool sent = false;
    EFI_MANAGED_NETWORK_COMPLETION_TOKEN tx{FlagEvent(&sent), EFI_SUCCESS, {}};
    tx.Packet.TxData = &padi.data;
    ASSERT_EQ(mnp->Transmit(mnp, &tx), EFI_SUCCESS);
    // Polling stops as soon as the PADO arrives, otherwise after 1,000 calls; 60 attempts make at
    // most 60,000.
    PollUntil(received, [&] { mnp->Poll(mnp); }, 1000);
    EXPECT_EQ(tx.Status, EFI_SUCCESS);
  }
  ASSERT_TRUE(received) << "no PADO";
  ASSERT_EQ(rx.Status, EFI_SUCCESS);
  const EFI_MANAGED_NETWORK_RECEIVE_DATA *pado = rx.Packet.RxData;
  EXPECT_EQ(pado->ProtocolType, kPppoeDiscovery);
  const auto *to = static_cast<const UINT8 *>(pado->DestinationAddress);
  EXPECT_EQ(std::vector<UINT8>(to, to + 6), (std::vector<UINT8>{0x02, 0x56, 0x58, 0x4F, 0x00, 0x11}));
  const auto *payload = static_cast<const UINT8 *>(pado->PacketData);
  ASSERT_GE(pado->DataLength, 6u);
  EXPECT_EQ(payload[0], 0x11);
  EXPECT_EQ(payload[1], 0x07);  // PADO
  // The length is stored high byte first and leaves out the 6-byte PPPoE header: bytes 00 2A mean
  // 42 bytes of tags, 48 in all.
  const UINT32 length = (UINT32)(payload[4] << 8 | payload[5]);
  // DataLength may be larger, because Ethernet pads short frames, so the tags are read up to the
  // PPPoE length and no further.
  ASSERT_LE(6 + length, pado->DataLength);
  auto tags = PppoeTags(payload, 6 + length);
  auto has = [&](UINT16 type, const std::string &value) {
    return std::find(tags.begin(), tags.end(), std::make_pair(type, value)) != tags.end();
  };
  EXPECT_TRUE(has(0x0101, "BIOS"));
  EXPECT_TRUE(has(0x0102, "vexo-ac"));
  // Tag 0x0103 is Host-Uniq, which a server returns unchanged so that a client can match the
  // answer to its request. The explicit size keeps the comparison to exactly four bytes.
  EXPECT_TRUE(has(0x0103, std::string("\x01\x02\x03\x04", 4)));
  EXPECT_EQ(bs()->SignalEvent(pado->RecycleEvent), EFI_SUCCESS);
  EXPECT_EQ(ns_->StopPeer(pid), EFI_SUCCESS);
}

}  // namespace
}  // namespace vexo::test
