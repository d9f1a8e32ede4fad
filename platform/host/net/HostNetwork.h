// The simulated network of one Platform: its NICs (each one handle with a device path, the
// TCP4, UDP4, IP4 and DHCP4 service bindings, IP4 Config, and MNP where it has a frame backend),
// the loopback PortMap, and the network pump that completes tokens from host sockets.
//
// Tokens complete from a child's Poll and from the pump, a 1 ms periodic timer at TPL_CALLBACK
// that runs while an exchange is outstanding (a driver that waits on events instead of polling
// still sees its tokens complete). A Poll that finds nothing moves virtual time on by 1 ms,
// paced by NetPacer so virtual time never runs more than NetworkOptions::paceFactor times ahead
// of real time while a peer is being waited for. Real-time runs are not paced.
#pragma once

#include "net/LoopbackSockets.h"
#include "net/NetPacer.h"
#include "net/NicOptions.h"
#include "net/PortMap.h"

#include "Platform.h"

#include <memory>
#include <vector>

namespace vexo::host {

class EventManager;
class HostNic;
class NetChild;

class HostNetwork {
 public:
  static constexpr UINT64 kIdlePollNanos = 1'000'000;

  HostNetwork(Platform &platform, const NetworkOptions &options);
  ~HostNetwork();
  HostNetwork(const HostNetwork &) = delete;
  HostNetwork &operator=(const HostNetwork &) = delete;

  // Installs a NIC; NICs are listed by every LocateHandleBuffer in the order they were added.
  EFI_STATUS AddNic(const NicOptions &options, EFI_HANDLE *handle);
  const std::vector<std::unique_ptr<HostNic>> &Nics() const { return nics_; }
  PortMap &Map() { return map_; }
  LoopbackSockets &Loopback() { return loopback_; }
  const NetworkOptions &Options() const { return options_; }

  // The Poll of every TCP4 and UDP4 child: services all sockets; finding nothing moves virtual
  // time on by 1 ms (paced). EFI_SUCCESS when something moved, EFI_NOT_READY otherwise.
  EFI_STATUS Poll();
  // Clock time at which a token taken now ends with EFI_TIMEOUT.
  UINT64 TokenDeadline() const;
  UINT64 NowNanos() const;

  void Register(NetChild *child);
  void Unregister(NetChild *child);
  // Children call this when they take a token: the pump starts if it was idle.
  void Wake();

  Platform &GetPlatform() { return platform_; }
  EFI_BOOT_SERVICES *BootServices() { return platform_.BootServices(); }
  StatusCodeLog &Log();

 private:
  static VOID EFIAPI OnPumpTimer(EFI_EVENT Event, VOID *Context);
  bool ServiceAll();
  bool AnyOutstanding() const;
  std::vector<pollfd> PollFds() const;
  // After a pass: the pacer learns whether an exchange is under way; the pump runs while one is.
  void UpdatePump();
  void Pump();

  Platform &platform_;
  NetworkOptions options_;
  PortMap map_;
  LoopbackSockets loopback_;
  NetPacer pacer_;
  std::vector<std::unique_ptr<HostNic>> nics_;
  std::vector<NetChild *> children_;
  EFI_EVENT pumpTimer_ = nullptr;
  bool pumpArmed_ = false;
};

// Raises the TPL to TPL_CALLBACK (never lowers it) for the length of a network call, so the
// driver's notify functions run after the stand-in's state is consistent, as in UEFI drivers.
class NetTplGuard {
 public:
  explicit NetTplGuard(HostNetwork &network);
  ~NetTplGuard();
  NetTplGuard(const NetTplGuard &) = delete;
  NetTplGuard &operator=(const NetTplGuard &) = delete;

 private:
  EventManager &events_;
  EFI_TPL old_;
  bool raised_;
};

// The platform's network, attached on first use.
HostNetwork &AttachHostNetwork(Platform &platform, const NetworkOptions &options = {});

}  // namespace vexo::host
