/*
 * Presents a NIC's static address through the EFI IP4 Config protocol. Start checks that there is
 * an address and signals DoneEvent within the call, as there is nothing to wait for. GetData then
 * copies the address, mask and optional gateway route from the NIC's options, and is refused
 * before Start and after Stop.
 */
#include "net/HostIp4Config.h"

#include "net/HostNetwork.h"
#include "net/HostNic.h"

#include "StatusCodeLog.h"

namespace vexo::host {

HostIp4Config::HostIp4Config(HostNic &nic)
    : nic_(nic), box_{{&HostIp4Config::Start, &HostIp4Config::Stop, &HostIp4Config::GetData}, this} {}

EFI_STATUS EFIAPI HostIp4Config::Start(EFI_IP4_CONFIG_PROTOCOL *This, EFI_EVENT DoneEvent, EFI_EVENT ReconfigEvent) {
  if (This == nullptr || DoneEvent == nullptr || ReconfigEvent == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostIp4Config &self = From(This);
  if (self.started_) {
    return EFI_ACCESS_DENIED;
  }
  if (!self.nic_.HasAddress()) {
    self.nic_.Network().Log().Warn("net: IP4 Config Start on a NIC without an address; no policy to run");
    return EFI_UNSUPPORTED;
  }
  // Set before the signal, so a DoneEvent notify function can already call GetData.
  self.started_ = true;
  return self.nic_.Network().BootServices()->SignalEvent(DoneEvent);
}

EFI_STATUS EFIAPI HostIp4Config::Stop(EFI_IP4_CONFIG_PROTOCOL *This) {
  if (This == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostIp4Config &self = From(This);
  if (!self.started_) {
    return EFI_NOT_STARTED;
  }
  self.started_ = false;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HostIp4Config::GetData(EFI_IP4_CONFIG_PROTOCOL *This, UINTN *IpConfigDataSize,
                                         EFI_IP4_IPCONFIG_DATA *IpConfigData) {
  if (This == nullptr || IpConfigDataSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostIp4Config &self = From(This);
  if (!self.started_) {
    return EFI_NOT_STARTED;
  }
  const NicOptions &options = self.nic_.Options();
  const UINT32 routes = IsZeroIpv4(options.gateway) ? 0 : 1;
  const UINTN needed = sizeof(EFI_IP4_IPCONFIG_DATA) + routes * sizeof(EFI_IP4_ROUTE_TABLE);
  // A null buffer or a short size serves as the size query: the caller gets the needed size and
  // calls again.
  if (*IpConfigDataSize < needed || IpConfigData == nullptr) {
    *IpConfigDataSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  *IpConfigDataSize = needed;
  IpConfigData->StationAddress = options.stationAddress;
  IpConfigData->SubnetMask = options.subnetMask;
  IpConfigData->RouteTableSize = routes;
  IpConfigData->RouteTable = nullptr;
  if (routes != 0) {
    // The route sits directly behind the structure in the caller's buffer, so RouteTable is valid
    // only as long as that buffer. Its zero subnet and mask match every destination.
    auto *table = reinterpret_cast<EFI_IP4_ROUTE_TABLE *>(IpConfigData + 1);
    *table = EFI_IP4_ROUTE_TABLE{{}, {}, options.gateway};
    IpConfigData->RouteTable = table;
  }
  return EFI_SUCCESS;
}

}  // namespace vexo::host
