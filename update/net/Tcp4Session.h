// The TCP transport of the HTTP client: one TCP4 child per connection to port 80 of the
// resolved server, completions signalled by events whose notify routines set flag bytes of the
// current session record, and the transport polling the instance until the flag it waits for.
#pragma once

#include <uefi/ServiceBinding.h>
#include <uefi/Tcp4.h>

#include "update/net/NetIpConfig.h"

namespace vexo {

inline constexpr UINT32 kTcp4SegmentSize = 4096;
inline constexpr UINT16 kHttpPort = 80;

// One record per connection, zero-filled (the HTTP session makes it).
struct Tcp4Session {
  EFI_EVENT_NOTIFY ConnectNotify;
  EFI_EVENT_NOTIFY TransmitNotify;
  EFI_EVENT_NOTIFY ReceiveNotify;
  EFI_EVENT_NOTIFY CloseNotify;
  EFI_TCP4_PROTOCOL *Tcp4;
  EFI_HANDLE ChildHandle;  // null until opened
  EFI_SERVICE_BINDING_PROTOCOL *Tcp4ServiceBinding;
  EFI_TCP4_CONNECTION_TOKEN ConnectToken;
  EFI_TCP4_IO_TOKEN TransmitToken;
  EFI_TCP4_IO_TOKEN ReceiveToken;
  EFI_TCP4_TRANSMIT_DATA TxData;
  EFI_TCP4_RECEIVE_DATA RxData;  // one fragment over a buffer of kTcp4SegmentSize + 1 (the NUL)
  EFI_TCP4_CLOSE_TOKEN CloseToken;
  EFI_IPv4_ADDRESS StationAddress;
  EFI_IPv4_ADDRESS SubnetMask;
  UINT8 ConnectFlag;
  UINT8 TxFlag;
  UINT8 RxFlag;
  UINT8 CloseFlag;
  UINT16 RemotePort;
};
static_assert(offsetof(Tcp4Session, ConnectToken) == 56);
static_assert(offsetof(Tcp4Session, TxData) == 120);
static_assert(offsetof(Tcp4Session, StationAddress) == 208);
static_assert(offsetof(Tcp4Session, ConnectFlag) == 216);
static_assert(offsetof(Tcp4Session, RemotePort) == 220);

// The four notify routines of a transport record.
struct Tcp4NotifySet {
  EFI_EVENT_NOTIFY Connect;
  EFI_EVENT_NOTIFY Transmit;
  EFI_EVENT_NOTIFY Receive;
  EFI_EVENT_NOTIFY Close;
};
// Routines that set the flags of gTcp4Session, and those of gTcp4SecondSession.
extern const Tcp4NotifySet kTcp4SessionNotify;
extern const Tcp4NotifySet kTcp4SecondSessionNotify;

// A fresh record as the HTTP session prepares it: no child, the routines, clear flags, port 80
// and the station address and mask.
VOID PrepareTcp4Session(Tcp4Session *Session, const Tcp4NotifySet &Notify, const EFI_IPv4_ADDRESS *StationAddress,
                        const EFI_IPv4_ADDRESS *SubnetMask);

EFI_STATUS OpenTcp4Instance(EFI_HANDLE AgentHandle, Tcp4Session *Session);
// The four events, the transmit data and the armed receive data with its buffer.
EFI_STATUS InitializeInstanceData(Tcp4Session *Session);
// Builds the active-open configuration to gServerAddress:80 (one pool block that the caller
// keeps in *ConfigHolder and frees) and configures the instance.
EFI_STATUS ConfigureTcp4Instance(EFI_TCP4_CONFIG_DATA **ConfigHolder, Tcp4Session *Session);
EFI_STATUS AddHttpRouteTable(Tcp4Session *Session, const NetIpConfig *Config);

// Connect with the connect token; then the wait: polls until the connect flag (bounded by the
// configured ConnectionTimeout and a margin), takes the token's status and clears the flag.
EFI_STATUS Tcp4Connect(Tcp4Session *Session);
EFI_STATUS WaitTcp4Connect(Tcp4Session *Session);
// Sends the NUL-terminated request (without its NUL).
EFI_STATUS HttpTransmit(const CHAR8 *Request, Tcp4Session *Session);
// Re-arms the receive token for one segment and calls Receive.
EFI_STATUS Tcp4Receive(Tcp4Session *Session);
// Polls until the receive flag (at most the receive idle limit: EFI_TIMEOUT), clears it and
// returns the token's status; the segment's length is the fragment length.
EFI_STATUS WaitTcp4Receive(Tcp4Session *Session);
// Close with the close token, the wait (the close limit: EFI_TIMEOUT), then CloseTcp4Instance.
EFI_STATUS Tcp4Close(EFI_HANDLE AgentHandle, Tcp4Session *Session);
EFI_STATUS CloseTcp4Instance(EFI_HANDLE AgentHandle, Tcp4Session *Session);
// Closes the events and frees the receive buffer (the record itself stays the caller's).
VOID ReleaseTcp4SessionData(Tcp4Session *Session);

}  // namespace vexo
