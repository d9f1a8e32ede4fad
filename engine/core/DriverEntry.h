// Image entry, library constructors and destructors, the driver entry that brings the setup
// engine up and publishes its protocols, and the engine's shutdown.
#pragma once

#include <uefi/Uefi.h>

#include "engine/cache/VariableCache.h"

namespace vexo {

// The steps of the driver entry that other parts of the engine and the boot flow provide.
struct StartupRoutines {
  EFI_STATUS (*AllocateScreenBuffers)(UINT8 Attribute);
  EFI_STATUS (*LoadSetupData)(EFI_HANDLE ImageHandle);
  VOID (*ParseSetupDataHeader)();
  EFI_STATUS (*LoadVariableCache)(VariableCacheEntry *Fallback);
  VOID *(*PostManagerInterface)();
  VOID (*RemoveOtherFormBrowser)();
  VOID *(*FormBrowser2Interface)();
  EFI_STATUS (*RegisterConsoleNotifications)();
};
extern const StartupRoutines kStartupRoutines;

VOID RunLibraryConstructors(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);
VOID RunLibraryDestructors(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);

EFI_STATUS DriverEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);
EFI_STATUS DriverEntryWith(const StartupRoutines &Routines, EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);

// Constructors, the driver entry, and the destructors only when the entry returned an error.
EFI_STATUS ModuleEntryWith(const StartupRoutines &Routines, EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);

// HII Font, Database and String, then Config Routing (looked up only until it was found once).
EFI_STATUS LocateHiiProtocols();

// Frees what the engine loaded (queued package notifications, cache, merged tables, glyph
// widths) and resets the console; returns Status unchanged.
EFI_STATUS ShutdownSetupEngine(EFI_STATUS Status);

}  // namespace vexo

extern "C" EFI_STATUS EFIAPI ModuleEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);
