// The routes a TCP4 or UDP4 child was given. Loopback sockets need none, so they are kept only
// to answer as UEFI says: adding one twice is EFI_ACCESS_DENIED, deleting a missing one
// EFI_NOT_FOUND.
#pragma once

#include <uefi/Ip4.h>

#include <vector>

namespace vexo::host {

class RouteTable {
 public:
  EFI_STATUS Change(bool deleteRoute, const EFI_IP4_ROUTE_TABLE &route);
  void Clear() { routes_.clear(); }
  size_t Count() const { return routes_.size(); }

 private:
  std::vector<EFI_IP4_ROUTE_TABLE> routes_;
};

}  // namespace vexo::host
