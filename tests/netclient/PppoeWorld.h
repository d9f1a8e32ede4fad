// The PPPoE client on NIC 0, whose frames go over an in-process wire to our PppoePeer: the
// protocol record, the caller's configuration and the connection's record.
#pragma once

#include "NetClientWorld.h"

#include "engine/core/BoardBusAccess.h"
#include "support/net/PppoePeer.h"
#include "update/net/NetPppoeProtocol.h"

#include <cstring>

namespace vexo::test {

using Bytes = std::vector<UINT8>;
inline const Bytes kPeerMac = {0x02, 0x41, 0x43, 0x00, 0x00, 0x01};
inline const Bytes kNicMac = {0x02, 0x56, 0x58, 0x4F, 0x00, 0x10};

// A PPP control packet: code, identifier, length and the options or data.
inline Bytes PppPacket(UINT8 code, UINT8 id, const Bytes &data) {
  Bytes p = {code, id, (UINT8)((data.size() + 4) >> 8), (UINT8)(data.size() + 4)};
  p.insert(p.end(), data.begin(), data.end());
  return p;
}

class PppoeWorld : public NetClientWorld {
 protected:
  void CustomizeNic(int index, host::NicOptions &nic) override {
    if (index == 0) {
      nic.frames = host::FrameBackendKind::Wire;
      nic.wire = wire_;
    }
  }
  void SetUp() override {
    NetClientWorld::SetUp();
    if (IsSkipped()) return;
    LocateBoardBus();
    protocol_ = MakeNetPppoeProtocol();
    protocol_.ImageHandle = Agent();
    std::strcpy(config_.Login_Name, "user@isp");
    std::strcpy(config_.Login_Password, "s3cr3t-pw");
  }
  void TearDown() override {
    if (service_ != nullptr) protocol_.Stop(&protocol_, service_);
    NetClientWorld::TearDown();
  }

  // A new connection on the same board: the last one stopped, a fresh configuration and peer.
  void Restart() {
    if (service_ != nullptr) protocol_.Stop(&protocol_, service_);
    service_ = nullptr;
    config_ = {};
    std::strcpy(config_.Login_Name, "user@isp");
    std::strcpy(config_.Login_Password, "s3cr3t-pw");
    peer_.Reset();
  }
  EFI_STATUS Init(int nic = 0) { return protocol_.PPPOEInit(&protocol_, Nic(nic), &service_, &config_); }
  UINT64 NowMicros() { return platform().GetClock().NowMicros(); }
  // Platform time passing for the driver (its timer and receives served), as a wait would.
  void Pass(UINT64 micros) {
    const UINT64 end = NowMicros() + micros;
    while (NowMicros() < end) {
      IoRead8(BOARD_PORT_IO_DELAY);
      service_->Mnp->Poll(service_->Mnp);
    }
  }
  UINT16 SessionId() const { return (UINT16)(service_->Address->SessionId[0] << 8 | service_->Address->SessionId[1]); }

  // Discovery to the session, then LCP's output set up as the session routine does it.
  void OpenSession() {
    ASSERT_EQ(Init(), EFI_SUCCESS);
    ASSERT_EQ(protocol_.Discovery(&protocol_, service_), EFI_SUCCESS);
    lcp_ = PppLcp(service_->Ppp);
    ASSERT_NE(lcp_, nullptr);
    config_.CurrentProtocol = 0xC021;
    lcp_->OutputProtocol = 0xC021;
  }
  // Discovery and LCP to Opened against the scripted peer, which asks for Method.
  void OpenLink(PppoePeer::Auth Method) {
    peer_.lcp.enabled = true;
    peer_.AskFor(Method);
    OpenSession();
    ASSERT_EQ(CheckPppOutput(service_->Ppp, 1), EFI_SUCCESS);
    Pass(100'000);
    ASSERT_EQ(lcp_->LCPCurrentState, kPppOpened);
  }
  // The client's PPP packets of a protocol, in order.
  std::vector<Bytes> PppSent(UINT16 protocol = 0xC021) const {
    std::vector<Bytes> out;
    for (const Bytes &f : peer_.SessionFrames()) {
      if ((f[20] << 8 | f[21]) == protocol) out.emplace_back(f.begin() + 22, f.end());
    }
    return out;
  }
  // A packet from the peer, then time for the client to take it.
  void PeerSends(UINT16 protocol, const Bytes &packet) {
    peer_.SendPpp(protocol, packet);
    Pass(20'000);
  }

  LCPService *lcp_ = nullptr;
  std::shared_ptr<host::InProcessWire> wire_ = std::make_shared<host::InProcessWire>();
  PppoePeer peer_{wire_, kPeerMac};
  NetPppoeProtocol protocol_{};
  PppoeConfig config_{};
  PPPOEService *service_ = nullptr;
};

}  // namespace vexo::test
