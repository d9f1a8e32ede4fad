/*
 * Translates endpoints by exact address and port, with a keyed lookup towards the host and a
 * search by value back towards the driver.
 */
#include "net/PortMap.h"

#include "StatusCodeLog.h"

namespace vexo::host {

EFI_STATUS PortMap::Add(const NetEndpoint &driverView, const NetEndpoint &hostEndpoint) {
  if (!IsLoopbackIpv4(hostEndpoint.address)) {
    log_.Warn("net: port map entry " + EndpointText(driverView) + " -> " + EndpointText(hostEndpoint) +
              " refused: host endpoints must be on 127.0.0.0/8");
    return EFI_INVALID_PARAMETER;
  }
  // Adding a driver endpoint again replaces its host endpoint.
  entries_[driverView] = hostEndpoint;
  return EFI_SUCCESS;
}

void PortMap::Remove(const NetEndpoint &driverView) { entries_.erase(driverView); }

std::optional<NetEndpoint> PortMap::ToHost(const NetEndpoint &driverView) const {
  auto it = entries_.find(driverView);
  if (it != entries_.end()) {
    return it->second;
  }
  if (IsLoopbackIpv4(driverView.address)) {
    return driverView;
  }
  return std::nullopt;
}

NetEndpoint PortMap::ToDriver(const NetEndpoint &hostEndpoint) const {
  // When several driver endpoints share a host endpoint, the lowest in map order wins, not the
  // first added.
  for (const auto &[from, to] : entries_) {
    if (to == hostEndpoint) {
      return from;
    }
  }
  return hostEndpoint;
}

}  // namespace vexo::host
