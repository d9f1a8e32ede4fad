// The row callbacks of the boot-flow table.
#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/BootFlowTable.h"
#include "boot/security/SetupPasswords.h"
#include "engine/core/EngineGlobals.h"
#include "engine/forms/FormsState.h"

namespace vexo {
namespace {

constexpr UINT8 kCustomPlacement = 9;
constexpr EFI_GUID kBitmapProtocolGuid = {
    0x8fe545e5, 0xdca9, 0x4d52, {0xbf, 0xcd, 0x8f, 0x13, 0xe7, 0x17, 0x01, 0x5f}};

// The board's image for condition 11: a finishing routine and one that hands out the image.
struct BitmapProtocol {
  EFI_STATUS(EFIAPI *Done)();
  EFI_STATUS(EFIAPI *GetImage)(UINTN *X, UINTN *Y, UINT8 **Image, UINTN *Size);
};

}  // namespace

// Withholds the boot menu when only the user password is set, or when both are and access is
// limited. EFI_SUCCESS comes back either way, so the caller learns the outcome from SetupRequest
// and the post state.
EFI_STATUS BootMenuCondition(const BootFlowRow *) {
  const UINT8 installed = PasswordsInstalled();
  const bool onlyUser = installed == kUserPasswordSet;
  const bool bothLimited = installed == (kUserPasswordSet | kAdminPasswordSet) && gForms.Access == AccessLevel::Limited;
  if (!onlyUser && !bothLimited) {
    SetPostState(PostState::BootMenu);
    gBootFlow.SetupRequest = 1;
  }
  return EFI_SUCCESS;
}

// Passes an empty order tail, so the launch gets only the option of the pressed key; 0xFFFF means
// that no key chose one.
EFI_STATUS BootHotKeyOption(const BootFlowRow *) {
  if (gBootFlow.HotKeyOption == kNoHotKeyOption) return EFI_NOT_FOUND;
  return LaunchBootOption(gBootFlow.HotKeyOption, nullptr, 0);
}

// Changes only the condition in memory; the stored variable is left alone.
EFI_STATUS SetFastBootCondition(const BootFlowRow *) {
  gBootFlow.Condition = Condition::FastBoot;
  return EFI_SUCCESS;
}

EFI_STATUS DrawProtocolBitmap(const BootFlowRow *) {
  VOID *interface = nullptr;
  EFI_STATUS status = gBS->LocateProtocol(const_cast<EFI_GUID *>(&kBitmapProtocolGuid), nullptr, &interface);
  if (EFI_ERROR(status)) return status;
  if (interface == nullptr) return EFI_NOT_FOUND;
  auto *bitmap = static_cast<BitmapProtocol *>(interface);
  UINTN x = 0, y = 0, size = 0;
  UINT8 *image = nullptr;
  // The size test stands before the two signature bytes, so an image shorter than 2 bytes is not
  // read.
  if (bitmap->GetImage != nullptr && !EFI_ERROR(bitmap->GetImage(&x, &y, &image, &size)) && image != nullptr &&
      size >= 2 && image[0] == 'B' && image[1] == 'M') {
    UINT64 width = 0, height = 0;
    DrawImageFile(image, size, kCustomPlacement, (INT64)x, (INT64)y, FALSE, &width, &height);
  }
  // Done is called even when no image was drawn, and its status, not that of the drawing, is the
  // row's result.
  return bitmap->Done ? bitmap->Done() : EFI_UNSUPPORTED;
}

}  // namespace vexo
