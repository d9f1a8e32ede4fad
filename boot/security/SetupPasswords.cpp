/*
 * Finds out which passwords the setup variable holds, asks for them at boot and before setup, and
 * turns the answer into an access level. Both checks do nothing once gForms.Access is decided, and
 * both end in StopBootAfterFailedPassword when the prompt grants level 0. The record is taken from
 * the working cache when the entry has the exact size, else from the stored variable.
 * PasswordsInstalled and RewritePasswordField wipe their copy of it before freeing it.
 */
#include "boot/security/SetupPasswords.h"

#include <uefi/StatusCode.h>

#include <cstring>

#include "boot/flow/PostUiProvider.h"
#include "boot/security/CacheEntries.h"
#include "boot/security/PromptBox.h"
#include "boot/security/SecurityStrings.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SecureWipe.h"
#include "engine/core/SystemServices.h"
#include "engine/forms/FormsState.h"

namespace vexo {
namespace {

// The graphical provider's prompt: (mode, in/out tries, 0) -> access level.
using ProviderPasswordPrompt = UINTN(EFIAPI *)(VOID *Mode, VOID *Tries, VOID *Reserved, VOID *Unused);

// The graphical provider's prompt is preferred, and the text prompt runs only when the provider or
// its entry is absent. A provider level above 2 counts as 0, so a return of 7 grants nothing.
UINT8 RunPrompt(PromptMode Mode) {
  UINTN tries = 3;
  if (!EFI_ERROR(LocatePostUiProvider()) && PostUiProvider()->PasswordPrompt != nullptr) {
    auto prompt = reinterpret_cast<ProviderPasswordPrompt>(PostUiProvider()->PasswordPrompt);
    const UINTN level = prompt(reinterpret_cast<VOID *>(static_cast<UINTN>(Mode)), &tries, nullptr, nullptr);
    const UINT8 granted = level <= 2 ? static_cast<UINT8>(level) : 0;
    SetSystemAccess(granted);
    return granted;
  }
  return PasswordPrompt(Mode, &tries);
}

}  // namespace

EFI_STATUS ReadEngineSetupVariable(UINT8 **Buffer, UINTN *Size) {
  if (Buffer == nullptr || Size == nullptr) return EFI_INVALID_PARAMETER;
  *Buffer = nullptr;
  *Size = 0;
  const VariableCacheEntry *entry = WorkingCacheEntry(kEngineSetupIndex);
  if (entry != nullptr && entry->Size == sizeof(EngineSetupRecord)) {
    *Buffer = static_cast<UINT8 *>(AllocateZeroPool(entry->Size));
    if (*Buffer == nullptr) return EFI_OUT_OF_RESOURCES;
    std::memcpy(*Buffer, entry->Bytes, entry->Size);
    *Size = entry->Size;
    return EFI_SUCCESS;
  }
  *Buffer = static_cast<UINT8 *>(ReadVariableAlloc(kEngineSetupVariableName, &kEngineSetupVariableGuid, nullptr, Size));
  return *Buffer != nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

UINT8 PasswordsInstalled() {
  UINT8 *bytes = nullptr;
  UINTN size = 0;
  if (EFI_ERROR(ReadEngineSetupVariable(&bytes, &size))) return 0;
  UINT8 installed = 0;
  // The fallback read returns the stored variable at whatever size it has, so the record is
  // interpreted only at the exact size.
  if (size == sizeof(EngineSetupRecord)) {
    const auto *record = reinterpret_cast<const EngineSetupRecord *>(bytes);
    if (IsPasswordFieldSet(record->UserPassword)) installed |= kUserPasswordSet;
    if (IsPasswordFieldSet(record->AdminPassword)) installed |= kAdminPasswordSet;
  }
  WipeMemory(bytes, size);
  FreeAndClear(&bytes);
  return installed;
}

// Level 1 stores 1 in the variable and level 2 stores 0; other levels leave both the state and the
// variable alone.
VOID SetSystemAccess(UINT8 Level) {
  if (Level == 0 || Level > 2) return;
  gForms.Access = static_cast<AccessLevel>(Level);
  UINT8 limited = Level == 1 ? 1 : 0;
  gRT->SetVariable(const_cast<CHAR16 *>(kSystemAccessName), const_cast<EFI_GUID *>(&kSystemAccessGuid),
                   EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(limited), &limited);
}

EFI_STATUS RewritePasswordField(UINTN FieldOffset, const CHAR16 *Text, UINTN TextChars) {
  // With 40-byte fields, offset 40 ends at 80 and passes, while 41 would reach QuietBoot and is
  // refused.
  if (FieldOffset + kPasswordFieldBytes > offsetof(EngineSetupRecord, QuietBoot)) return EFI_INVALID_PARAMETER;
  UINT8 field[kPasswordFieldBytes];
  EFI_STATUS status = EncodePasswordField(Text, TextChars, field);
  if (EFI_ERROR(status)) return status;

  UINT32 attributes = 0;
  UINTN size = 0;
  // Read from the store, not from the working cache, so that cached values which differ from the
  // store are not written along with the password.
  auto *stored = static_cast<UINT8 *>(
      ReadVariableAlloc(kEngineSetupVariableName, &kEngineSetupVariableGuid, &attributes, &size));
  if (stored == nullptr || size < sizeof(EngineSetupRecord)) {
    status = EFI_NOT_FOUND;
  } else {
    std::memcpy(stored + FieldOffset, field, sizeof(field));
    status = gRT->SetVariable(const_cast<CHAR16 *>(kEngineSetupVariableName),
                              const_cast<EFI_GUID *>(&kEngineSetupVariableGuid), attributes, size, stored);
  }
  if (stored != nullptr) WipeMemory(stored, size);
  FreeAndClear(&stored);
  // The cache follows only a successful write, so both keep the same form of the password, and a
  // later save of the entry does not bring the old one back.
  if (!EFI_ERROR(status)) {
    VariableCacheEntry *entry = WorkingCacheEntry(kEngineSetupIndex);
    if (entry != nullptr && entry->Size >= sizeof(EngineSetupRecord)) {
      std::memcpy(entry->Bytes + FieldOffset, field, sizeof(field));
    }
  }
  WipeMemory(field, sizeof(field));
  // The old form stays accepted until this write succeeds; whoever keeps the board learns why.
  if (EFI_ERROR(status)) {
    DebugPrint(DEBUG_ERROR, u"OzrVynSetup: password field at %d not re-written in the hashed form (%r)\n",
               FieldOffset, status);
  }
  return status;
}

UINT8 CheckBootPassword() {
  if (gForms.Access != AccessLevel::Undecided) return 0;
  if ((PasswordsInstalled() & kUserPasswordSet) == 0) return 0;
  if (RunPrompt(PromptMode::Boot) == 0) StopBootAfterFailedPassword();
  return 1;
}

VOID CheckSetupPassword() {
  if (gForms.Access != AccessLevel::Undecided) return;
  if ((PasswordsInstalled() & kAdminPasswordSet) == 0) {
    SetSystemAccess(2);
    return;
  }
  if (RunPrompt(PromptMode::Setup) == 0) StopBootAfterFailedPassword();
}

VOID StopBootAfterFailedPassword() {
  UINTN column = 0;
  UINTN row = 0;
  OpenPromptBox(kEnterPasswordString, PromptFieldWidth(), &column, &row);
  DrawPromptLine(PromptFieldWidth(), kInvalidPasswordString, column, row, FALSE);
  // Leaves only when there is no console input or the wait fails; key presses never end it.
  for (;;) {
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL *in = gST != nullptr ? gST->ConIn : nullptr;
    UINTN index = 0;
    if (in == nullptr || EFI_ERROR(gBS->WaitForEvent(1, &in->WaitForKey, &index))) break;
    EFI_INPUT_KEY key{};
    in->ReadKeyStroke(in, &key);
  }
  gRT->ResetSystem(EfiResetShutdown, EFI_SECURITY_VIOLATION, 0, nullptr);
  // Keeps the [[noreturn]] promise even if ResetSystem comes back.
  for (;;) {
  }
}

}  // namespace vexo
