#include "boot/events/SetupVariableAccess.h"

#include <cstring>

#include "boot/flow/BootFlowNeeds.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {
namespace {

constexpr UINT8 kNoAnswer = 0xFF;

bool SameName(const CHAR16 *Stored, UINTN Capacity, const CHAR16 *Name) {
  for (UINTN i = 0; i < Capacity; ++i) {
    if (Stored[i] != Name[i]) return false;
    if (Name[i] == 0) return true;
  }
  return false;
}

EFI_STATUS EFIAPI GetTables(VariableCacheTables *Tables) {
  if (Tables == nullptr) return EFI_INVALID_PARAMETER;
  Tables->WorkingCopy = gVariableCache.Working;
  Tables->Variables = gForms.Tables.VariableList.Data;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI WriteByIndex(UINT32 Index, const VOID *Data, UINT64 Size) {
  return WriteVariableByIndex(Index, Data, Size);
}

VOID *EFIAPI ReadByIndex(UINT32 Index, UINT64 *Size) { return ReadVariableByIndex(Index, Size); }

// The dialogs and the profile page belong to the graphical pages, not built yet.
UINT8 EFIAPI NoTemplateMessageBox(VOID *, UINT8) { return kNoAnswer; }
UINT64 EFIAPI NoEditStepKeys() { return 0; }
UINTN EFIAPI ZeroStub() { return 0; }
VOID EFIAPI NoEditBox(VOID *, VOID *, VOID *, VOID *, VOID *) {}
EFI_STATUS EFIAPI NoUserProfile(VOID *) { return EFI_UNSUPPORTED; }
VOID EFIAPI NoStandardDefaults() {}

EFI_STATUS EFIAPI FindCached(const CHAR16 *Name, const EFI_GUID *Guid, UINT8 **Buffer, UINT64 *Size) {
  if (Name == nullptr || Guid == nullptr || Buffer == nullptr || Size == nullptr) return EFI_INVALID_PARAMETER;
  if (gVariableCache.Working == nullptr) return EFI_NOT_FOUND;
  const UINT32 count = VariableCount(gForms.Tables);
  for (UINT32 i = 0; i < count; ++i) {
    const SetupVariable *record = VariableAt(gForms.Tables, i);
    if (record == nullptr || std::memcmp(&record->VariableGuid, Guid, sizeof(EFI_GUID)) != 0 ||
        !SameName(record->Name, sizeof(record->Name) / sizeof(CHAR16), Name)) {
      continue;
    }
    *Buffer = gVariableCache.Working[i].Bytes;
    *Size = gVariableCache.Working[i].Size;
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

SetupVariableAccessProtocol gSetupVariableAccess = {
    GetTables,        WriteByIndex,  ReadByIndex, NoTemplateMessageBox, FindCached,
    NoEditStepKeys,   ZeroStub,      NoEditBox,   NoUserProfile,        NoStandardDefaults,
};

}  // namespace

VOID InstallSetupVariableAccess() {
  EFI_HANDLE handle = gImageHandle;
  // At a second setup entry the protocol is already there and stays as it is.
  gBS->InstallProtocolInterface(&handle, const_cast<EFI_GUID *>(&SETUP_VARIABLE_ACCESS_PROTOCOL_GUID),
                                EFI_NATIVE_INTERFACE, &gSetupVariableAccess);
  SignalProtocolNotify(&SETUP_VARIABLE_ACCESS_READY_GROUP_GUID);
}

SetupVariableAccessProtocol *LocateSetupVariableAccess() {
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&SETUP_VARIABLE_ACCESS_PROTOCOL_GUID), nullptr,
                                    &interface))) {
    return nullptr;
  }
  return static_cast<SetupVariableAccessProtocol *>(interface);
}

bool FindWorkingCopy(const CHAR16 *Name, const EFI_GUID &Guid, UINTN MinSize, UINT8 **Bytes) {
  SetupVariableAccessProtocol *access = LocateSetupVariableAccess();
  if (access == nullptr || access->FindCachedVariable == nullptr) return false;
  UINT8 *buffer = nullptr;
  UINT64 size = 0;
  if (EFI_ERROR(access->FindCachedVariable(Name, &Guid, &buffer, &size)) || buffer == nullptr || size < MinSize) {
    return false;
  }
  *Bytes = buffer;
  return true;
}

}  // namespace vexo
