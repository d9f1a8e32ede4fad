// The text-screen prompt for the boot and setup passwords.
#include <uefi/StatusCode.h>

#include "boot/security/PromptBox.h"
#include "boot/security/SecurityStrings.h"
#include "boot/security/SetupPasswords.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/core/Memory.h"
#include "engine/core/SecureWipe.h"
#include "engine/core/SystemServices.h"
#include "engine/hooks/DefaultRoutines.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

constexpr EFI_GUID kPromptStartGroup = {0x073e7e01, 0x2611, 0x4e85, {0xb8, 0x96, 0xa3, 0xb6, 0x76, 0x7c, 0xba, 0x00}};
constexpr EFI_GUID kGrantedLimitedGroup = {
    0xab1404ca, 0x4801, 0x4208, {0x98, 0xbf, 0x30, 0xd5, 0x21, 0xda, 0xd4, 0xd3}};
constexpr EFI_GUID kGrantedFullGroup = {0x541d5a75, 0x95ee, 0x43c7, {0x9e, 0x5d, 0x23, 0x94, 0xdc, 0x48, 0x62, 0x49}};
constexpr EFI_GUID kAllTriesFailedGroup = {
    0xd69240c0, 0xdd40, 0x4f2d, {0x98, 0x63, 0x48, 0x48, 0xda, 0x6e, 0x61, 0x5f}};
constexpr EFI_GUID kPromptEndGroup = {0xb9b038b0, 0xe2b6, 0x4aab, {0x94, 0x35, 0x41, 0x65, 0xec, 0xfe, 0xd0, 0x32}};

constexpr EFI_STATUS_CODE_VALUE kPromptOpenedCode = 0x03051006;
constexpr EFI_STATUS_CODE_VALUE kPromptFailedCode = 0x03051001;

// 2 for the administrator field, 1 for the user field, 0 for none. A field still in the old
// text form that matches is re-written in the tagged form.
UINT8 MatchTypedPassword(const CHAR16 *Typed) {
  UINT8 *bytes = nullptr;
  UINTN size = 0;
  // An unreadable record gives 0, which the prompt counts as a wrong password.
  if (EFI_ERROR(ReadEngineSetupVariable(&bytes, &size))) return 0;
  UINT8 match = 0;
  // The bytes are read as a record only when their size is exactly that of the structure; any
  // other size matches nothing.
  if (size == sizeof(EngineSetupRecord)) {
    const auto *record = reinterpret_cast<const EngineSetupRecord *>(bytes);
    const FieldMatch admin = VerifyPasswordField(record->AdminPassword, Typed, kPasswordChars);
    // The user field is tried only after the administrator field fails, so a password shared by
    // both gives 2.
    const FieldMatch user = admin == FieldMatch::NoMatch ? VerifyPasswordField(record->UserPassword, Typed, kPasswordChars)
                                                         : FieldMatch::NoMatch;
    if (admin != FieldMatch::NoMatch) {
      match = 2;
      if (admin == FieldMatch::LegacyMatch) RewritePasswordField(offsetof(EngineSetupRecord, AdminPassword), Typed, kPasswordChars);
    } else if (user != FieldMatch::NoMatch) {
      match = 1;
      if (user == FieldMatch::LegacyMatch) RewritePasswordField(offsetof(EngineSetupRecord, UserPassword), Typed, kPasswordChars);
    }
  }
  // The copy holds both stored password fields, so it is wiped before its memory is released.
  WipeMemory(bytes, size);
  FreeAndClear(&bytes);
  return match;
}

}  // namespace

// Runs the prompt until a password matches or *Tries reaches 0, and returns the granted level, 0
// for none. *Tries is the caller's own counter and is lowered in place; a count of 0 on entry goes
// straight to the failure branch without reading a key.
UINT8 PasswordPrompt(PromptMode Mode, UINTN *Tries) {
  if (Tries == nullptr) return 0;
  SignalProtocolNotify(&kPromptStartGroup);
  SendStatusCode(EFI_PROGRESS_CODE, kPromptOpenedCode);
  RunHook2(HookId::HOOK_CHECK_POST_KEYS, EmptyMethod2, nullptr, nullptr);
  if (gST->ConIn != nullptr) gST->ConIn->Reset(gST->ConIn, FALSE);
  ScreenBuffer *saved = SaveTextScreen();

  const UINTN width = PromptFieldWidth();
  UINTN column = 0;
  UINTN row = 0;
  OpenPromptBox(kEnterPasswordString, width, &column, &row);
  const UINT8 installed = PasswordsInstalled();

  UINT8 match = 0;
  CHAR16 typed[kPasswordChars + 1];
  while (*Tries > 0 && match == 0) {
    const EFI_STATUS status = ReadPromptText(typed, kPasswordChars, column, row);
    // Esc clears the entry and asks again without using up a try.
    if (status == EFI_ABORTED) continue;
    if (!EFI_ERROR(status)) match = MatchTypedPassword(typed);
    WipeMemory(typed, sizeof(typed));
    if (match != 0) break;
    --*Tries;
    // Waits for Enter only if another try follows and keys can still be read. After the last try,
    // or when key input has failed, the loop moves on at once.
    DrawPromptLine(width, kInvalidPasswordString, column, row, *Tries > 0 && !EFI_ERROR(status));
  }
  WipeMemory(typed, sizeof(typed));

  UINT8 level = 0;
  if (match != 0) {
    ClearScreenAndConsole();
    // Without an administrator password, the user password grants full access: a match of 1
    // becomes level 2. With one installed, the level is the match itself.
    level = (installed & kAdminPasswordSet) != 0 ? match : 2;
    // Set before the signal, so that whoever is notified already finds the new access level in
    // place.
    SetSystemAccess(level);
    SignalProtocolNotify(level == 1 ? &kGrantedLimitedGroup : &kGrantedFullGroup);
  } else {
    SignalProtocolNotify(&kAllTriesFailedGroup);
    SendStatusCode(EFI_ERROR_CODE | EFI_ERROR_MAJOR, kPromptFailedCode);
    DrawPromptLine(width, kInvalidPasswordString, column, row, FALSE);
  }
  SignalProtocolNotify(&kPromptEndGroup);
  if (saved != nullptr) RestoreTextScreen(saved);
  (void)Mode;
  return level;
}

}  // namespace vexo
