// The update utility's drive and file lists: a drive shows its root, folders are entered and
// left, and a chosen update file goes through the checks, the confirmation and the write.
#include "boot/events/SetupVariableAccess.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/format/WideFormat.h"
#include "engine/forms/MainFormSet.h"
#include "engine/hii/HiiStrings.h"
#include "pages/PageServices.h"
#include "pages/dialogs/MessageBox.h"
#include "update/UpdateState.h"
#include "update/browser/PageListRoutines.h"
#include "update/browser/PageMessages.h"
#include "update/files/UsbFiles.h"
#include "update/image/UpdateImages.h"
#include "update/utility/FlashPageLayout.h"
#include "update/utility/FlashUtilityPages.h"

namespace vexo::update {
namespace {

constexpr const CHAR16 *kFilterLower = u".cap";
constexpr const CHAR16 *kFilterUpper = u".CAP";
constexpr EFI_STRING_ID kTitle = 591;
constexpr UINTN kStoredBitlockerByte = 13;
constexpr UINTN kWorkingBitlockerSuspendedByte = 18;
constexpr UINTN kDriveNameChars = 101;

// The stored "Setup" byte, 0 when the variable cannot be read.
UINT8 StoredSetupByte(UINTN Index) {
  auto *bytes = static_cast<UINT8 *>(AllocateZeroPool(kSetupVariableSize));
  if (bytes == nullptr) return 0;
  UINTN size = kSetupVariableSize;
  EFI_GUID guid = SETUP_VARIABLE_GUID;
  const EFI_STATUS status = gRT->GetVariable(const_cast<CHAR16 *>(u"Setup"), &guid, nullptr, &size, bytes);
  const UINT8 value = !EFI_ERROR(status) && Index < size ? bytes[Index] : 0;
  FreeAndClear(&bytes);
  return value;
}

// The Bitlocker notice before an update: only when the working copy says encryption is not
// suspended and the stored settings say it is in use. FALSE when the user declines.
BOOLEAN AcceptBitlockerNotice() {
  UINT8 *working = nullptr;
  if (!FindWorkingCopy(u"Setup", SETUP_VARIABLE_GUID, kSetupVariableSize, &working)) return TRUE;
  if (working[kWorkingBitlockerSuspendedByte] != 0 || StoredSetupByte(kStoredBitlockerByte) != 1) return TRUE;
  return AskYesNo(640, 641);
}

// The checks, the confirmation and the write for the file at Path. EFI_LOAD_ERROR when the file cannot be opened or read.
EFI_STATUS UpdateFromFile(const CHAR16 *Path) {
  EFI_FILE_PROTOCOL *file = OpenFileByPath(&gUsbVolumeList, Path, kFileModeRead);
  if (file == nullptr) return EFI_LOAD_ERROR;
  VOID *image = nullptr;
  UINTN size = 0;
  const UINTN read = ReadWholeFile(file, &image, &size, 0);
  file->Close(file);
  if (read == 0) {
    FreeAndClear(&image);
    TellOk(kTitle, 558);
    return EFI_LOAD_ERROR;
  }
  const EFI_STATUS status = FlashCheckedImage(image, size, nullptr);
  FreeAndClear(&image);
  return status;
}

}  // namespace

VOID FillFlashFileList() {
  FlashUtilityState &utility = gUpdate.Utility;
  DirectoryListing *listing = ListDirectory(&gUsbVolumeList, utility.Folder, kFilterLower, kFilterUpper);
  if (listing == nullptr) return;
  FormatListingLines(listing, &utility.FileLines);
  FreeDirectoryListing(&listing);
  toolkit::LayoutNode *list = FlashNode(kFileListKey);
  RefillPageList(list);
  if (list == nullptr || list->Widget == nullptr) return;
  SetFlashPathLine();
  ShowFlashPage(kFileListKey);
  SetFlashProgressVisible(kHideProgress);
}

EFI_STATUS OnFlashDriveChosen(INT64 Row, toolkit::PageListItems *Items) {
  if (Row == kListGiveItems) {
    if (Items != nullptr) {
      Items->Texts = gUsbVolumeList.VolumeSizedNames;
      Items->Count = gUsbVolumeList.VolumeCount < kMaxListRows ? gUsbVolumeList.VolumeCount : kMaxListRows;
    }
    return EFI_SUCCESS;
  }
  if (Row == kListEscape) {
    ConfirmLeaveFlash();
    return EFI_SUCCESS;
  }
  if (Row < 0 || (UINT64)Row >= gUsbVolumeList.VolumeCount) return EFI_SUCCESS;
  CHAR16 drive[kDriveNameChars];
  FormatWideText(drive, u"fs%d:\\", (UINTN)Row);
  SetFolder(gUpdate.Utility.Folder, drive);
  FillFlashFileList();
  return EFI_SUCCESS;
}

EFI_STATUS OnFlashFileChosen(INT64 Row, toolkit::PageListItems *Items) {
  FlashUtilityState &utility = gUpdate.Utility;
  if (gUsbVolumeList.VolumeCount == 0) BuildUsbVolumeList();
  if (Row == kListGiveItems) {
    if (Items != nullptr) {
      Items->Texts = utility.FileLines.Lines;
      Items->Count = utility.FileLines.Count;
    }
    return EFI_SUCCESS;
  }
  if (Row == kListEscape) {
    ConfirmLeaveFlash();
    return EFI_SUCCESS;
  }
  CHAR16 *path = nullptr;
  const ListingChoice choice = ChooseListingEntry(utility.Folder, kFilterLower, kFilterUpper, Row, &path);
  if (choice == ListingChoice::Refill) {
    FillFlashFileList();
    return EFI_SUCCESS;
  }
  if (choice != ListingChoice::File) return EFI_SUCCESS;
  EFI_STATUS status = EFI_SUCCESS;
  if (AcceptBitlockerNotice() && AskYesNo(kTitle, 559)) status = UpdateFromFile(path);
  FreeAndClear(&path);
  ShowFlashPage(kFileListKey);
  return status;
}

}  // namespace vexo::update
