/*
 * Holds the network client's shared state and puts it back to its initial values, leaving HTTP's
 * part to ResetHttpGlobals.
 */
#include "update/net/NetGlobals.h"

#include "update/net/HttpSession.h"
#include "update/net/PppLink.h"

namespace vexo {

EFI_HANDLE gNetDeviceHandle = nullptr;
Tcp4Session *gTcp4Session = nullptr;
Tcp4Session *gTcp4SecondSession = nullptr;
Udp4Session *gUdp4Session = nullptr;
DnsSession *gDnsSession = nullptr;
EFI_IPv4_ADDRESS gServerAddress = {};
EFI_IPv4_ADDRESS gDnsServerAddress = {};
EFI_IPv4_ADDRESS gStationAddress = {};
BOOLEAN gUdpTimerExpired = FALSE;

// Nothing is closed or freed here, so a session still open must be released first.
VOID ResetNetGlobals() {
  gNetDeviceHandle = nullptr;
  gTcp4Session = nullptr;
  gTcp4SecondSession = nullptr;
  gUdp4Session = nullptr;
  gDnsSession = nullptr;
  gServerAddress = {};
  gDnsServerAddress = {};
  gStationAddress = {};
  gUdpTimerExpired = FALSE;
  ResetHttpGlobals();
  // PPP's module state (a boot's connection never outlives its pool).
  gPppContext = nullptr;
  PppAuthMethod = 0;
  // The next packet numbered with ++gPppIdentifier gets 1 again.
  gPppIdentifier = 0;
}

}  // namespace vexo
