// Opening the update utility: the volumes, the board's switches, the flash page over the current
// page, a capsule update of a flash-update boot, the update-method page, and the one-time
// request variable cleared. The pages then run in the graphical main loop.
#include <uefi/Hob.h>

#include "engine/core/EngineGlobals.h"
#include "engine/core/UpdateRequestVariable.h"
#include "engine/core/Memory.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/session/GraphicalSession.h"
#include "update/FlashUtility.h"
#include "update/UpdateState.h"
#include "update/files/UsbVolumeList.h"
#include "update/image/FlashProgress.h"
#include "update/utility/FlashPageLayout.h"
#include "update/utility/FlashUtilityPages.h"

namespace vexo::update {
namespace {


EFI_STATUS ClearUpdateRequest() {
  UINT8 value = 0;
  UINTN size = sizeof(value);
  gRT->GetVariable(const_cast<CHAR16 *>(u"EnterGlimUpdate"), const_cast<EFI_GUID *>(&kEnterGlimUpdateGuid), nullptr,
                   &size, &value);
  value = 0;
  return gRT->SetVariable(const_cast<CHAR16 *>(u"EnterGlimUpdate"), const_cast<EFI_GUID *>(&kEnterGlimUpdateGuid),
                          EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(value), &value);
}

}  // namespace

EFI_STATUS StartFlashUtility(UINTN, UINTN, UINTN) {
  FlashUtilityState &utility = gUpdate.Utility;
  toolkit::PageState &pages = toolkit::gToolkit.Pages;
  // An entry while the utility is the current page keeps the page saved at the first one.
  const BOOLEAN reentry = pages.CurrentPage != nullptr && pages.CurrentPage == FlashPageRoot();
  if (!reentry) {
    utility.SavedPage = pages.CurrentPage;
    utility.SavedFocus = pages.CurrentFocus;
  }

  utility.VolumesPresent = TRUE;
  if (EFI_ERROR(BuildUsbVolumeList()) || gUsbVolumeList.VolumeCount == 0) {
    FreeUsbVolumeList();
    utility.VolumesPresent = FALSE;
  }
  utility.SecondImageHidden = ReadBoardItemControlByte(kSecondImageByte);
  utility.InternetEnabled = ReadBoardItemControlByte(kInternetUpdateByte);
  utility.Method = UpdateMethod::None;

  FreeAndClear(&utility.Folder);
  FreeListingLines(&utility.FileLines);
  utility.Folder = AllocateFolder();
  if (utility.Folder == nullptr) return EFI_OUT_OF_RESOURCES;
  SetFolder(utility.Folder, u"fs0:\\");
  SetFlashPathLine();

  const FlashProgressHooks hooks = {BeginFlashProgress, OnFlashProgress};
  SetFlashProgressHooks(&hooks);
  EFI_STATUS status = BuildFlashPage();
  if (EFI_ERROR(status)) return status;
  ShowCurrentFirmwareInfo();
  if (utility.VolumesPresent) FillFlashFileList();

  ShowFlashPage(utility.VolumesPresent ? kFileListKey : kExitButtonKey);
  SetFlashProgressVisible(kHideProgress);
  pages.CurrentPage = FlashPageRoot();
  pages.CurrentFocus = nullptr;

  RunCapsuleUpdate();

  const EFI_BOOT_MODE mode = toolkit::HobBootMode();
  if (utility.InternetEnabled == 1 && mode != BOOT_ON_FLASH_UPDATE && mode != BOOT_IN_RECOVERY_MODE &&
      !EFI_ERROR(BuildUpdateMethodPage())) {
    toolkit::LayoutNode *root = utility.MethodPage.Root();
    toolkit::LayoutNode *first = toolkit::FindNodeById(root, StyleOf(kStorageButtonKey));
    toolkit::ShowPage(root, first != nullptr ? first->Descriptor : nullptr);
  }
  return ClearUpdateRequest();
}

}  // namespace vexo::update
