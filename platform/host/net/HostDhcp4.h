// A DHCP4 child: a real DHCP client of our own on the NIC's link. Start sends DISCOVER, takes the
// first OFFER, sends REQUEST and is Bound at the ACK, with the Configure option list (its
// Parameter Request List) in both requests; each step is sent again after 4, 8 and 16 s of the
// platform clock (or the configured timeouts) and then fails back to Init. The completion event
// is signalled at Bound and at failure; without one, Start waits for the end itself. A NIC whose
// sockets have no link to broadcast on (loopback) sends nothing, so Start ends without a lease.
// DestroyChild stops without a RELEASE; Release sends one. The callback, RenewRebind, Build,
// TransmitReceive and Parse are not offered.
#pragma once

#include "net/Dhcp4Message.h"
#include "net/NetChild.h"
#include "net/UniqueFd.h"

#include <uefi/Dhcp4.h>

#include <netinet/in.h>

#include <vector>

namespace vexo::host {

class HostDhcp4 : public NetChild {
 public:
  explicit HostDhcp4(HostNic &nic);

  VOID *Interface() override { return &box_.protocol; }
  bool Service() override;
  bool Outstanding() const override { return InExchange(); }
  void AddPollFds(std::vector<pollfd> &fds) const override;
  void Abort() override;

 private:
  struct Box {
    EFI_DHCP4_PROTOCOL protocol;
    HostDhcp4 *owner;
  };

  static HostDhcp4 &From(EFI_DHCP4_PROTOCOL *This) { return *reinterpret_cast<Box *>(This)->owner; }
  static EFI_STATUS EFIAPI GetModeData(EFI_DHCP4_PROTOCOL *This, EFI_DHCP4_MODE_DATA *Dhcp4ModeData);
  static EFI_STATUS EFIAPI Configure(EFI_DHCP4_PROTOCOL *This, EFI_DHCP4_CONFIG_DATA *Dhcp4CfgData);
  static EFI_STATUS EFIAPI Start(EFI_DHCP4_PROTOCOL *This, EFI_EVENT CompletionEvent);
  static EFI_STATUS EFIAPI RenewRebind(EFI_DHCP4_PROTOCOL *This, BOOLEAN RebindRequest, EFI_EVENT CompletionEvent);
  static EFI_STATUS EFIAPI Release(EFI_DHCP4_PROTOCOL *This);
  static EFI_STATUS EFIAPI Stop(EFI_DHCP4_PROTOCOL *This);
  static EFI_STATUS EFIAPI Build(EFI_DHCP4_PROTOCOL *This, EFI_DHCP4_PACKET *SeedPacket, UINT32 DeleteCount,
                                 UINT8 *DeleteList, UINT32 AppendCount, EFI_DHCP4_PACKET_OPTION *AppendList[],
                                 EFI_DHCP4_PACKET **NewPacket);
  static EFI_STATUS EFIAPI TransmitReceive(EFI_DHCP4_PROTOCOL *This, EFI_DHCP4_TRANSMIT_RECEIVE_TOKEN *Token);
  static EFI_STATUS EFIAPI Parse(EFI_DHCP4_PROTOCOL *This, EFI_DHCP4_PACKET *Packet, UINT32 *OptionCount,
                                 EFI_DHCP4_PACKET_OPTION *PacketOptionList[]);

  EFI_STATUS DoConfigure(const EFI_DHCP4_CONFIG_DATA *config);
  EFI_STATUS DoStart(EFI_EVENT completion);
  bool InExchange() const { return state_ == Dhcp4Selecting || state_ == Dhcp4Requesting; }
  // Sends the current step's message and sets when it is sent again.
  void SendStep();
  void Send(DhcpMessageType type);
  // The exchange ended: Bound (success) or back to Init; the completion event is signalled.
  void Finish(bool bound);
  void Reset();

  Box box_;
  EFI_DHCP4_STATE state_ = Dhcp4Stopped;
  EFI_DHCP4_CONFIG_DATA config_{};
  std::vector<std::vector<UINT8>> options_;        // the Configure option list, copied
  std::vector<EFI_DHCP4_PACKET_OPTION *> optionPointers_;
  std::vector<UINT32> discoverTimeouts_;
  std::vector<UINT32> requestTimeouts_;
  UniqueFd fd_;
  sockaddr_in broadcast_{};
  EFI_EVENT completion_ = nullptr;
  UINT32 xid_ = 0;
  size_t attempt_ = 0;
  UINT64 resendAt_ = 0;
  DhcpReply offer_{};
  DhcpReply lease_{};
  std::vector<UINT8> replyPacket_;  // EFI_DHCP4_PACKET holding the ACK
};

}  // namespace vexo::host
