// Reading the setup data from the driver's firmware-volume file, turning its header into the
// static tables, and starting the setup engine on first use.
#pragma once

#include <uefi/Uefi.h>

#include "engine/cache/VariableCache.h"
#include "engine/forms/FormsState.h"

namespace vexo {

inline constexpr UINTN kPostManagerRecordSize = 80;
inline constexpr UINTN kMaxSectionInstances = 256;

// Loaded Image of the image, FV2 of its device, the file named by the image's FvFile node;
// section instances of the freeform sub-type GUID type are read until one begins with the
// setup-data GUID (the others are freed). The blob starts 16 bytes into that section.
EFI_STATUS LoadSetupDataFrom(EFI_BOOT_SERVICES *BootServices, EFI_HANDLE ImageHandle);

// Points the static tables at the blob's lists (each bounded by the blob) and makes them the
// working tables. False when the blob is too short for its header.
bool ParseSetupDataBlob(UINT8 *Blob, UINTN Size);

// The blob's TitleRecord, or nullptr when it does not lie inside the blob.
TitleRecord *SetupDataTitleRecord();

// The steps of StartSetupEngine that other parts of the engine provide.
struct SetupEngineRoutines {
  EFI_STATUS (*MergeHiiDatabase)();
  VOID (*CallFormCallbacks)(UINTN Action);
  EFI_STATUS (*LoadDefaults)();
  VariableCacheEntry *(*StandardCopy)();
  EFI_STATUS (*LoadVariableCache)(VariableCacheEntry *Fallback);
  // Re-reads the standard and manufacturing copies of one variable from its store.
  EFI_STATUS (*RereadDefaultCopies)(UINTN VariableIndex);
};
extern const SetupEngineRoutines kSetupEngineRoutines;

inline constexpr UINTN kBrowserActionRetrieve = 2;
inline constexpr UINTN kBrowserActionFormOpen = 3;
inline constexpr UINTN kBrowserActionFormClose = 4;
inline constexpr UINTN kEngineVariableIndex = 5;
inline constexpr UINTN kEngineVariableMinSize = 81;

EFI_STATUS StartSetupEngineWith(const SetupEngineRoutines &Routines);

// The driver entry's steps: read the setup data from the image's own file, then its header.
EFI_STATUS LoadSetupData(EFI_HANDLE ImageHandle);
VOID ParseSetupDataHeader();
EFI_STATUS StartSetupEngine();

}  // namespace vexo
