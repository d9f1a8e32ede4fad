// Adding a configuration's routes to a TCP4 or UDP4 instance: entries without a gateway are
// skipped, the first refused route ends the walk. The result is the last Routes status, or
// EFI_SUCCESS when no entry was used.
#pragma once

#include <uefi/Uefi.h>

#include <cstring>

#include "engine/core/SystemServices.h"
#include "update/net/NetIpConfig.h"

namespace vexo {

// The log lines of one transport's route walk.
struct RouteLogLines {
  const CHAR16 *Subnet;
  const CHAR16 *Mask;
  const CHAR16 *Gateway;
  const CHAR16 *Fail;
};

inline UINT32 AddressValue(const EFI_IPv4_ADDRESS &Address) {
  UINT32 value = 0;
  std::memcpy(&value, Address.Addr, sizeof(value));
  return value;
}

inline BOOLEAN IsZeroAddress(const EFI_IPv4_ADDRESS &Address) { return AddressValue(Address) == 0; }

template <class Protocol>
EFI_STATUS AddRouteTable(Protocol *Instance, const NetIpConfig *Config, const RouteLogLines &Lines) {
  EFI_STATUS status = EFI_SUCCESS;
  if (Config->RouteTable == nullptr) return status;
  for (UINT16 i = 0; i < Config->RouteTableSize; ++i) {
    EFI_IP4_ROUTE_TABLE route = Config->RouteTable[i];
    if (IsZeroAddress(route.GatewayAddress)) continue;
    status = Instance->Routes(Instance, FALSE, &route.SubnetAddress, &route.SubnetMask, &route.GatewayAddress);
    DebugPrint(kDebugInfo, Lines.Subnet, (UINTN)i, AddressValue(route.SubnetAddress));
    DebugPrint(kDebugInfo, Lines.Mask, (UINTN)i, AddressValue(route.SubnetMask));
    DebugPrint(kDebugInfo, Lines.Gateway, (UINTN)i, AddressValue(route.GatewayAddress));
    if (EFI_ERROR(status)) {
      DebugPrint(kDebugError, Lines.Fail, status);
      break;
    }
  }
  return status;
}

}  // namespace vexo
