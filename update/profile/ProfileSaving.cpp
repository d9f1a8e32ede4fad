// Saving from the settings-profile page: F2 writes the worker's profile bytes as NAME.CMO,
// Ctrl+F2 the settings text as NAME_setting.txt; Esc leaves. Files are replaced whole.
#include <uefi/SimpleText.h>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/format/WideFormat.h"
#include "lib/Utf16.h"
#include "pages/editbox/EditBox.h"
#include "toolkit/loop/GuiManager.h"
#include "update/UpdateState.h"
#include "update/browser/PageMessages.h"
#include "update/files/UsbFiles.h"
#include "update/profile/UserProfilePage.h"

namespace vexo::update {
namespace {

constexpr UINT16 kScanF2 = 0x0C;
constexpr UINT16 kScanEscape = 0x17;
constexpr UINT32 kControlBits = 0x04 | 0x08;
constexpr EFI_STRING_ID kTitle = 672;
constexpr const CHAR16 *kNoFileSystem = u"USB flash drive with NTFS format is not supported.";

// Asks for a name of at most 20 characters; FALSE when none was given.
BOOLEAN AskName(EFI_STRING_ID PromptId, CHAR16 (&Name)[kProfileNameChars + 1]) {
  Name[0] = 0;
  pages::ShowEditBox((EFI_HII_HANDLE)gStartup.OwnHiiHandle, kTitle, PromptId, Name, kProfileNameChars);
  return Name[0] != 0;
}

// Folder + name + the two endings, in a new pool block.
CHAR16 *ProfilePath(const CHAR16 *Name, const CHAR16 *EndingA, const CHAR16 *EndingB) {
  const CHAR16 *folder = gUpdate.Profile.Folder != nullptr ? gUpdate.Profile.Folder : u"";
  const UINTN chars = StrLen16(folder) + StrLen16(Name) + StrLen16(EndingA) + StrLen16(EndingB) + 1;
  auto *path = static_cast<CHAR16 *>(AllocateZeroPool(chars * sizeof(CHAR16)));
  if (path != nullptr) FormatWideTextN(path, chars, u"%s%s%s%s", folder, Name, EndingA, EndingB);
  return path;
}

VOID TellSaved(const CHAR16 *Path) {
  const UINTN chars = StrLen16(Path) + 32;
  auto *message = static_cast<CHAR16 *>(AllocateZeroPool(chars * sizeof(CHAR16)));
  if (message == nullptr) return;
  FormatWideTextN(message, chars, u"BIOS settings saved: %s", Path);
  TellOk(652, message);
  FreeAndClear(&message);
}

// Opened for writing after any file of that name was deleted; null (after telling) when the
// drive takes no new file.
EFI_FILE_PROTOCOL *CreateAfresh(const CHAR16 *Path) {
  EFI_FILE_PROTOCOL *file = CreateFileAfresh(&gUsbVolumeList, Path);
  if (file == nullptr) TellOk(u"Vexo User Profile", kNoFileSystem);
  return file;
}

VOID SaveProfile() {
  CHAR16 name[kProfileNameChars + 1];
  if (!AskName(651, name)) return;
  CHAR16 *path = ProfilePath(name, u".CMO", u"");
  if (path == nullptr) return;
  if (EFI_FILE_PROTOCOL *file = CreateAfresh(path)) {
    UINT64 size = 0;
    VOID *bytes = nullptr;
    if (PROFILE_WORKER worker = gUpdate.Profile.Worker) worker(kProfileSave, &size, &bytes);
    UINTN written = 0;
    const UINTN count = bytes != nullptr && size != 0 ? WriteWholeFile(file, &bytes, &written, (UINTN)size) : 0;
    file->Close(file);
    FreeAndClear(&bytes);
    if (count != 0) {
      TellSaved(path);
    } else {
      TellOk(kTitle, 654);
    }
  }
  FreeAndClear(&path);
}

VOID SaveSettingsText() {
  CHAR16 name[kProfileNameChars + 1];
  if (!AskName(673, name)) return;
  if (ExportChangedSettingsText() != 0) {
    UserProfileState &profile = gUpdate.Profile;
    CHAR16 *path = ProfilePath(name, u"_setting", u".txt");
    EFI_FILE_PROTOCOL *file = path != nullptr ? OpenFileByPath(&gUsbVolumeList, path, kFileModeCreateReadWrite) : nullptr;
    if (path != nullptr && file == nullptr) TellOk(u"Vexo User Profile", kNoFileSystem);
    if (file != nullptr) {
      UINTN written = 0;
      VOID *text = profile.SettingsText;
      const UINTN count = WriteWholeFile(file, &text, &written, profile.SettingsTextSize);
      file->Close(file);
      // A failed write of the text is not reported.
      if (count != 0) TellSaved(path);
    }
    FreeAndClear(&path);
  }
  FreeSettingsText();
}

}  // namespace

EFI_STATUS OnProfilePageKey(UINT8 *Handled) {
  toolkit::CGuiManager *manager = toolkit::GetGuiManager();
  if (manager == nullptr) return EFI_SUCCESS;
  const KeyRecord key = manager->Key;
  if (key.ScanCode == kScanEscape) {
    if (Handled != nullptr) *Handled = 1;
    ConfirmLeaveUserProfile();
    return EFI_SUCCESS;
  }
  if (key.ScanCode != kScanF2) return EFI_SUCCESS;
  if (Handled != nullptr) *Handled = 1;
  if ((key.KeyShiftState & kControlBits) != 0) {
    SaveSettingsText();
  } else {
    SaveProfile();
  }
  FillProfileFileList();
  return EFI_SUCCESS;
}

}  // namespace vexo::update
