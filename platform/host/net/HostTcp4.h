// A TCP4 child over one host stream socket. Active open only: Configure keeps the station,
// remote and options; Connect is non-blocking (a refusal ends the token with
// EFI_CONNECTION_REFUSED, no answer within ConnectionTimeout with EFI_TIMEOUT); Transmit sends
// every fragment and completes at the next Poll (or at once when the NIC asks); Receive fills at
// most the fragments' lengths and sets DataLength and FragmentLength; a peer's close ends it with
// EFI_CONNECTION_FIN, a reset with EFI_CONNECTION_RESET. Cancel, Close and DestroyChild end
// tokens with EFI_ABORTED; a token the stand-in cannot complete ends with EFI_TIMEOUT.
#pragma once

#include "net/NetChild.h"
#include "net/RouteTable.h"
#include "net/UniqueFd.h"

#include <uefi/Tcp4.h>

#include <deque>
#include <vector>

namespace vexo::host {

class HostTcp4 : public NetChild {
 public:
  explicit HostTcp4(HostNic &nic);
  ~HostTcp4() override;

  VOID *Interface() override { return &box_.protocol; }
  bool Service() override;
  bool Outstanding() const override;
  void AddPollFds(std::vector<pollfd> &fds) const override;
  void Abort() override;

 private:
  struct Box {
    EFI_TCP4_PROTOCOL protocol;
    HostTcp4 *owner;
  };
  enum class State { Closed, Connecting, Established };
  struct TxItem {
    EFI_TCP4_IO_TOKEN *token;
    std::vector<UINT8> bytes;
    size_t sent;
    UINT64 deadline;
  };
  struct RxItem {
    EFI_TCP4_IO_TOKEN *token;
    UINT64 deadline;
  };

  static HostTcp4 &From(EFI_TCP4_PROTOCOL *This) { return *reinterpret_cast<Box *>(This)->owner; }
  static EFI_STATUS EFIAPI GetModeData(EFI_TCP4_PROTOCOL *This, EFI_TCP4_CONNECTION_STATE *Tcp4State,
                                       EFI_TCP4_CONFIG_DATA *Tcp4ConfigData, EFI_IP4_MODE_DATA *Ip4ModeData,
                                       EFI_MANAGED_NETWORK_CONFIG_DATA *MnpConfigData,
                                       EFI_SIMPLE_NETWORK_MODE *SnpModeData);
  static EFI_STATUS EFIAPI Configure(EFI_TCP4_PROTOCOL *This, EFI_TCP4_CONFIG_DATA *TcpConfigData);
  static EFI_STATUS EFIAPI Routes(EFI_TCP4_PROTOCOL *This, BOOLEAN DeleteRoute, EFI_IPv4_ADDRESS *SubnetAddress,
                                  EFI_IPv4_ADDRESS *SubnetMask, EFI_IPv4_ADDRESS *GatewayAddress);
  static EFI_STATUS EFIAPI Connect(EFI_TCP4_PROTOCOL *This, EFI_TCP4_CONNECTION_TOKEN *ConnectionToken);
  static EFI_STATUS EFIAPI Accept(EFI_TCP4_PROTOCOL *This, EFI_TCP4_LISTEN_TOKEN *ListenToken);
  static EFI_STATUS EFIAPI Transmit(EFI_TCP4_PROTOCOL *This, EFI_TCP4_IO_TOKEN *Token);
  static EFI_STATUS EFIAPI Receive(EFI_TCP4_PROTOCOL *This, EFI_TCP4_IO_TOKEN *Token);
  static EFI_STATUS EFIAPI Close(EFI_TCP4_PROTOCOL *This, EFI_TCP4_CLOSE_TOKEN *CloseToken);
  static EFI_STATUS EFIAPI Cancel(EFI_TCP4_PROTOCOL *This, EFI_TCP4_COMPLETION_TOKEN *Token);
  static EFI_STATUS EFIAPI Poll(EFI_TCP4_PROTOCOL *This);

  EFI_STATUS DoConfigure(const EFI_TCP4_CONFIG_DATA *config);
  EFI_STATUS DoConnect(EFI_TCP4_CONNECTION_TOKEN *token);
  EFI_STATUS DoTransmit(EFI_TCP4_IO_TOKEN *token);
  EFI_STATUS DoReceive(EFI_TCP4_IO_TOKEN *token);
  EFI_STATUS DoClose(EFI_TCP4_CLOSE_TOKEN *token);
  EFI_STATUS DoCancel(EFI_TCP4_COMPLETION_TOKEN *token);
  EFI_TCP4_CONNECTION_STATE ModeState() const;
  bool Queued(const EFI_TCP4_COMPLETION_TOKEN *token) const;

  bool ServiceConnect(UINT64 now);
  bool ServiceTransmit(UINT64 now);
  bool ServiceReceive(UINT64 now);
  bool ServiceClose(UINT64 now);
  // The connection broke: every transfer token ends with status, the socket goes.
  void Fail(EFI_STATUS status);
  // Ends every token (connect, transfers, close) with status and drops the socket.
  void EndAll(EFI_STATUS status);

  Box box_;
  bool configured_ = false;
  EFI_TCP4_CONFIG_DATA config_{};
  EFI_TCP4_OPTION option_{};
  bool hasOption_ = false;
  RouteTable routes_;

  State state_ = State::Closed;
  UniqueFd fd_;
  EFI_TCP4_CONNECTION_TOKEN *connectToken_ = nullptr;
  UINT64 connectDeadline_ = 0;
  EFI_STATUS connectVerdict_ = EFI_SUCCESS;  // decided at Connect, reported at the next Poll
  std::deque<TxItem> tx_;
  std::deque<RxItem> rx_;
  EFI_TCP4_CLOSE_TOKEN *closeToken_ = nullptr;
  UINT64 closeDeadline_ = 0;
  bool peerClosed_ = false;
  EFI_STATUS broken_ = EFI_SUCCESS;  // a reset seen: later transfers fail with it
  std::vector<UINT8> scratch_;        // received bytes before they go to the fragments
};

}  // namespace vexo::host
