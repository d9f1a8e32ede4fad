/*
 * Keeps a list of routes without duplicates, where two routes are the same if subnet, mask and
 * gateway all match.
 */
#include "net/RouteTable.h"

#include "net/NetAddress.h"

#include <algorithm>

namespace vexo::host {

EFI_STATUS RouteTable::Change(bool deleteRoute, const EFI_IP4_ROUTE_TABLE &route) {
  auto same = [&](const EFI_IP4_ROUTE_TABLE &r) {
    return SameIpv4(r.SubnetAddress, route.SubnetAddress) && SameIpv4(r.SubnetMask, route.SubnetMask) &&
           SameIpv4(r.GatewayAddress, route.GatewayAddress);
  };
  // One search serves both paths: a delete needs a hit, an add must not have one.
  auto it = std::find_if(routes_.begin(), routes_.end(), same);
  if (deleteRoute) {
    if (it == routes_.end()) {
      return EFI_NOT_FOUND;
    }
    routes_.erase(it);
    return EFI_SUCCESS;
  }
  if (it != routes_.end()) {
    return EFI_ACCESS_DENIED;
  }
  routes_.push_back(route);
  return EFI_SUCCESS;
}

}  // namespace vexo::host
