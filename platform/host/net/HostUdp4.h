// A UDP4 child over one host datagram socket. Configure binds the station port (0 takes an
// ephemeral one, which GetModeData reports); Transmit sends one datagram to the configured
// remote or the session data's destination and completes at the next Poll (a destination the
// socket backend will not contact is refused with EFI_NO_MAPPING, nothing sent); Receive hands
// over one datagram in a buffer the stand-in owns, with the driver's view of the source, until
// the driver signals its RecycleSignal. Cancel and DestroyChild end tokens with EFI_ABORTED; a
// token the stand-in cannot complete ends with EFI_TIMEOUT.
#pragma once

#include "net/HeldReceives.h"
#include "net/NetAddress.h"
#include "net/NetChild.h"
#include "net/RouteTable.h"
#include "net/UniqueFd.h"

#include <uefi/Udp4.h>

#include <deque>
#include <vector>

namespace vexo::host {

class HostUdp4 : public NetChild {
 public:
  explicit HostUdp4(HostNic &nic);

  VOID *Interface() override { return &box_.protocol; }
  bool Service() override;
  bool Outstanding() const override { return !tx_.empty() || !rx_.empty(); }
  void AddPollFds(std::vector<pollfd> &fds) const override;
  void Abort() override;

 private:
  struct Box {
    EFI_UDP4_PROTOCOL protocol;
    HostUdp4 *owner;
  };
  struct TxItem {
    EFI_UDP4_COMPLETION_TOKEN *token;
    std::vector<UINT8> bytes;
    sockaddr_in to;
    UINT64 deadline;
  };
  struct RxItem {
    EFI_UDP4_COMPLETION_TOKEN *token;
    UINT64 deadline;
  };
  static HostUdp4 &From(EFI_UDP4_PROTOCOL *This) { return *reinterpret_cast<Box *>(This)->owner; }
  static EFI_STATUS EFIAPI GetModeData(EFI_UDP4_PROTOCOL *This, EFI_UDP4_CONFIG_DATA *Udp4ConfigData,
                                       EFI_IP4_MODE_DATA *Ip4ModeData,
                                       EFI_MANAGED_NETWORK_CONFIG_DATA *MnpConfigData,
                                       EFI_SIMPLE_NETWORK_MODE *SnpModeData);
  static EFI_STATUS EFIAPI Configure(EFI_UDP4_PROTOCOL *This, EFI_UDP4_CONFIG_DATA *UdpConfigData);
  static EFI_STATUS EFIAPI Groups(EFI_UDP4_PROTOCOL *This, BOOLEAN JoinFlag, EFI_IPv4_ADDRESS *MulticastAddress);
  static EFI_STATUS EFIAPI Routes(EFI_UDP4_PROTOCOL *This, BOOLEAN DeleteRoute, EFI_IPv4_ADDRESS *SubnetAddress,
                                  EFI_IPv4_ADDRESS *SubnetMask, EFI_IPv4_ADDRESS *GatewayAddress);
  static EFI_STATUS EFIAPI Transmit(EFI_UDP4_PROTOCOL *This, EFI_UDP4_COMPLETION_TOKEN *Token);
  static EFI_STATUS EFIAPI Receive(EFI_UDP4_PROTOCOL *This, EFI_UDP4_COMPLETION_TOKEN *Token);
  static EFI_STATUS EFIAPI Cancel(EFI_UDP4_PROTOCOL *This, EFI_UDP4_COMPLETION_TOKEN *Token);
  static EFI_STATUS EFIAPI Poll(EFI_UDP4_PROTOCOL *This);

  EFI_STATUS DoConfigure(const EFI_UDP4_CONFIG_DATA *config);
  EFI_STATUS DoTransmit(EFI_UDP4_COMPLETION_TOKEN *token);
  EFI_STATUS DoReceive(EFI_UDP4_COMPLETION_TOKEN *token);
  EFI_STATUS DoCancel(EFI_UDP4_COMPLETION_TOKEN *token);
  bool Queued(const EFI_UDP4_COMPLETION_TOKEN *token) const;
  bool ServiceTransmit(UINT64 now);
  bool ServiceReceive(UINT64 now);
  void EndAll(EFI_STATUS status);

  Box box_;
  bool configured_ = false;
  EFI_UDP4_CONFIG_DATA config_{};
  RouteTable routes_;
  UniqueFd fd_;
  std::deque<TxItem> tx_;
  std::deque<RxItem> rx_;
  HeldReceives<EFI_UDP4_RECEIVE_DATA> held_;
  std::vector<UINT8> scratch_;  // one datagram as it comes off the socket
};

}  // namespace vexo::host
