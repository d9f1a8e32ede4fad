// An MNP child on a NIC with a frame backend. Configure sets the EtherType filter and which
// destinations are received (NULL resets and cancels the tokens); Transmit sends the fragments
// as one frame, building the 14-byte header from DestinationAddress, SourceAddress and
// ProtocolType, or, with no DestinationAddress, sending the buffer as it stands (HeaderLength
// 14); Receive hands over one frame, cut to what arrived, with its addresses, ProtocolType and
// the payload after the header, until the driver signals its RecycleEvent.
#pragma once

#include "net/HeldReceives.h"
#include "net/NetChild.h"

#include <uefi/ManagedNetwork.h>

#include <deque>
#include <vector>

namespace vexo::host {

class HostMnp : public NetChild {
 public:
  static constexpr UINT32 kMediaHeaderSize = 14;

  explicit HostMnp(HostNic &nic);
  ~HostMnp() override;

  VOID *Interface() override { return &box_.protocol; }
  bool Service() override;
  bool Outstanding() const override { return !tx_.empty() || !rx_.empty(); }
  void AddPollFds(std::vector<pollfd> &fds) const override;
  void Abort() override { EndAll(EFI_ABORTED); }

  // A frame off the NIC's wire: kept for this instance when its filter takes it.
  void Offer(const std::vector<UINT8> &frame);

 private:
  struct Box {
    EFI_MANAGED_NETWORK_PROTOCOL protocol;
    HostMnp *owner;
  };
  struct TxItem {
    EFI_MANAGED_NETWORK_COMPLETION_TOKEN *token;
    std::vector<UINT8> frame;
  };
  struct RxItem {
    EFI_MANAGED_NETWORK_COMPLETION_TOKEN *token;
    UINT64 deadline;
  };

  static HostMnp &From(EFI_MANAGED_NETWORK_PROTOCOL *This) { return *reinterpret_cast<Box *>(This)->owner; }
  static EFI_STATUS EFIAPI GetModeData(EFI_MANAGED_NETWORK_PROTOCOL *This,
                                       EFI_MANAGED_NETWORK_CONFIG_DATA *MnpConfigData,
                                       EFI_SIMPLE_NETWORK_MODE *SnpModeData);
  static EFI_STATUS EFIAPI Configure(EFI_MANAGED_NETWORK_PROTOCOL *This,
                                     EFI_MANAGED_NETWORK_CONFIG_DATA *MnpConfigData);
  static EFI_STATUS EFIAPI McastIpToMac(EFI_MANAGED_NETWORK_PROTOCOL *This, BOOLEAN Ipv6Flag,
                                        EFI_IP_ADDRESS *IpAddress, EFI_MAC_ADDRESS *MacAddress);
  static EFI_STATUS EFIAPI Groups(EFI_MANAGED_NETWORK_PROTOCOL *This, BOOLEAN JoinFlag,
                                  EFI_MAC_ADDRESS *MacAddress);
  static EFI_STATUS EFIAPI Transmit(EFI_MANAGED_NETWORK_PROTOCOL *This, EFI_MANAGED_NETWORK_COMPLETION_TOKEN *Token);
  static EFI_STATUS EFIAPI Receive(EFI_MANAGED_NETWORK_PROTOCOL *This, EFI_MANAGED_NETWORK_COMPLETION_TOKEN *Token);
  static EFI_STATUS EFIAPI Cancel(EFI_MANAGED_NETWORK_PROTOCOL *This, EFI_MANAGED_NETWORK_COMPLETION_TOKEN *Token);
  static EFI_STATUS EFIAPI Poll(EFI_MANAGED_NETWORK_PROTOCOL *This);

  EFI_STATUS DoTransmit(EFI_MANAGED_NETWORK_COMPLETION_TOKEN *token);
  EFI_STATUS DoCancel(EFI_MANAGED_NETWORK_COMPLETION_TOKEN *token);
  bool Accepts(const std::vector<UINT8> &frame) const;
  bool Queued(const EFI_MANAGED_NETWORK_COMPLETION_TOKEN *token) const;
  void EndAll(EFI_STATUS status);

  Box box_;
  bool configured_ = false;
  EFI_MANAGED_NETWORK_CONFIG_DATA config_{};
  std::deque<TxItem> tx_;
  std::deque<RxItem> rx_;
  std::deque<std::vector<UINT8>> arrived_;  // taken by the filter, waiting for a Receive
  HeldReceives<EFI_MANAGED_NETWORK_RECEIVE_DATA> held_;
};

}  // namespace vexo::host
