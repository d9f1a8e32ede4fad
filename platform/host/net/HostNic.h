// One simulated network device: a handle with the device path
// PciRoot(0x0)/Pci(0x1C,n)/Pci(0x0,0x0)/MAC(mac,0x1), the TCP4, UDP4 and IP4 service bindings,
// the DHCP4 service binding and the IP4 Config protocol, and with a frame backend the MNP
// service binding.
#pragma once

#include "net/ChildServiceBinding.h"
#include "net/HostIp4Config.h"
#include "net/NicOptions.h"

#include <uefi/Ip4.h>

#include <memory>
#include <vector>

namespace vexo::host {

class FrameBackend;
class HostMnp;
class HostNetwork;
class SocketBackend;

class HostNic {
 public:
  HostNic(HostNetwork &network, const NicOptions &options, UINT32 index);
  ~HostNic();
  HostNic(const HostNic &) = delete;
  HostNic &operator=(const HostNic &) = delete;

  EFI_STATUS Install();

  EFI_HANDLE Handle() const { return handle_; }
  const NicOptions &Options() const { return options_; }
  const std::vector<UINT8> &DevicePath() const { return devicePath_; }
  HostNetwork &Network() { return network_; }
  SocketBackend &Sockets();
  bool HasAddress() const;
  // The frame backend, or nullptr when the NIC has none.
  FrameBackend *Frames() const;
  // Reads every frame waiting on the backend and offers each to every MNP child.
  void PumpFrames();
  void AddMnp(HostMnp *mnp) { mnps_.push_back(mnp); }
  void RemoveMnp(HostMnp *mnp);

  // The mode records the children report through GetModeData.
  void FillSnpMode(EFI_SIMPLE_NETWORK_MODE *mode) const;
  void FillIp4Mode(EFI_IP4_MODE_DATA *mode, bool configured, const EFI_IPv4_ADDRESS &station,
                   const EFI_IPv4_ADDRESS &mask) const;

 private:
  HostNetwork &network_;
  NicOptions options_;
  EFI_HANDLE handle_ = nullptr;
  std::vector<UINT8> devicePath_;
  std::unique_ptr<ChildServiceBinding> tcp4_;
  std::unique_ptr<ChildServiceBinding> udp4_;
  std::unique_ptr<ChildServiceBinding> ip4_;
  std::unique_ptr<ChildServiceBinding> dhcp4_;
  std::unique_ptr<HostIp4Config> ip4Config_;
  std::unique_ptr<SocketBackend> namespaceSockets_;
  std::unique_ptr<FrameBackend> packetFrames_;
  std::vector<HostMnp *> mnps_;  // before mnp_: its children leave this list as they go
  std::unique_ptr<ChildServiceBinding> mnp_;
};

}  // namespace vexo::host
