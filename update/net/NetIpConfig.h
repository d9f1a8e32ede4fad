// The IPv4 configuration a connection hands to the DNS and HTTP clients: the board's address,
// its mask and the routes to add (entries of {subnet, mask, gateway}; the caller owns the table).
#pragma once

#include <uefi/Ip4.h>

namespace vexo {

struct NetIpConfig {
  EFI_IPv4_ADDRESS ClientAddress;
  EFI_IPv4_ADDRESS SubnetMask;
  UINT32 RouteTableSize;
  EFI_IP4_ROUTE_TABLE *RouteTable;
};
static_assert(offsetof(NetIpConfig, RouteTableSize) == 8);
static_assert(offsetof(NetIpConfig, RouteTable) == 16);

}  // namespace vexo
