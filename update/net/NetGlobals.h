// The network client's module-wide state: the device whose service bindings the transports
// open, the current transport sessions and the addresses the connection and the DNS client
// pass along. ResetNetGlobals() returns it to its load-time values (the update state's reset).
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

struct Tcp4Session;
struct Udp4Session;
struct DnsSession;

extern EFI_HANDLE gNetDeviceHandle;
extern Tcp4Session *gTcp4Session;        // the current TCP session (the HTTP client's)
extern Tcp4Session *gTcp4SecondSession;  // the HTTP session's second, prepared transport record
extern Udp4Session *gUdp4Session;        // the current UDP session (the DNS client's)
extern DnsSession *gDnsSession;          // the last DNSInit made; the next one releases it
extern EFI_IPv4_ADDRESS gServerAddress;     // the resolved update server
extern EFI_IPv4_ADDRESS gDnsServerAddress;  // the name server asked
extern EFI_IPv4_ADDRESS gStationAddress;    // the board's own address
extern BOOLEAN gUdpTimerExpired;            // set by the UDP wait's timer, cleared by the wait

// Forgets the sessions (their blocks belonged to an earlier boot's pool) and clears the addresses.
VOID ResetNetGlobals();

}  // namespace vexo
