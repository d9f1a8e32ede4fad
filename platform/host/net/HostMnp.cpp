/*
 * Sends and receives whole Ethernet frames for one managed network child. Transmit builds a frame
 * and queues it with its token, while Receive queues a token with a deadline. Service does the
 * rest: it sends the queued frames, pairs arrived frames with receive tokens in order and times
 * out tokens left waiting too long. Frames enter through Offer, which filters them by the
 * instance's configuration into arrived_. Tokens are refused until Configure has been given a
 * configuration, and configuring with null ends the queued ones.
 */
#include "net/HostMnp.h"

#include "net/FrameBackend.h"
#include "net/HostNetwork.h"
#include "net/HostNic.h"

#include "Clock.h"

#include <algorithm>
#include <cstring>

namespace vexo::host {
namespace {

constexpr UINT32 kMacSize = 6;
constexpr UINT32 kMtu = 1500;
// Frames an instance keeps for Receive calls still to come; older ones go first.
constexpr size_t kMaxArrived = 64;

bool IsBroadcast(const UINT8 *mac) { return std::all_of(mac, mac + kMacSize, [](UINT8 b) { return b == 0xFF; }); }

}  // namespace

HostMnp::HostMnp(HostNic &nic)
    : NetChild(nic),
      box_{{&HostMnp::GetModeData, &HostMnp::Configure, &HostMnp::McastIpToMac, &HostMnp::Groups,
            &HostMnp::Transmit, &HostMnp::Receive, &HostMnp::Cancel, &HostMnp::Poll},
           this},
      held_(nic.Network().BootServices()) {
  // Registered for the child's whole lifetime; the destructor takes it off the NIC again.
  nic_.AddMnp(this);
}

HostMnp::~HostMnp() { nic_.RemoveMnp(this); }

// ---- protocol entry points --------------------------------------------------------------

EFI_STATUS EFIAPI HostMnp::GetModeData(EFI_MANAGED_NETWORK_PROTOCOL *This,
                                       EFI_MANAGED_NETWORK_CONFIG_DATA *MnpConfigData,
                                       EFI_SIMPLE_NETWORK_MODE *SnpModeData) {
  if (This == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostMnp &self = From(This);
  // Filled before the configuration check, so an unconfigured instance still reports the NIC's
  // mode, even when the call then returns EFI_NOT_STARTED.
  if (SnpModeData != nullptr) {
    self.nic_.FillSnpMode(SnpModeData);
  }
  if (MnpConfigData != nullptr) {
    if (!self.configured_) {
      return EFI_NOT_STARTED;
    }
    *MnpConfigData = self.config_;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HostMnp::Configure(EFI_MANAGED_NETWORK_PROTOCOL *This,
                                     EFI_MANAGED_NETWORK_CONFIG_DATA *MnpConfigData) {
  if (This == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostMnp &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  if (MnpConfigData == nullptr) {
    self.EndAll(EFI_ABORTED);
    self.arrived_.clear();
    self.configured_ = false;
    return EFI_SUCCESS;
  }
  // Reconfiguring keeps queued tokens. Frames accepted under the old filters also stay unless the
  // caller asks for a flush.
  if (self.configured_ && MnpConfigData->FlushQueuesOnReset) {
    self.arrived_.clear();
  }
  self.config_ = *MnpConfigData;
  self.configured_ = true;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HostMnp::McastIpToMac(EFI_MANAGED_NETWORK_PROTOCOL *This, BOOLEAN Ipv6Flag,
                                        EFI_IP_ADDRESS *IpAddress, EFI_MAC_ADDRESS *MacAddress) {
  if (This == nullptr || IpAddress == nullptr || MacAddress == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!From(This).configured_) {
    return EFI_NOT_STARTED;
  }
  *MacAddress = EFI_MAC_ADDRESS{};
  UINT8 *mac = MacAddress->Addr;
  if (Ipv6Flag) {
    const UINT8 *ip = IpAddress->v6.Addr;
    // An IPv6 group maps to 33:33 and the last four address bytes: ff02::1 becomes
    // 33:33:00:00:00:01.
    const UINT8 bytes[] = {0x33, 0x33, ip[12], ip[13], ip[14], ip[15]};
    std::memcpy(mac, bytes, sizeof(bytes));
    return EFI_SUCCESS;
  }
  const UINT8 *ip = IpAddress->v4.Addr;
  // IPv4 multicast has 1110 as its top four bits, which is 224 to 239 in the first byte.
  if ((ip[0] & 0xF0) != 0xE0) {
    return EFI_INVALID_PARAMETER;  // not an IPv4 multicast address
  }
  const UINT8 bytes[] = {0x01, 0x00, 0x5E, (UINT8)(ip[1] & 0x7F), ip[2], ip[3]};
  std::memcpy(mac, bytes, sizeof(bytes));
  return EFI_SUCCESS;
}

// The wires carry no multicast filtering of their own.
EFI_STATUS EFIAPI HostMnp::Groups(EFI_MANAGED_NETWORK_PROTOCOL *This, BOOLEAN JoinFlag, EFI_MAC_ADDRESS *MacAddress) {
  if (This == nullptr || (JoinFlag && MacAddress == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  return From(This).configured_ ? EFI_UNSUPPORTED : EFI_NOT_STARTED;
}

EFI_STATUS EFIAPI HostMnp::Transmit(EFI_MANAGED_NETWORK_PROTOCOL *This, EFI_MANAGED_NETWORK_COMPLETION_TOKEN *Token) {
  if (This == nullptr || Token == nullptr || Token->Event == nullptr || Token->Packet.TxData == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostMnp &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  return self.DoTransmit(Token);
}

EFI_STATUS EFIAPI HostMnp::Receive(EFI_MANAGED_NETWORK_PROTOCOL *This, EFI_MANAGED_NETWORK_COMPLETION_TOKEN *Token) {
  if (This == nullptr || Token == nullptr || Token->Event == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostMnp &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  if (!self.configured_) {
    return EFI_NOT_STARTED;
  }
  // A token may wait only once, in either queue; a duplicate would be completed twice.
  if (self.Queued(Token)) {
    return EFI_ACCESS_DENIED;
  }
  Token->Status = EFI_NOT_READY;
  Token->Packet.RxData = nullptr;
  self.rx_.push_back(RxItem{Token, self.nic_.Network().TokenDeadline()});
  self.nic_.Network().Wake();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HostMnp::Cancel(EFI_MANAGED_NETWORK_PROTOCOL *This, EFI_MANAGED_NETWORK_COMPLETION_TOKEN *Token) {
  if (This == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostMnp &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  return self.DoCancel(Token);
}

EFI_STATUS EFIAPI HostMnp::Poll(EFI_MANAGED_NETWORK_PROTOCOL *This) {
  if (This == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!From(This).configured_) {
    return EFI_NOT_STARTED;
  }
  return From(This).nic_.Network().Poll();
}

// ---- calls ------------------------------------------------------------------------------

EFI_STATUS HostMnp::DoTransmit(EFI_MANAGED_NETWORK_COMPLETION_TOKEN *token) {
  if (!configured_) {
    return EFI_NOT_STARTED;
  }
  const EFI_MANAGED_NETWORK_TRANSMIT_DATA *data = token->Packet.TxData;
  UINT64 total = 0;
  // Without a destination address the fragments must begin with the 14-byte media header;
  // otherwise the header is built here.
  const bool headerGiven = data->DestinationAddress == nullptr;
  // The fragments must add up exactly: for 100 data bytes they total 114 with the header in them
  // and 100 without.
  if (!FragmentsValid(data->FragmentCount, data->FragmentTable, &total) || data->FragmentCount == 0 ||
      data->DataLength > kMtu ||
      (headerGiven && data->HeaderLength != kMediaHeaderSize) ||
      total != (UINT64)data->DataLength + (headerGiven ? kMediaHeaderSize : 0)) {
    return EFI_INVALID_PARAMETER;
  }
  if (Queued(token)) {
    return EFI_ACCESS_DENIED;
  }
  TxItem item{token, {}};
  if (!headerGiven) {
    const UINT8 *source = data->SourceAddress != nullptr ? data->SourceAddress->Addr : nic_.Options().mac;
    item.frame.insert(item.frame.end(), data->DestinationAddress->Addr, data->DestinationAddress->Addr + kMacSize);
    item.frame.insert(item.frame.end(), source, source + kMacSize);
    // The protocol type goes out high byte first, so 0x0800 becomes 08 00.
    item.frame.push_back((UINT8)(data->ProtocolType >> 8));
    item.frame.push_back((UINT8)data->ProtocolType);
  }
  // The frame is copied together now, so sending it later does not read the caller's fragments.
  for (UINT16 i = 0; i < data->FragmentCount; ++i) {
    const UINT8 *bytes = static_cast<const UINT8 *>(data->FragmentTable[i].FragmentBuffer);
    item.frame.insert(item.frame.end(), bytes, bytes + data->FragmentTable[i].FragmentLength);
  }
  // Must precede the Service call below, which may complete the token and write its final status
  // before Transmit returns.
  token->Status = EFI_NOT_READY;
  tx_.push_back(std::move(item));
  if (nic_.Options().transmitCompletesAtOnce) {
    Service();
  }
  nic_.Network().Wake();
  return EFI_SUCCESS;
}

EFI_STATUS HostMnp::DoCancel(EFI_MANAGED_NETWORK_COMPLETION_TOKEN *token) {
  if (!configured_) {
    return EFI_NOT_STARTED;
  }
  // The bitwise | runs both calls; || would leave the receive queue untouched after a match in
  // tx_. A null token succeeds even when nothing was queued.
  const bool found = EndQueued(tx_, token, EFI_ABORTED) | EndQueued(rx_, token, EFI_ABORTED);
  return found || token == nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

bool HostMnp::Queued(const EFI_MANAGED_NETWORK_COMPLETION_TOKEN *token) const {
  return IsQueued(tx_, token) || IsQueued(rx_, token);
}

bool HostMnp::Accepts(const std::vector<UINT8> &frame) const {
  // Frames shorter than the header stop here, and Service relies on that when it reads the type
  // bytes and subtracts the header size.
  if (!configured_ || frame.size() < kMediaHeaderSize) {
    return false;
  }
  const UINT16 type = (UINT16)(frame[12] << 8 | frame[13]);
  if (config_.ProtocolTypeFilter != 0 && type != config_.ProtocolTypeFilter) {
    return false;
  }
  // Promiscuous mode lifts the address checks only; the protocol filter above still applies.
  if (config_.EnablePromiscuousReceive) {
    return true;
  }
  const UINT8 *destination = frame.data();
  // Broadcast is tested before multicast because FF also has the group bit set and would otherwise
  // follow the multicast setting.
  if (IsBroadcast(destination)) {
    return config_.EnableBroadcastReceive != FALSE;
  }
  if (destination[0] & 0x01) {
    return config_.EnableMulticastReceive != FALSE;
  }
  return config_.EnableUnicastReceive && std::memcmp(destination, nic_.Options().mac, kMacSize) == 0;
}

void HostMnp::Offer(const std::vector<UINT8> &frame) {
  if (!Accepts(frame)) {
    return;
  }
  if (arrived_.size() == kMaxArrived) {
    arrived_.pop_front();
  }
  // Stores a copy, so several instances can keep the same frame independently.
  arrived_.push_back(frame);
}

// ---- the pump ---------------------------------------------------------------------------

void HostMnp::AddPollFds(std::vector<pollfd> &fds) const {
  FrameBackend *frames = nic_.Frames();
  // Arriving frames are worth waking for only while a receive token is waiting.
  if (!rx_.empty() && frames != nullptr) {
    frames->AddPollFds(fds);
  }
}

bool HostMnp::Service() {
  // Returned buffers are freed here, outside their recycle notify, since freeing closes the very
  // event that was signalled.
  held_.FreeRecycled();
  nic_.PumpFrames();
  bool progressed = false;
  FrameBackend *wire = nic_.Frames();
  while (!tx_.empty()) {
    // The item leaves the queue before its event is signalled, so a notify function may queue the
    // same token again without being refused as a duplicate.
    TxItem item = std::move(tx_.front());
    tx_.pop_front();
    EFI_STATUS status = wire != nullptr ? wire->Send(item.frame) : EFI_NOT_STARTED;
    CompleteToken(item.token->Event, &item.token->Status, status);
    progressed = true;
  }
  const UINT64 now = nic_.Network().NowNanos();
  // A waiting frame wins over an expired deadline. With no frame, only the oldest token's deadline
  // is looked at, and the loop stops at the first one not yet due.
  while (!rx_.empty() && (!arrived_.empty() || now >= rx_.front().deadline)) {
    EFI_MANAGED_NETWORK_COMPLETION_TOKEN *token = rx_.front().token;
    rx_.pop_front();
    progressed = true;
    // With nothing arrived, the loop condition can only have held through the deadline.
    if (arrived_.empty()) {
      CompleteToken(token->Event, &token->Status, EFI_TIMEOUT);
      continue;
    }
    std::vector<UINT8> frame = std::move(arrived_.front());
    arrived_.pop_front();
    auto *held = held_.Add(frame.data(), frame.size());
    if (held == nullptr) {
      CompleteToken(token->Event, &token->Status, EFI_OUT_OF_RESOURCES);
      continue;
    }
    EFI_MANAGED_NETWORK_RECEIVE_DATA &data = held->data;
    UINT8 *bytes = held->bytes.data();
    if (config_.EnableReceiveTimestamps) {
      nic_.Network().GetPlatform().GetClock().GetTime(&data.Timestamp, nullptr);
    }
    data.RecycleEvent = held->recycle;
    data.PacketLength = (UINT32)held->bytes.size();
    data.HeaderLength = kMediaHeaderSize;
    data.AddressLength = kMacSize;
    // Cannot wrap below zero, as Accepts took only frames of at least 14 bytes. A 60-byte frame
    // gives 46 data bytes.
    data.DataLength = data.PacketLength - kMediaHeaderSize;
    data.BroadcastFlag = IsBroadcast(bytes) ? TRUE : FALSE;
    data.MulticastFlag = (bytes[0] & 0x01) && !data.BroadcastFlag ? TRUE : FALSE;
    // Marks a unicast frame addressed to another station, which gets past Accepts only in
    // promiscuous mode.
    data.PromiscuousFlag =
        !data.BroadcastFlag && !data.MulticastFlag && std::memcmp(bytes, nic_.Options().mac, kMacSize) != 0;
    data.ProtocolType = (UINT16)(bytes[12] << 8 | bytes[13]);
    // These pointers lead into the held copy, not the local frame. They stay valid until the
    // driver signals RecycleEvent or the child is destroyed.
    data.DestinationAddress = bytes;
    data.SourceAddress = bytes + kMacSize;
    data.MediaHeader = bytes;
    data.PacketData = bytes + kMediaHeaderSize;
    token->Packet.RxData = &data;
    CompleteToken(token->Event, &token->Status, EFI_SUCCESS);
  }
  return progressed;
}

// Ends the tokens of both queues but leaves the arrived frames and the configuration to the
// caller.
void HostMnp::EndAll(EFI_STATUS status) {
  EndAllQueued(tx_, status);
  EndAllQueued(rx_, status);
}

}  // namespace vexo::host
