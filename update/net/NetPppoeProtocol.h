// The PPPoE client, published as NetPppoeProtocol: finds an access concentrator by discovery
// (PADI, PADO, PADR, PADS; PADT to end) over one MNP child and carries PPP in session frames.
#pragma once

#include <uefi/Ip4.h>
#include <uefi/ManagedNetwork.h>
#include <uefi/ServiceBinding.h>

#include "update/net/PppLink.h"
#include "update/net/PppoeRecords.h"

namespace vexo {

inline constexpr EFI_GUID kNetPppoeProtocolGuid = {
    0x22f737c9, 0xf55b, 0x4daf, {0xac, 0x4e, 0xd7, 0x5e, 0xb6, 0x0f, 0xe6, 0x5a}};

inline constexpr UINT64 kPppoeTimerPeriod100ns = 5'000'000;  // 0.5 s
inline constexpr UINT32 kPppoeMaxResends = 5;
inline constexpr UINT16 kPppoeMru = 1492;
inline constexpr UINT16 kPppoeLcpRequestLength = 14;
// One pass of a wait: this many reads of the I/O delay port (about 1 us each).
inline constexpr UINTN kPppoeWaitDelayReads = 10;
// The end of Discovery's wait when neither the session nor the timer's failure arrives.
inline constexpr UINT64 kPppoeDiscoveryLimit100ns = 10 * 10'000'000ULL;

enum PppoeState : UINT16 {
  kPppoeIdle = 0,
  kPppoePadiSent = 1,
  kPppoePadrSent = 2,
  kPppoeSession = 3,
  kPppoePadtReceived = 4,
};

enum PppoeFailure : UINT16 {
  kPppoeNoFailure = 0,
  kPppoeDiscoveryFailed = 1,
  kPppoeLcpFailed = 2,
  kPppoePapFailed = 3,
  kPppoeChapFailed = 4,
  kPppoeIpcpFailed = 5,
};

struct PppoeReceiveContext;

struct PPPOEService {
  EFI_SERVICE_BINDING_PROTOCOL *MnpServiceBinding;
  EFI_MANAGED_NETWORK_PROTOCOL *Mnp;
  EFI_SERVICE_BINDING_PROTOCOL *Ip4ServiceBinding;
  EFI_IP4_PROTOCOL *Ip4;
  EFI_SIMPLE_NETWORK_MODE SnpMode;
  EFI_HANDLE Ip4Child;
  EFI_HANDLE MnpChild;
  EFI_HANDLE ImageHandle;
  EFI_MANAGED_NETWORK_CONFIG_DATA MnpConfig;
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN *LastToken;
  PppoeReceiveContext *Receive;
  EFI_EVENT Timer;
  volatile UINT16 PPPOEState;
  volatile UINT16 FailureCode;
  UINT32 PPPOEHostUniq;
  PppoeAddress *Address;
  UINT8 *DiscoveryFrame;
  PppContext *Ppp;
  PppoeConfig *Config;
  EFI_EVENT_NOTIFY OnTimer;
};

typedef VOID (*PPPOE_FRAME_HANDLER)(PppoeReceiveContext *Context);

struct PppoeReceiveContext {
  PPPOE_FRAME_HANDLER Handler;
  PPPOEService *Service;
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN Token;
};

struct NetPppoeProtocol;
typedef EFI_STATUS(EFIAPI *NET_PPPOE_DEVICE_HANDLE)(NetPppoeProtocol *This, UINTN *Count, EFI_HANDLE **Handles);
typedef EFI_STATUS(EFIAPI *NET_PPPOE_INIT)(NetPppoeProtocol *This, EFI_HANDLE DeviceHandle, PPPOEService **Service,
                                           PppoeConfig *Config);
typedef EFI_STATUS(EFIAPI *NET_PPPOE_DISCOVERY)(NetPppoeProtocol *This, PPPOEService *Service);
typedef EFI_STATUS(EFIAPI *NET_PPPOE_SESSION)(NetPppoeProtocol *This, PPPOEService *Service,
                                              EFI_IPv4_ADDRESS *LocalAddress, EFI_IPv4_ADDRESS *DnsAddress);
typedef EFI_STATUS(EFIAPI *NET_PPPOE_STOP)(NetPppoeProtocol *This, PPPOEService *Service);

struct NetPppoeProtocol {
  EFI_HANDLE ImageHandle;
  EFI_HANDLE InterfaceHandle;
  NET_PPPOE_DEVICE_HANDLE DeviceHandle;
  NET_PPPOE_INIT PPPOEInit;
  NET_PPPOE_DISCOVERY Discovery;
  NET_PPPOE_SESSION Session;
  NET_PPPOE_STOP Stop;
};
static_assert(sizeof(NetPppoeProtocol) == 56);

// The record with its routines; the handles are stored at installation.
NetPppoeProtocol MakeNetPppoeProtocol();

EFI_STATUS EFIAPI PppoeDeviceHandle(NetPppoeProtocol *This, UINTN *Count, EFI_HANDLE **Handles);
// Creates the PPPoE record (handed out at once), the MNP child on 0x8863, the IP4 child, the
// PPP environment and the 0.5 s timer.
EFI_STATUS EFIAPI PPPOEInit(NetPppoeProtocol *This, EFI_HANDLE DeviceHandle, PPPOEService **Service,
                            PppoeConfig *Config);
// PADI to the session state: EFI_SUCCESS in state 3; EFI_UNSUPPORTED when discovery failed; and
// EFI_TIMEOUT (failure 1) when the wait passes its limit.
EFI_STATUS EFIAPI Discovery(NetPppoeProtocol *This, PPPOEService *Service);
// PPP over the open session: LCP, the authentication the peer asked for, then IPCP; the
// address and the primary DNS server IPCP gave, and the session published in VexoPppoeData.
// Each phase waits at most the build setting's limit: EFI_TIMEOUT with the phase's failure code.
EFI_STATUS EFIAPI PppoeSession(NetPppoeProtocol *This, PPPOEService *Service, EFI_IPv4_ADDRESS *LocalAddress,
                               EFI_IPv4_ADDRESS *DnsAddress);
// Installs VexoPppoeData on the image handle when it is not there yet and fills it from the
// session template with connected 1.
EFI_STATUS PublishPppoeData(PPPOEService *Service);
// PADT when in session, back to discovery mode, the receive and the timer released, the
// record's copies freed and the password wiped.
EFI_STATUS EFIAPI PppoeStop(NetPppoeProtocol *This, PPPOEService *Service);

// Internals shared by the PPPoE and PPP files.
// One pass of a wait: the board's I/O delay, so timers and receives are served, and MNP polled.
VOID PppoePause(PPPOEService *Service);
// Zeroes the account in the configuration and in the PAP and CHAP records.
VOID WipePppoeAccount(PPPOEService *Service);
struct PppoeData;
// The installed VexoPppoeData record, or null.
PppoeData *FindPppoeData();
EFI_STATUS ConfigurePppoeMnp(PPPOEService *Service, UINT16 EtherType);
VOID EFIAPI OnPppoeTimer(EFI_EVENT Event, VOID *Context);
VOID Receive_PPPOE_Frame(PppoeReceiveContext *Context);
VOID DispatchDiscoveryFrame(PPPOEService *Service, UINT8 *Frame, UINTN Length);
VOID DispatchSessionFrame(PPPOEService *Service, UINT8 *Frame, UINTN Length);
VOID SendPADI(PPPOEService *Service);
VOID SendPADR(PPPOEService *Service);
VOID SendPADT(PPPOEService *Service);
VOID PPPOETerminate(PPPOEService *Service);
// A new session frame for a PPP packet of PacketLength bytes (at offset 22), or null.
UINT8 *AllocPppPacket(PppContext *Context, UINT16 PacketLength, UINT16 Protocol);
// Sends one frame and takes it: the failing status, or EFI_SUCCESS once MNP has it.
EFI_STATUS PPPOE_Send_Frame(PPPOEService *Service, PppoeConfig *Config, UINT8 *Frame);
// Hands an accepted session frame to PPP (the PPP side defines it).
EFI_STATUS DispatchPppPacket(PppContext *Context, const UINT8 *Frame, UINTN Length);
// The PPP environment of a new connection (the PPP side defines it).
EFI_STATUS InitPppEnvironment(PppContext *Context);
VOID FreePppEnvironment(PppContext *Context);

}  // namespace vexo
