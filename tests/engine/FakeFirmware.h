// A small stand-in for the firmware core: pool counting and a protocol database, enough for
// the start-up paths of the engine.
#pragma once

#include <uefi/Uefi.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace vexo::test {

// Builds a system table whose services are static functions, because UEFI tables hold plain
// function pointers without an object argument. The services reach their state through current_,
// which the constructor sets and the destructor clears. So one instance may be alive at a time,
// and no service may be called after it is gone. Services that the constructor does not assign
// stay null and must not be called.
class FakeFirmware {
 public:
  // One installed interface. The pointer is borrowed: removing the entry does not free what it
  // points to.
  struct Entry {
    EFI_HANDLE handle;
    EFI_GUID guid;
    VOID *interface;
  };

  FakeFirmware() {
    current_ = this;
    bs_.AllocatePool = AllocatePool;
    bs_.FreePool = FreePool;
    bs_.LocateProtocol = LocateProtocol;
    bs_.OpenProtocol = OpenProtocol;
    bs_.InstallProtocolInterface = InstallProtocolInterface;
    bs_.UninstallProtocolInterface = UninstallProtocolInterface;
    bs_.InstallMultipleProtocolInterfaces = InstallMultiple;
    bs_.UninstallMultipleProtocolInterfaces = UninstallMultiple;
    bs_.CloseEvent = CloseEvent;
    rt_.GetVariable = GetVariable;
    // The tables point into this object, so they are valid while it lives and stays at the same
    // address.
    st_.BootServices = &bs_;
    st_.RuntimeServices = &rt_;
  }
  ~FakeFirmware() { current_ = nullptr; }

  EFI_SYSTEM_TABLE *SystemTable() { return &st_; }
  // Handles are compared and not dereferenced, so the address of a member byte serves as a unique
  // one.
  EFI_HANDLE ImageHandle() { return &imageHandleStorage_; }
  // Bypasses the install service: failGuid is not consulted and no handle is created for a null
  // one.
  void Add(EFI_HANDLE handle, const EFI_GUID &guid, VOID *interface) { entries_.push_back({handle, guid, interface}); }
  bool Has(const EFI_GUID &guid) const {
    for (const Entry &e : entries_) {
      if (e.guid == guid) return true;
    }
    return false;
  }
  // Allocations minus frees; 0 means that the code under test returned every block it took.
  int LiveBlocks() const { return liveBlocks_; }
  EFI_GUID failGuid{};  // installs of this protocol fail

 private:
  // A request for 0 bytes becomes 1, because malloc(0) may return null.
  static EFI_STATUS EFIAPI AllocatePool(EFI_MEMORY_TYPE, UINTN size, VOID **out) {
    *out = std::malloc(size ? size : 1);
    ++current_->liveBlocks_;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI FreePool(VOID *p) {
    std::free(p);
    --current_->liveBlocks_;
    return EFI_SUCCESS;
  }
  // The earliest installed match wins and the search key is ignored. When nothing matches, the
  // output pointer is left as it was.
  static EFI_STATUS EFIAPI LocateProtocol(EFI_GUID *guid, VOID *, VOID **out) {
    for (const Entry &e : current_->entries_) {
      if (e.guid == *guid) {
        *out = e.interface;
        return EFI_SUCCESS;
      }
    }
    return EFI_NOT_FOUND;
  }
  // Needs the handle and the GUID to match. Agent, controller and attributes are ignored, so there
  // is no open to close afterwards.
  static EFI_STATUS EFIAPI OpenProtocol(EFI_HANDLE handle, EFI_GUID *guid, VOID **out, EFI_HANDLE, EFI_HANDLE,
                                        UINT32) {
    for (const Entry &e : current_->entries_) {
      if (e.handle == handle && e.guid == *guid) {
        *out = e.interface;
        return EFI_SUCCESS;
      }
    }
    return EFI_UNSUPPORTED;
  }
  static EFI_STATUS EFIAPI InstallProtocolInterface(EFI_HANDLE *handle, EFI_GUID *guid, EFI_INTERFACE_TYPE,
                                                    VOID *interface) {
    // Tested before a handle is made, so a refused install leaves the caller's handle and the
    // database unchanged.
    if (*guid == current_->failGuid) return EFI_OUT_OF_RESOURCES;
    // A null handle asks for a new one. The index runs from 0 to 7, which gives eight distinct
    // handles.
    if (*handle == nullptr) *handle = &current_->handles_[current_->nextHandle_++ % 8];
    current_->entries_.push_back({*handle, *guid, interface});
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI UninstallProtocolInterface(EFI_HANDLE handle, EFI_GUID *guid, VOID *interface) {
    auto &list = current_->entries_;
    for (auto it = list.begin(); it != list.end(); ++it) {
      // All three values must match. Erasing invalidates the iterator, so the function returns at
      // once.
      if (it->handle == handle && it->guid == *guid && it->interface == interface) {
        list.erase(it);
        return EFI_SUCCESS;
      }
    }
    return EFI_NOT_FOUND;
  }
  static EFI_STATUS EFIAPI InstallMultiple(EFI_HANDLE *handle, ...) {
    // EFIAPI functions use the Microsoft calling convention on x64, so the arguments need the
    // matching va_list type. They are pairs of GUID and interface, ended by a null GUID.
    __builtin_ms_va_list args;
    __builtin_ms_va_start(args, handle);
    EFI_STATUS status = EFI_SUCCESS;
    while (EFI_GUID *guid = __builtin_va_arg(args, EFI_GUID *)) {
      VOID *interface = __builtin_va_arg(args, VOID *);
      // The first install fills in a null handle, so the pairs that follow land on that same
      // handle.
      status = InstallProtocolInterface(handle, guid, EFI_NATIVE_INTERFACE, interface);
      if (EFI_ERROR(status)) break;
    }
    __builtin_ms_va_end(args);
    return status;
  }
  static EFI_STATUS EFIAPI UninstallMultiple(EFI_HANDLE handle, ...) {
    __builtin_ms_va_list args;
    __builtin_ms_va_start(args, handle);
    EFI_STATUS status = EFI_SUCCESS;
    while (EFI_GUID *guid = __builtin_va_arg(args, EFI_GUID *)) {
      VOID *interface = __builtin_va_arg(args, VOID *);
      status = UninstallProtocolInterface(handle, guid, interface);
      if (EFI_ERROR(status)) break;
    }
    __builtin_ms_va_end(args);
    return status;
  }
  static EFI_STATUS EFIAPI CloseEvent(EFI_EVENT) { return EFI_SUCCESS; }
  // No variable exists here, so callers take their path for an absent one.
  static EFI_STATUS EFIAPI GetVariable(CHAR16 *, EFI_GUID *, UINT32 *, UINTN *, VOID *) { return EFI_NOT_FOUND; }

  static inline FakeFirmware *current_ = nullptr;
  EFI_SYSTEM_TABLE st_{};
  EFI_BOOT_SERVICES bs_{};
  EFI_RUNTIME_SERVICES rt_{};
  std::vector<Entry> entries_;
  int liveBlocks_ = 0;
  UINT8 imageHandleStorage_ = 0;
  UINT8 handles_[8] = {};
  UINTN nextHandle_ = 0;
};

}  // namespace vexo::test
