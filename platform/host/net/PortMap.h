// Where the loopback socket backend sends what the driver addresses: {IPv4 address, port} ->
// a host endpoint on 127.0.0.0/8, set by tests and vexo-sim. An entry may only name loopback.
// Replies from a mapped host endpoint carry the address the driver used (the mapped-from one).
#pragma once

#include "net/NetAddress.h"

#include <uefi/Status.h>

#include <map>
#include <optional>

namespace vexo::host {

class StatusCodeLog;

class PortMap {
 public:
  explicit PortMap(StatusCodeLog &log) : log_(log) {}

  // EFI_INVALID_PARAMETER (and a log line) when the host endpoint is outside 127.0.0.0/8.
  EFI_STATUS Add(const NetEndpoint &driverView, const NetEndpoint &hostEndpoint);
  void Remove(const NetEndpoint &driverView);

  // The host endpoint for a driver endpoint: its entry, or itself when it is already on
  // loopback; nothing for any other address.
  std::optional<NetEndpoint> ToHost(const NetEndpoint &driverView) const;
  // The driver's view of a host endpoint (the first entry that maps to it, else itself).
  NetEndpoint ToDriver(const NetEndpoint &hostEndpoint) const;

 private:
  StatusCodeLog &log_;
  std::map<NetEndpoint, NetEndpoint> entries_;
};

}  // namespace vexo::host
