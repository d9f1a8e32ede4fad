// The UDP transport of the DNS client: one UDP4 child at a time (the current gUdp4Session),
// single datagrams sent and received, each wait ended by a 10 s periodic timer.
#pragma once

#include <uefi/ServiceBinding.h>
#include <uefi/Udp4.h>

namespace vexo {

inline constexpr UINT32 kUdp4ReceiveBufferSize = 512;
inline constexpr UINT16 kDnsPort = 53;
inline constexpr UINT64 kUdpWaitPeriod100ns = 100'000'000;  // 10 s

// The session-data record every datagram is addressed through, and the configuration record.
using Udp4SessionData = EFI_UDP4_SESSION_DATA;
using Udp4CfgData = EFI_UDP4_CONFIG_DATA;

// DNSInit allocates it zero-filled and fills it.
struct Udp4Session {
  EFI_EVENT_NOTIFY TransmitNotify;
  EFI_EVENT_NOTIFY ReceiveNotify;
  EFI_UDP4_PROTOCOL *Udp4;
  EFI_HANDLE UdpInstanceHandle;  // null until OpenUdp4Instance
  EFI_SERVICE_BINDING_PROTOCOL *Udp4ServiceBinding;
  EFI_UDP4_COMPLETION_TOKEN TransmitToken;
  EFI_UDP4_COMPLETION_TOKEN ReceiveToken;
  EFI_UDP4_TRANSMIT_DATA TxData;  // UdpSessionData: the session's Udp4SessionData record
  EFI_UDP4_RECEIVE_DATA RxData;   // the own receive data: one 512-byte fragment
  EFI_IPv4_ADDRESS StationAddress;
  EFI_IPv4_ADDRESS DnsServerAddress;
  EFI_IPv4_ADDRESS SubnetMask;
  UINT8 TxFlag;
  UINT8 RxFlag;
  UINT16 RemotePort;
};
static_assert(offsetof(Udp4Session, TransmitToken) == 40);
static_assert(offsetof(Udp4Session, TxData) == 88);
static_assert(offsetof(Udp4Session, StationAddress) == 192);
static_assert(offsetof(Udp4Session, TxFlag) == 204);
static_assert(offsetof(Udp4Session, RemotePort) == 206);

// The notify routines of the transmit and receive tokens: they set the flags of gUdp4Session.
extern const EFI_EVENT_NOTIFY kUdp4TransmitNotify;
extern const EFI_EVENT_NOTIFY kUdp4ReceiveNotify;

// A 32-bit pseudo-random value from the real-time clock (DNS ids, PPP magic numbers).
UINT32 GetTimeRandom32();

EFI_STATUS OpenUdp4Instance(EFI_HANDLE AgentHandle, Udp4Session *Session);
EFI_STATUS CloseUdp4Instance(EFI_HANDLE AgentHandle, Udp4Session *Session);
// The two token events and the own receive data with its 512-byte buffer.
EFI_STATUS InitializeInstanceData(Udp4Session *Session);
// Builds the configuration (kept in *ConfigHolder, freed by its holder), addresses the session
// data to the DNS server's port 53 and configures the instance.
EFI_STATUS ConfigureUdp4Instance(EFI_UDP4_CONFIG_DATA **ConfigHolder, Udp4Session *Session);
EFI_STATUS UDPTransmit(VOID *Data, Udp4Session *Session, UINTN Length);
// Arms one receive and waits for it; the reply is the receive token's data.
EFI_STATUS UDPReceive(Udp4Session *Session);
VOID EFIAPI OnUdpWaitTimer(EFI_EVENT Event, VOID *Context);
// Hands a received datagram back to the UDP4 driver and points the token at the own data.
VOID RecycleUdp4Receive(Udp4Session *Session);
// Closes the events and frees the receive buffer (the child must be gone or closed first).
VOID ReleaseUdp4SessionData(Udp4Session *Session);

}  // namespace vexo
