// The ten-routine door through which board and feature code reaches the variable cache's
// working copies, a template message box, the edit box, the settings-profile page and the
// standard defaults while setup runs.
#pragma once

#include <uefi/Hii.h>
#include <uefi/Uefi.h>

#include "engine/cache/VariableCache.h"

namespace vexo {

inline constexpr EFI_GUID SETUP_VARIABLE_ACCESS_PROTOCOL_GUID = {
    0x451175cf, 0x377b, 0x4bbc, {0xb0, 0xc3, 0xf5, 0x92, 0xc4, 0x92, 0x08, 0x71}};
inline constexpr EFI_GUID SETUP_VARIABLE_ACCESS_READY_GROUP_GUID = {
    0x56a12f31, 0x1ae8, 0x47e8, {0xab, 0x28, 0x4a, 0xaf, 0x6b, 0xda, 0xa8, 0x34}};

struct VariableCacheTables {
  VariableCacheEntry *WorkingCopy;
  const UINT8 *Variables;  // the engine's variable list: u32 count, then u32 record offsets
};

struct SetupVariableAccessProtocol {
  EFI_STATUS(EFIAPI *GetVariableCacheTables)(VariableCacheTables *Tables);
  EFI_STATUS(EFIAPI *WriteVariableByIndex)(UINT32 Index, const VOID *Data, UINT64 Size);
  VOID *(EFIAPI *ReadVariableByIndex)(UINT32 Index, UINT64 *Size);
  UINT8(EFIAPI *ShowTemplateMessageBox)(VOID *Template, UINT8 Type);
  EFI_STATUS(EFIAPI *FindCachedVariable)(const CHAR16 *Name, const EFI_GUID *Guid, UINT8 **Buffer, UINT64 *Size);
  UINT64(EFIAPI *GetEditStepKeyFlags)();
  UINTN(EFIAPI *ReturnZeroStub)();
  VOID(EFIAPI *ShowEditBoxForCaller)(VOID *Arg1, VOID *Arg2, VOID *Arg3, VOID *Arg4, VOID *Arg5);
  EFI_STATUS(EFIAPI *LaunchUserProfile)(VOID *Worker);
  VOID(EFIAPI *ReloadStandardDefaults)();
};
static_assert(sizeof(SetupVariableAccessProtocol) == 10 * sizeof(VOID *));

// The protocol's dialog slots, served by the graphical pages while the graphical setup runs.
// The edit box's step-key word (bit 0 plus, bit 1 minus) while a string field commits.
UINT64 GetEditStepKeyFlags();
// The edit box over the caller's buffer of Length characters and its terminator.
VOID ShowEditBoxForCaller(EFI_HII_HANDLE Package, EFI_STRING_ID TitleId, EFI_STRING_ID PromptId, CHAR16 *Buffer,
                          UINTN Length);
// The settings-profile page with the caller's profile worker; EFI_LOAD_ERROR (after telling
// the user) when no USB volume is there.
EFI_STATUS LaunchUserProfile(VOID *Worker);

// The located protocol, or nullptr.
SetupVariableAccessProtocol *LocateSetupVariableAccess();

// The working copy of a variable by name and GUID through the protocol; false when either the
// protocol or the variable is missing or the copy is shorter than MinSize.
bool FindWorkingCopy(const CHAR16 *Name, const EFI_GUID &Guid, UINTN MinSize, UINT8 **Bytes);

}  // namespace vexo
