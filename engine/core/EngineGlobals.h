// The driver's service-table globals and the start-up state of the engine. Every engine-wide
// global lives in a state struct that ResetEngineState() returns to its start-up values.
#pragma once

#include <uefi/Uefi.h>

struct EFI_HII_STRING_PROTOCOL;
struct EFI_HII_DATABASE_PROTOCOL;
struct EFI_HII_CONFIG_ROUTING_PROTOCOL;
struct EFI_HII_FONT_PROTOCOL;
struct EFI_HII_IMAGE_PROTOCOL;

namespace vexo {

extern EFI_HANDLE gImageHandle;
extern EFI_SYSTEM_TABLE *gST;
extern EFI_BOOT_SERVICES *gBS;
extern EFI_RUNTIME_SERVICES *gRT;

// The framework base library's own copy of the tables.
struct LibraryTables {
  EFI_HANDLE ImageHandle = nullptr;
  EFI_SYSTEM_TABLE *SystemTable = nullptr;
  EFI_BOOT_SERVICES *BootServices = nullptr;
  EFI_RUNTIME_SERVICES *RuntimeServices = nullptr;
};

struct StartupState {
  LibraryTables Library;
  EFI_HII_STRING_PROTOCOL *HiiString = nullptr;
  EFI_HII_DATABASE_PROTOCOL *HiiDatabase = nullptr;
  EFI_HII_CONFIG_ROUTING_PROTOCOL *HiiConfigRouting = nullptr;
  EFI_HII_FONT_PROTOCOL *HiiFont = nullptr;
  EFI_HII_IMAGE_PROTOCOL *HiiImage = nullptr;
  BOOLEAN ConfigRoutingLocated = FALSE;  // Config Routing is looked up only once
  VOID *OwnHiiHandle = nullptr;          // the driver's own package list
  EFI_HANDLE ProtocolHandle = nullptr;   // carries the post manager, Form Browser 2 and logo protocol
  UINTN DestructorRuns = 0;
};
extern StartupState gStartup;

// The post state, owned by the post-manager protocol; the driver entry sets it to 0.
extern UINT64 gPostState;

// Returns every engine global to its start-up value (for tests: each one starts clean).
VOID ResetEngineState();

// The state of every subsystem of the driver (engine, forms, cache, boot flow, options,
// security, screen, events) back to its load-time values, as a fresh load of the image has it.
// Nothing of an earlier boot's platform is touched: its events and pool went with it.
VOID ResetDriverState();

// The interface of a protocol on a handle, or nullptr when the handle does not carry it.
template <class T>
T *ProtocolOf(EFI_HANDLE Handle, EFI_GUID Guid) {
  VOID *iface = nullptr;
  return EFI_ERROR(gBS->HandleProtocol(Handle, &Guid, &iface)) ? nullptr : static_cast<T *>(iface);
}

}  // namespace vexo
