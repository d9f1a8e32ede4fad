// EFI_SERVICE_BINDING_PROTOCOL over a factory of child instances: CreateChild installs a new
// instance's protocol on a new (or the given) handle; DestroyChild refuses a child that is still
// opened BY_DRIVER, otherwise ends its tokens with EFI_ABORTED (their events signalled) and
// uninstalls it.
#pragma once

#include "net/NetChild.h"

#include <uefi/ServiceBinding.h>

#include <functional>
#include <map>
#include <memory>

namespace vexo::host {

class HostNetwork;

class ChildServiceBinding {
 public:
  using Factory = std::function<std::unique_ptr<NetChild>()>;

  ChildServiceBinding(HostNetwork &network, const EFI_GUID &childProtocol, Factory factory);
  ~ChildServiceBinding();
  ChildServiceBinding(const ChildServiceBinding &) = delete;
  ChildServiceBinding &operator=(const ChildServiceBinding &) = delete;

  EFI_SERVICE_BINDING_PROTOCOL *Protocol() { return &box_.protocol; }

 private:
  struct Box {
    EFI_SERVICE_BINDING_PROTOCOL protocol;
    ChildServiceBinding *owner;
  };
  static EFI_STATUS EFIAPI CreateChild(EFI_SERVICE_BINDING_PROTOCOL *This, EFI_HANDLE *ChildHandle);
  static EFI_STATUS EFIAPI DestroyChild(EFI_SERVICE_BINDING_PROTOCOL *This, EFI_HANDLE ChildHandle);
  EFI_STATUS Create(EFI_HANDLE *childHandle);
  EFI_STATUS Destroy(EFI_HANDLE childHandle);
  bool OpenedByDriver(EFI_HANDLE childHandle, VOID *interface);

  HostNetwork &network_;
  EFI_GUID childProtocol_;
  Factory factory_;
  Box box_;
  std::map<EFI_HANDLE, std::unique_ptr<NetChild>> children_;
};

}  // namespace vexo::host
