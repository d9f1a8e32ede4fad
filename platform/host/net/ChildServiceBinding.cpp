/*
 * Creates and destroys the protocol instances of one network service on demand. The static entry
 * points find their binding and call Create or Destroy, which keep three records in step: the
 * handle database, the network's registered children, and children_, which owns the instances.
 * Destroy takes an instance out of the first two under a NetTplGuard and frees it only after the
 * guard is gone.
 */
#include "net/ChildServiceBinding.h"

#include "net/HostNetwork.h"

namespace vexo::host {

// The status is stored before the signal, since a notify function may read it as soon as the event
// fires. With no event or no current platform only the status is set.
void CompleteToken(EFI_EVENT event, EFI_STATUS *statusSlot, EFI_STATUS status) {
  *statusSlot = status;
  Platform *platform = Platform::Current();
  if (platform != nullptr && event != nullptr) {
    platform->BootServices()->SignalEvent(event);
  }
}

ChildServiceBinding::ChildServiceBinding(HostNetwork &network, const EFI_GUID &childProtocol, Factory factory)
    : network_(network), childProtocol_(childProtocol), factory_(std::move(factory)),
      box_{{&ChildServiceBinding::CreateChild, &ChildServiceBinding::DestroyChild}, this} {}

// The platform's handle database goes with the Platform right after its components, so the
// children's protocols are not uninstalled here.
ChildServiceBinding::~ChildServiceBinding() {
  for (auto &[handle, child] : children_) {
    network_.Unregister(child.get());
  }
}

EFI_STATUS EFIAPI ChildServiceBinding::CreateChild(EFI_SERVICE_BINDING_PROTOCOL *This, EFI_HANDLE *ChildHandle) {
  if (This == nullptr || ChildHandle == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // The protocol is box_'s first member, so This is also the address of the Box, whose owner leads
  // back to the C++ object.
  return reinterpret_cast<Box *>(This)->owner->Create(ChildHandle);
}

EFI_STATUS EFIAPI ChildServiceBinding::DestroyChild(EFI_SERVICE_BINDING_PROTOCOL *This, EFI_HANDLE ChildHandle) {
  if (This == nullptr || ChildHandle == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  return reinterpret_cast<Box *>(This)->owner->Destroy(ChildHandle);
}

EFI_STATUS ChildServiceBinding::Create(EFI_HANDLE *childHandle) {
  NetTplGuard tpl(network_);
  std::unique_ptr<NetChild> child = factory_();
  if (!child) {
    return EFI_OUT_OF_RESOURCES;
  }
  // A null handle asks for a new one; otherwise the protocol is added to the caller's handle.
  // Working on a copy leaves *childHandle unchanged on failure.
  EFI_HANDLE handle = *childHandle;
  EFI_STATUS status = network_.BootServices()->InstallProtocolInterface(&handle, &childProtocol_,
                                                                        EFI_NATIVE_INTERFACE, child->Interface());
  if (EFI_ERROR(status)) {
    return status;
  }
  network_.Register(child.get());
  children_[handle] = std::move(child);
  *childHandle = handle;
  return EFI_SUCCESS;
}

bool ChildServiceBinding::OpenedByDriver(EFI_HANDLE childHandle, VOID *interface) {
  EFI_BOOT_SERVICES *bs = network_.BootServices();
  EFI_OPEN_PROTOCOL_INFORMATION_ENTRY *entries = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(bs->OpenProtocolInformation(childHandle, &childProtocol_, &entries, &count))) {
    return false;
  }
  bool byDriver = false;
  for (UINTN i = 0; i < count; ++i) {
    // Opens with other attributes, such as a plain GetProtocol, do not block destruction.
    if (entries[i].Attributes & (EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_EXCLUSIVE)) {
      byDriver = true;
    }
  }
  bs->FreePool(entries);
  return byDriver;
}

EFI_STATUS ChildServiceBinding::Destroy(EFI_HANDLE childHandle) {
  auto it = children_.find(childHandle);
  if (it == children_.end()) {
    return EFI_UNSUPPORTED;
  }
  NetChild *child = it->second.get();
  {
    NetTplGuard tpl(network_);
    // Asked before Abort, so a refused destroy leaves the child's pending tokens untouched.
    if (OpenedByDriver(childHandle, child->Interface())) {
      return EFI_ACCESS_DENIED;
    }
    child->Abort();
    EFI_STATUS status =
        network_.BootServices()->UninstallProtocolInterface(childHandle, &childProtocol_, child->Interface());
    if (EFI_ERROR(status)) {
      return status;
    }
    network_.Unregister(child);
  }
  // The aborted tokens' notify functions have run (the TPL dropped); nothing refers to the
  // instance any more.
  children_.erase(childHandle);
  return EFI_SUCCESS;
}

}  // namespace vexo::host
