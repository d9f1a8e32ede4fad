// The dialog slots of the setup variable access protocol, for drivers that run while the
// graphical setup runs: the edit box's step-key word, the edit box and the profile page.
#include "boot/events/SetupVariableAccess.h"
#include "pages/PageServices.h"
#include "pages/access/UserProfileLaunch.h"
#include "pages/editbox/EditBox.h"
#include "toolkit/ToolkitState.h"
#include "update/files/UsbVolumeList.h"

namespace vexo {

UINT64 GetEditStepKeyFlags() { return toolkit::gToolkit.EditStepKeyFlags; }

VOID ShowEditBoxForCaller(EFI_HII_HANDLE Package, EFI_STRING_ID TitleId, EFI_STRING_ID PromptId, CHAR16 *Buffer,
                          UINTN Length) {
  if (Buffer == nullptr) return;
  pages::ShowEditBox(Package, TitleId, PromptId, Buffer, Length);
}

EFI_STATUS LaunchUserProfile(VOID *Worker) {
  if (EFI_ERROR(BuildUsbVolumeList()) || gUsbVolumeList.UsbVolumeCount == 0) {
    FreeUsbVolumeList();
    UINT8 answer = 0;
    pages::MessageBoxWithTexts(
        const_cast<CHAR16 *>(u"Unable to launch Vexo User Profile"),
        const_cast<CHAR16 *>(u"Please ensure that USB flash drive with corresponding \nfiles is plugged in, and try again."),
        1, &answer);
    return EFI_LOAD_ERROR;
  }
  return pages::RunUserProfilePage(Worker);
}

}  // namespace vexo
