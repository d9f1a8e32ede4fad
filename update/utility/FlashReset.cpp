// The end of a successful write (a cold reset five seconds after the final message, answered
// or not) and the capsule update of a flash-update boot.
#include <uefi/Hob.h>

#include "engine/core/BoardBusAccess.h"
#include "engine/core/EngineGlobals.h"
#include "update/browser/PageMessages.h"
#include "toolkit/session/GraphicalSession.h"
#include "update/image/UpdateImages.h"
#include "update/utility/FlashUtilityPages.h"

namespace vexo::update {
namespace {

// Resets the machine after a successful firmware write, and performs the write itself when the
// boot carries an update capsule. RunCapsuleUpdate goes through its checks in order, and the first
// failure leads to the failure message; success enters RunFlashResetSequence, which does not
// return.
constexpr UINT16 kPostCodePort = 0x80;
constexpr UINT8 kResetFailedCode = 0x55;

}  // namespace

VOID EFIAPI ResetSystemOnTimer(EFI_EVENT, VOID *) { gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr); }

VOID RunFlashResetSequence() {
  EFI_EVENT timer = nullptr;
  // The timer is armed before the message because TellOk waits for an answer. Its callback resets
  // the machine if none comes; an answer leads to the reset below at once. Without a timer, only
  // the answer does.
  if (!EFI_ERROR(gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, ResetSystemOnTimer, nullptr, &timer))) {
    gBS->SetTimer(timer, TimerRelative, kResetDelay);
  }
  LockConsoleInput();
  if (gST->ConIn != nullptr) gST->ConIn->Reset(gST->ConIn, TRUE);
  TellOk(592, 555);
  gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
  // Reached only if ResetSystem returns; the code stays on the port and control never goes back to
  // the caller.
  for (;;) IoWrite8(kPostCodePort, kResetFailedCode);
}

VOID RunCapsuleUpdate() {
  if (toolkit::HobBootMode() != BOOT_ON_FLASH_UPDATE) return;
  CHAR16 errorText[kFlashErrorTextChars] = {};
  VOID *image = nullptr;
  UINTN length = 0;
  FindUpdateCapsule(&image, &length);
  FlashInterface *flash = nullptr;
  if (image != nullptr && length != 0 && !EFI_ERROR(CheckFirmwareImage(image, length)) &&
      !EFI_ERROR(LocateFlashInterface(&flash)) && !EFI_ERROR(VerifyImageWithFlashInterface(image, EFI_SUCCESS, flash)) &&
      !EFI_ERROR(FlashFirmwareImage(image, errorText))) {
    RunFlashResetSequence();
  }
  TellOk(592, u"Update failed!");
}

}  // namespace vexo::update
