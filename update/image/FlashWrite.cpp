/*
 * Writes an update image through the installed flash interface. The flash driver must already have
 * been started, or no interface is found and nothing is written. Input is locked and drained
 * first, then the begin hook runs, the start count is recorded, the options word is set and the
 * driver's update entry does the write.
 */
#include <uefi/ConsoleControl.h>
#include <uefi/SimpleText.h>
#include <uefi/StatusCode.h>

#include "engine/core/EngineGlobals.h"
#include "engine/core/SystemServices.h"
#include "engine/format/WideFormat.h"
#include "update/image/FlashProgress.h"
#include "update/image/UpdateImages.h"
#include "update/settings/UpdateBuildSettings.h"

namespace vexo {
namespace {

constexpr UINTN kAfterWriteStallMicros = 500000;

}  // namespace

// Locks console input for the write with the build's password; nothing unlocks it again,
// the system resets after the write. Without a password setting input stays as it is.
VOID LockConsoleInput() {
  EFI_CONSOLE_CONTROL_PROTOCOL *control = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&EFI_CONSOLE_CONTROL_PROTOCOL_GUID), nullptr,
                                    (VOID **)&control)) ||
      control == nullptr) {
    return;
  }
  const UpdateBuildSettings &settings = GetUpdateBuildSettings();
  if (settings.ConsoleLockPassword[0] == 0) {
    DebugPrint(DEBUG_WARN, u"Flash write: no console-lock password set, input not locked");
    return;
  }
  CHAR16 password[kConsoleLockPasswordChars + 1];
  for (UINTN i = 0; i <= kConsoleLockPasswordChars; ++i) password[i] = settings.ConsoleLockPassword[i];
  password[kConsoleLockPasswordChars] = 0;
  EFI_STATUS status = control->LockStdIn(control, password);
  // The volatile pointer keeps these writes from being dropped as dead stores, so the password
  // does not stay on the stack.
  volatile CHAR16 *wipe = password;
  for (UINTN i = 0; i <= kConsoleLockPasswordChars; ++i) wipe[i] = 0;
  if (EFI_ERROR(status)) DebugPrint(DEBUG_WARN, u"Flash write: console input not locked: %r", status);
}

EFI_STATUS FlashFirmwareImage(VOID *Image, CHAR16 *ErrorText) {
  FlashInterface *flash = nullptr;
  EFI_STATUS status = LocateFlashInterface(&flash);
  // LocateFlashInterface never succeeds with a null pointer, so flash can be dereferenced once the
  // status is good.
  if (EFI_ERROR(status) || flash->Data == nullptr || flash->Update == nullptr) {
    if (ErrorText != nullptr) FormatWideTextN(ErrorText, kFlashErrorTextChars, u"Updating failed!");
    return EFI_ERROR(status) ? status : EFI_NOT_FOUND;
  }
  LockConsoleInput();
  // Discards keys typed before the write.
  if (gST != nullptr && gST->ConIn != nullptr) gST->ConIn->Reset(gST->ConIn, FALSE);

  const FlashProgressHooks &hooks = CurrentFlashProgressHooks();
  hooks.Begin();
  // The start value has to be read before Update begins to count down, or the progress would be
  // measured from too low a number.
  StartFlashProgress(ReadFlashDataField<UINT32 *>(flash->Data, FlashDataField::ProgressCounter));
  WriteFlashWord(ReadFlashDataField<UINT32 *>(flash->Data, FlashDataField::OptionsWord), kFlashOptionsWord);
  if (flash->Update(Image, hooks.OnProgress, kFlashEntryArgument) != 0) {
    // The driver's text has no known length, so it is cut to a bounded, terminated copy before it
    // is widened for the caller.
    CHAR8 text[kFlashErrorTextChars];
    CopyFlashText(text, kFlashErrorTextChars, ReadFlashDataField<CHAR8 *>(flash->Data, FlashDataField::ErrorText));
    if (ErrorText != nullptr) FormatWideTextN(ErrorText, kFlashErrorTextChars, u"%a", (const CHAR8 *)text);
    return EFI_UNSUPPORTED;
  }
  gBS->Stall(kAfterWriteStallMicros);
  return EFI_SUCCESS;
}

}  // namespace vexo
