// The IP4 Config protocol of a NIC: Start reports the NIC's static address at once (signals
// DoneEvent); GetData hands out the address, mask and a default route through the gateway.
// A NIC without a static address has no policy to start (its lease comes through DHCP4): Start
// says EFI_UNSUPPORTED.
#pragma once

#include <uefi/Ip4Config.h>

namespace vexo::host {

class HostNic;

class HostIp4Config {
 public:
  explicit HostIp4Config(HostNic &nic);
  EFI_IP4_CONFIG_PROTOCOL *Protocol() { return &box_.protocol; }

 private:
  struct Box {
    EFI_IP4_CONFIG_PROTOCOL protocol;
    HostIp4Config *owner;
  };
  static HostIp4Config &From(EFI_IP4_CONFIG_PROTOCOL *This) { return *reinterpret_cast<Box *>(This)->owner; }
  static EFI_STATUS EFIAPI Start(EFI_IP4_CONFIG_PROTOCOL *This, EFI_EVENT DoneEvent, EFI_EVENT ReconfigEvent);
  static EFI_STATUS EFIAPI Stop(EFI_IP4_CONFIG_PROTOCOL *This);
  static EFI_STATUS EFIAPI GetData(EFI_IP4_CONFIG_PROTOCOL *This, UINTN *IpConfigDataSize,
                                   EFI_IP4_IPCONFIG_DATA *IpConfigData);

  HostNic &nic_;
  Box box_;
  bool started_ = false;
};

}  // namespace vexo::host
