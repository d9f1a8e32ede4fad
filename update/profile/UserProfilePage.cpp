// The settings-profile page: built on every launch over the first USB volume, its lists move
// through the USB volumes' folders, and a chosen profile file goes to the worker to load.
#include "update/profile/UserProfilePage.h"

#include <array>
#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/format/WideFormat.h"
#include "engine/hii/HiiStrings.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/loop/MainLoop.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "update/UpdateState.h"
#include "update/browser/PageListRoutines.h"
#include "update/browser/PageMessages.h"
#include "update/files/UsbFiles.h"
#include "update/files/UsbVolumeList.h"
#include "update/profile/UserProfileLayout.h"
#include "update/utility/FlashUtilityPages.h"

namespace vexo::update {
namespace {

using toolkit::LayoutNode;
using toolkit::LayoutRecord;

// Both spellings go to ListDirectory and to ChooseListingEntry. The two calls need the same pair,
// so that a row number means the same entry in the shown list and in the choice.
constexpr const CHAR16 *kFilterLower = u".cmo";
constexpr const CHAR16 *kFilterUpper = u".CMO";
constexpr EFI_STRING_ID kTitle = 672;
// 100 characters and the terminator.
constexpr UINTN kVolumeNameChars = 101;

EFI_HII_HANDLE OwnPackage() { return (EFI_HII_HANDLE)gStartup.OwnHiiHandle; }

// Sets an own string to the own string Prefix followed by the formatted rest.
template <class... Args>
VOID SetPrefixed(EFI_STRING_ID Id, EFI_STRING_ID Prefix, const CHAR16 *Format, const Args &...args) {
  // The first %s of Format takes the prefix and the rest takes args: u"%s %a%a" with "04" and "09"
  // gives the text of string 667, a space and 0409. A prefix that cannot be fetched counts as
  // empty, so the value is still shown.
  CHAR16 *prefix = GetHiiString(OwnPackage(), Prefix, nullptr);
  SetHiiStringPrintf(OwnPackage(), Id, Format, (const CHAR16 *)(prefix != nullptr ? prefix : u""), args...);
  FreeAndClear(&prefix);
}

VOID RefreshLabel(UINT32 Key) { RefreshPageLabel(ProfileNode(Key)); }

// The folder set to a volume's plain name (at most 100 characters).
VOID SetVolumeFolder(const CHAR16 *Name) {
  // Zeroed, so a null Name sets an empty folder text.
  CHAR16 volume[kVolumeNameChars] = {};
  if (Name != nullptr) FormatWideText(volume, u"%s", Name);
  SetFolder(gUpdate.Profile.Folder, volume);
}

VOID SetPathLine() {
  // Uses Folder as it stands now, so this has to run after Folder changes. The string is set
  // before the label that shows it is refreshed.
  SetPrefixed(kProfilePathLineString, 662, u"%s%s", (const CHAR16 *)gUpdate.Profile.Folder);
  RefreshLabel(kProfilePathLineKey);
}

// Loads the file at Path through the worker and tells how it went. EFI_LOAD_ERROR when the
// file cannot be opened.
EFI_STATUS LoadProfile(const CHAR16 *Path) {
  EFI_FILE_PROTOCOL *file = OpenFileByPath(&gUsbVolumeList, Path, kFileModeRead);
  if (file == nullptr) return EFI_LOAD_ERROR;
  VOID *bytes = nullptr;
  UINTN size = 0;
  // A count of 0 ends in a message and the worker is not called. Both ways lead to the same
  // clean-up below, which frees the buffer and closes the file.
  if (ReadWholeFile(file, &bytes, &size, 0) == 0) {
    TellOk(kTitle, 650);
  } else {
    PROFILE_WORKER worker = gUpdate.Profile.Worker;
    UINT64 length = size;
    // The worker gets length and buffer by address and may change either. The buffer still belongs
    // to this function, which frees whatever bytes holds afterwards.
    const INT64 result = worker != nullptr ? worker(kProfileLoad, &length, &bytes) : 1;
    switch (result) {
      case kProfileLoaded: TellOk(kTitle, 646); break;
      case kProfileDamaged:
        TellOk(kTitle, u"Vexo User Profile failed to load the profile. \n(File has been damaged)");
        break;
      case kProfileOtherPlatform:
        TellOk(kTitle, u"Vexo User Profile failed to load the profile. \n(File is not for this platform)");
        break;
      case kProfileOtherCpuFamily:
        TellOk(kTitle, u"Vexo User Profile failed to load the profile. \n(File is not for this CPU family)");
        break;
      case kProfileOtherControlVersion:
        TellOk(kTitle, u"Vexo User Profile failed to load the profile. \n(File is not for this control version)");
        break;
      default: TellOk(kTitle, 648); break;
    }
  }
  FreeAndClear(&bytes);
  file->Close(file);
  // Once the file is open the result is EFI_SUCCESS even when the profile was refused; the user
  // learns the outcome from the message, the caller does not.
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS OnProfileExitButtonEvent(toolkit::NodeDescriptor *, VOID *) {
  ConfirmLeaveUserProfile();
  return EFI_SUCCESS;
}

LayoutNode *UserProfileRoot() { return gUpdate.Profile.Page.Root(); }

// The result can be null, for instance when the row is not on the page, so callers check it before
// they use the node.
LayoutNode *ProfileNode(UINT32 Key) { return toolkit::FindNodeById(UserProfileRoot(), StyleOf(Key)); }

EFI_STATUS BuildUserProfilePage() {
  // A working copy with one zeroed record after the table's rows, since a row may be removed and
  // the table itself has to stay whole for the next launch.
  std::array<LayoutRecord, kUserProfileRows + 1> rows{};
  std::memcpy(rows.data(), UserProfileLayoutTable(), sizeof(LayoutRecord) * kUserProfileRows);
  UINT32 count = (UINT32)rows.size();
  // A non-zero byte takes the kProfileSecondImageKey row out before the page is built.
  if (ReadBoardItemControlByte(kSecondImageByte) != 0) {
    const UINT32 ids[] = {kProfileSecondImageKey};
    toolkit::RemoveLayoutRecordsById(rows.data(), &count, ids, 1);
  }
  // count includes the zeroed end record, which is not a row of the page. With nothing removed,
  // count - 1 is kUserProfileRows.
  const EFI_STATUS status = pages::RebuildStaticPage(
      UserProfilePageTable(std::span<const LayoutRecord>(rows.data(), count - 1)), &gUpdate.Profile.Page, nullptr);
  if (EFI_ERROR(status)) return status;
  // The lists are bound after the rebuild, because the binding goes through the root of the page
  // just built.
  BindPageList<OnProfileDriveChosen>(UserProfileRoot(), StyleOf(kProfileDriveListKey));
  BindPageList<OnProfileFileChosen>(UserProfileRoot(), StyleOf(kProfileFileListKey));
  return EFI_SUCCESS;
}

EFI_STATUS InitUserProfilePage() {
  UserProfileState &profile = gUpdate.Profile;
  if (gUsbVolumeList.UsbVolumeCount == 0 || gUsbVolumeList.UsbVolumeIndex == nullptr) return EFI_NOT_FOUND;
  // Frees what an earlier run may have left, so preparing the page twice does not leak the folder
  // or the lines.
  FreeAndClear(&profile.Folder);
  FreeListingLines(&profile.FileLines);
  profile.Folder = AllocateFolder();
  if (profile.Folder == nullptr) return EFI_OUT_OF_RESOURCES;
  // UsbVolumeIndex holds positions in the list of all volumes: if its first entry is 2, the page
  // starts in VolumeNames[2]. A position past VolumeCount gives an empty folder.
  const UINT64 first = gUsbVolumeList.UsbVolumeIndex[0];
  SetVolumeFolder(first < gUsbVolumeList.VolumeCount ? gUsbVolumeList.VolumeNames[first] : nullptr);
  SetPathLine();
  const EFI_STATUS status = BuildUserProfilePage();
  if (EFI_ERROR(status)) return status;
  SetPrefixed(kProfileModelString, 665, u"%s %a", kProfileBoardModel);
  SetPrefixed(kProfileVersionString, 667, u"%s %a%a", kProfileVersionPart1, kProfileVersionPart2);
  SetPrefixed(kProfileDateString, 669, u"%s%s", kProfileBuildDate);
  // Comes last, since it needs the folder set above and the list node that the build creates. The
  // steps that can fail are all behind it.
  FillProfileFileList();
  return EFI_SUCCESS;
}

VOID FillProfileFileList() {
  UserProfileState &profile = gUpdate.Profile;
  // Lists the current folder anew. When there is no listing, the old lines and the path line stay
  // as they are.
  DirectoryListing *listing = ListDirectory(&gUsbVolumeList, profile.Folder, kFilterLower, kFilterUpper);
  if (listing == nullptr) return;
  // The lines are replaced before the refill, because OnProfileFileChosen hands out FileLines when
  // the list asks for its items.
  FormatListingLines(listing, &profile.FileLines);
  FreeDirectoryListing(&listing);
  LayoutNode *list = ProfileNode(kProfileFileListKey);
  RefillPageList(list);
  if (list == nullptr || list->Widget == nullptr) return;
  SetPathLine();
  toolkit::ShowPage(UserProfileRoot(), list->Descriptor);
}

// Row is either a request or a row number. The requests kListGiveItems and kListEscape are handled
// before the range check, so they are not taken for a row.
EFI_STATUS OnProfileDriveChosen(INT64 Row, toolkit::PageListItems *Items) {
  if (Row == kListGiveItems) {
    if (Items != nullptr) {
      Items->Texts = gUsbVolumeList.UsbVolumeNames;
      Items->Count = gUsbVolumeList.UsbVolumeCount < kMaxListRows ? gUsbVolumeList.UsbVolumeCount : kMaxListRows;
    }
    return EFI_SUCCESS;
  }
  if (Row == kListEscape) {
    ConfirmLeaveUserProfile();
    return EFI_SUCCESS;
  }
  if (Row < 0 || (UINT64)Row >= gUsbVolumeList.UsbVolumeCount) return EFI_SUCCESS;
  // Rows follow the USB-only names given out above, so Row indexes UsbVolumeNames directly and not
  // the list of all volumes.
  SetVolumeFolder(gUsbVolumeList.UsbVolumeNames[Row]);
  FillProfileFileList();
  return EFI_SUCCESS;
}

EFI_STATUS OnProfileFileChosen(INT64 Row, toolkit::PageListItems *Items) {
  UserProfileState &profile = gUpdate.Profile;
  if (Row == kListGiveItems) {
    if (Items != nullptr) {
      Items->Texts = profile.FileLines.Lines;
      Items->Count = profile.FileLines.Count;
    }
    return EFI_SUCCESS;
  }
  if (Row == kListEscape) {
    ConfirmLeaveUserProfile();
    return EFI_SUCCESS;
  }
  CHAR16 *path = nullptr;
  // Row is passed on without a check here. Refill means the list has to be read again from Folder;
  // a path to load comes only with File.
  const ListingChoice choice = ChooseListingEntry(profile.Folder, kFilterLower, kFilterUpper, Row, &path);
  if (choice == ListingChoice::Refill) FillProfileFileList();
  if (choice != ListingChoice::File) return EFI_SUCCESS;
  EFI_STATUS status = EFI_SUCCESS;
  // Answering no skips the load and still returns EFI_SUCCESS; the path is freed either way.
  if (AskYesNo(kTitle, 645)) status = LoadProfile(path);
  FreeAndClear(&path);
  return status;
}

VOID ConfirmLeaveUserProfile() {
  if (!AskYesNo(656, 642)) return;
  // Only asks the modal loop to end. RunUserProfile releases the page after the loop returns, so
  // the nodes still exist while the list or button routine that called this finishes.
  if (toolkit::CGuiManager *manager = toolkit::GetGuiManager()) manager->ModalQuitFlag = TRUE;
}

VOID ReleaseUserProfilePage() {
  UserProfileState &profile = gUpdate.Profile;
  // The page goes before the lines, because its file list was given pointers into FileLines.
  pages::ReleaseStaticPage(&profile.Page);
  FreeAndClear(&profile.Folder);
  FreeListingLines(&profile.FileLines);
  FreeSettingsText();
  profile.Worker = nullptr;
}

EFI_STATUS RunUserProfile(PROFILE_WORKER Worker) {
  UserProfileState &profile = gUpdate.Profile;
  toolkit::PageState &pages = toolkit::gToolkit.Pages;
  profile.Worker = Worker;
  // Noted before the page is prepared, since InitUserProfilePage can already show the new page
  // through FillProfileFileList.
  LayoutNode *const returnPage = pages.CurrentPage;
  toolkit::NodeDescriptor *const returnFocus = pages.CurrentFocus;
  EFI_STATUS status = InitUserProfilePage();
  if (EFI_ERROR(status)) {
    // Preparation shows the page only after its last failing step, so a failure needs the release
    // but no return to the old page.
    ReleaseUserProfilePage();
    return status;
  }
  LayoutNode *root = UserProfileRoot();
  LayoutNode *files = ProfileNode(kProfileFileListKey);
  // The page is the one its dialogs come back to while it runs.
  pages.CurrentPage = root;
  pages.CurrentFocus = files != nullptr ? files->Descriptor : nullptr;
  toolkit::ShowPage(root, pages.CurrentFocus);
  toolkit::CGuiManager *manager = toolkit::GetGuiManager();
  if (manager != nullptr) manager->PrimaryHeld = FALSE;
  toolkit::RunModalLoop(manager);
  // Cleared after the loop; left TRUE, it would still be set when another modal loop looks at it.
  if (manager != nullptr) manager->ModalQuitFlag = FALSE;
  ReleaseUserProfilePage();
  // CurrentPage and CurrentFocus may still point into the page just released, so both are put back
  // before anything is shown again.
  pages.CurrentPage = returnPage;
  pages.CurrentFocus = returnFocus;
  if (returnPage != nullptr) toolkit::ShowPage(returnPage, returnFocus);
  return EFI_SUCCESS;
}

}  // namespace vexo::update
