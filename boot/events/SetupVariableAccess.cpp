/*
 * Publishes the engine's setup variable cache, message boxes and defaults as a protocol, so that
 * code outside the engine can reach them through a table of functions. Most entries are thin
 * adapters that check or convert arguments and pass the call on to the engine.
 * InstallSetupVariableAccess() puts the table on the image handle and then signals that it is
 * ready. FindWorkingCopy() is the client side: it locates the protocol and asks it for a
 * variable's cached bytes, so it finds nothing until the installation has been done.
 */
#include "boot/events/SetupVariableAccess.h"

#include <cstring>

#include "boot/events/BootEventState.h"
#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/PostManagerProtocol.h"
#include "engine/cache/SettingsStore.h"
#include "engine/core/BootFlowServices.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/MessageBoxTemplate.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {
namespace {

// Also the value returned when the box could not be shown, so callers cannot tell that case from a
// box that left the answer unset.
constexpr UINT8 kNoAnswer = 0xFF;

// A match needs the terminator of both strings within Capacity, so a stored name that fills its
// array without one never matches. Comparing stops at the first difference, which keeps it from
// reading past the end of a shorter Name.
bool SameName(const CHAR16 *Stored, UINTN Capacity, const CHAR16 *Name) {
  for (UINTN i = 0; i < Capacity; ++i) {
    if (Stored[i] != Name[i]) return false;
    if (Name[i] == 0) return true;
  }
  return false;
}

EFI_STATUS EFIAPI GetTables(VariableCacheTables *Tables) {
  if (Tables == nullptr) return EFI_INVALID_PARAMETER;
  // These are the live tables and not copies: writes through them change the engine's own data,
  // and the pointers go stale if the engine replaces the tables.
  Tables->WorkingCopy = gVariableCache.Working;
  Tables->Variables = gForms.Tables.VariableList.Data;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI WriteByIndex(UINT32 Index, const VOID *Data, UINT64 Size) {
  return WriteVariableByIndex(Index, Data, Size);
}

VOID *EFIAPI ReadByIndex(UINT32 Index, UINT64 *Size) { return ReadVariableByIndex(Index, Size); }

// A string of the caller's package in a new pool block; an empty text when the package does
// not hold it (never an unterminated or unread buffer). NULL only when no block is left.
CHAR16 *FetchTemplateString(EFI_HII_HANDLE Package, EFI_STRING_ID Id) {
  UINTN size = 0;
  CHAR16 *text = nullptr;
  // The first call only asks for the size in bytes. At least one character is required, because
  // the terminator's index below would wrap for a smaller size.
  if (GetHiiStringPlatformLang(Package, Id, &size, nullptr) == EFI_BUFFER_TOO_SMALL && size >= sizeof(CHAR16)) {
    text = static_cast<CHAR16 *>(AllocateZeroPool(size));
    if (text != nullptr && !EFI_ERROR(GetHiiStringPlatformLang(Package, Id, &size, text))) {
      // Forces an end inside the block whatever the string service wrote: for 10 bytes the last
      // character is index 4.
      text[size / sizeof(CHAR16) - 1] = 0;
      return text;
    }
    FreeAndClear(&text);
  }
  // One zeroed character is an empty string, so a missing title or text still lets the box appear.
  return static_cast<CHAR16 *>(AllocateZeroPool(sizeof(CHAR16)));
}

UINT8 EFIAPI TemplateMessageBox(VOID *Template, UINT8 Type) {
  if (Template == nullptr) return kNoAnswer;
  // The post manager is located at the first box and kept; a failed lookup is not remembered, so
  // the next box tries again.
  if (gBootEvents.TemplateBoxPostManager == nullptr) {
    VOID *iface = nullptr;
    if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&POST_MANAGER_PROTOCOL_GUID), nullptr, &iface))) {
      return kNoAnswer;
    }
    gBootEvents.TemplateBoxPostManager = static_cast<PostManagerProtocol *>(iface);
  }
  PostManagerProtocol *post = gBootEvents.TemplateBoxPostManager;
  if (post->PostMessageBox == nullptr) return kNoAnswer;
  const auto *box = static_cast<const MessageBoxTemplate *>(Template);
  const auto package = reinterpret_cast<EFI_HII_HANDLE>(box->HiiHandle);
  CHAR16 *title = FetchTemplateString(package, box->TitleId);
  CHAR16 *text = FetchTemplateString(package, box->TextId);
  UINT8 answer = kNoAnswer;
  // Starts as an error so that a string without a block skips the box and still ends in the
  // no-answer result.
  EFI_STATUS status = EFI_OUT_OF_RESOURCES;
  if (title != nullptr && text != nullptr) status = post->PostMessageBox(title, text, Type, &answer);
  // Both strings belong to this function and are released once the box has returned, so the post
  // manager must not keep pointers to them.
  FreeAndClear(&title);
  FreeAndClear(&text);
  return EFI_ERROR(status) ? kNoAnswer : answer;
}

UINT64 EFIAPI EditStepKeys() { return GetEditStepKeyFlags(); }
UINTN EFIAPI ZeroStub() { return 0; }
// The string ids and the length arrive as numbers in pointer-sized arguments, not as addresses.
// The ids are cut to the 16 bits of EFI_STRING_ID; Buffer is a real pointer.
VOID EFIAPI EditBoxForCaller(VOID *Package, VOID *TitleId, VOID *PromptId, VOID *Buffer, VOID *Length) {
  ShowEditBoxForCaller(static_cast<EFI_HII_HANDLE>(Package), (EFI_STRING_ID)(UINTN)TitleId,
                       (EFI_STRING_ID)(UINTN)PromptId, static_cast<CHAR16 *>(Buffer), (UINTN)Length);
}
EFI_STATUS EFIAPI UserProfile(VOID *Worker) { return LaunchUserProfile(Worker); }
// The standard defaults into the working copy, as a value set loads: no hook, no refresh.
VOID EFIAPI StandardDefaults() { LoadValueSet(gVariableCache.Standard, nullptr); }

EFI_STATUS EFIAPI FindCached(const CHAR16 *Name, const EFI_GUID *Guid, UINT8 **Buffer, UINT64 *Size) {
  if (Name == nullptr || Guid == nullptr || Buffer == nullptr || Size == nullptr) return EFI_INVALID_PARAMETER;
  // Before the working copy is loaded there is nothing to point to, so callers get the same answer
  // as for an unknown variable.
  if (gVariableCache.Working == nullptr) return EFI_NOT_FOUND;
  const UINT32 count = VariableCount(gForms.Tables);
  // The variable list and the working copy run in parallel: record i describes Working[i]. Both
  // GUID and name must match, since one name can exist under several GUIDs, and the first match
  // wins.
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

// Callers reach these functions by position, so the order must follow the members of
// SetupVariableAccessProtocol. ZeroStub fills its slot with a function that can be called and
// returns 0.
SetupVariableAccessProtocol gSetupVariableAccess = {
    GetTables,    WriteByIndex, ReadByIndex,      TemplateMessageBox, FindCached,
    EditStepKeys, ZeroStub,     EditBoxForCaller, UserProfile,        StandardDefaults,
};

}  // namespace

VOID InstallSetupVariableAccess() {
  EFI_HANDLE handle = gImageHandle;
  // At a second setup entry the protocol is already there and stays as it is.
  gBS->InstallProtocolInterface(&handle, const_cast<EFI_GUID *>(&SETUP_VARIABLE_ACCESS_PROTOCOL_GUID),
                                EFI_NATIVE_INTERFACE, &gSetupVariableAccess);
  // Sent at every setup entry, whether or not the installation above was refused, so listeners are
  // told each time.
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

// Goes through the installed protocol instead of calling FindCached directly. On failure *Bytes is
// left as it was, so callers must test the result first.
bool FindWorkingCopy(const CHAR16 *Name, const EFI_GUID &Guid, UINTN MinSize, UINT8 **Bytes) {
  SetupVariableAccessProtocol *access = LocateSetupVariableAccess();
  if (access == nullptr || access->FindCachedVariable == nullptr) return false;
  UINT8 *buffer = nullptr;
  UINT64 size = 0;
  // MinSize guards fixed offsets: a caller about to touch byte 435 asks for the full variable
  // size, and a shorter cached copy is refused. On success the pointer leads into the working copy
  // itself, so writing through it changes the cached setting at once.
  if (EFI_ERROR(access->FindCachedVariable(Name, &Guid, &buffer, &size)) || buffer == nullptr || size < MinSize) {
    return false;
  }
  *Bytes = buffer;
  return true;
}

}  // namespace vexo
