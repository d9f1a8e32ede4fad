// The steps every update path takes with an image in memory: the image's flash driver started
// and its check, the new firmware's identity shown, the user's confirmation, the write and the
// reset (or the failure with the interface's text).
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/format/WideFormat.h"
#include "engine/hii/HiiStrings.h"
#include "pages/dialogs/MessageBox.h"
#include "update/UpdateState.h"
#include "update/browser/PageMessages.h"
#include "update/image/UpdateImages.h"
#include "update/utility/FlashPageLayout.h"
#include "update/utility/FlashUtilityPages.h"

namespace vexo::update {
namespace {

constexpr EFI_STRING_ID kTitle = 591;
constexpr UINTN kConfirmChars = 101;
// The download's body carries one more line ("Download successfully!"), which would push the
// date past 100 characters.
constexpr UINTN kDownloadConfirmChars = 128;

// The storage path names the written file in the path line.
VOID ShowWrittenFile(const FlashImageIdentity &Identity) {
  CHAR16 *prefix = GetHiiString((EFI_HII_HANDLE)gStartup.OwnHiiHandle, 571, nullptr);
  SetHiiStringPrintf((EFI_HII_HANDLE)gStartup.OwnHiiHandle, kPathLineString, u"%s%s%a-VEXO-%a%a.CAP",
                     (const CHAR16 *)(prefix != nullptr ? prefix : u""), (const CHAR16 *)gUpdate.Utility.Folder,
                     (const CHAR8 *)Identity.ModelName, (const CHAR8 *)Identity.VersionPart1,
                     (const CHAR8 *)Identity.VersionPart2);
  FreeAndClear(&prefix);
  RefreshFlashLabel(kPathLineKey);
}

}  // namespace

EFI_STATUS FlashCheckedImage(VOID *Image, UINTN Size, const CHAR16 *Lead) {
  if (EFI_ERROR(CheckFirmwareImage(Image, Size))) {
    TellOk(kTitle, 557);
    return EFI_SUCCESS;
  }
  CHAR16 errorText[kFlashErrorTextChars] = {};
  FlashInterface *flash = nullptr;
  if (EFI_ERROR(LocateFlashInterface(&flash)) || EFI_ERROR(VerifyImageWithFlashInterface(Image, EFI_SUCCESS, flash))) {
    TellOk(kTitle, u"Selected file is not a proper BIOS!");
    return EFI_SUCCESS;
  }
  ShowNewFirmwareInfo(flash);
  FlashImageIdentity identity{};
  ReadFlashImageIdentity(flash, &identity);
  CHAR16 body[kDownloadConfirmChars];
  static_assert(kDownloadConfirmChars >= kConfirmChars);
  if (Lead != nullptr) {
    FormatWideText(body, u"%s\n%s\n  Model: %a\n  Ver. %a%a\n  Date: %a", Lead, u"BIOS information:",
                   (const CHAR8 *)identity.ModelName, (const CHAR8 *)identity.VersionPart1,
                   (const CHAR8 *)identity.VersionPart2, (const CHAR8 *)identity.ReleaseDate);
  } else {
    FormatWideTextN(body, kConfirmChars, u"%s\n  Model: %a\n  Ver. %a%a\n  Date: %a", u"BIOS information:",
                   (const CHAR8 *)identity.ModelName, (const CHAR8 *)identity.VersionPart1,
                   (const CHAR8 *)identity.VersionPart2, (const CHAR8 *)identity.ReleaseDate);
  }
  UINT8 answer = pages::kAnswerCancel;
  pages::MessageBoxWithText(556, body, pages::kMessageBoxYesNo, &answer);
  if (answer != pages::kAnswerOk) return EFI_SUCCESS;
  ShowFlashPage(0);
  RunOneModalPass();
  if (Lead == nullptr) ShowWrittenFile(identity);
  const EFI_STATUS written = FlashFirmwareImage(Image, errorText);
  if (EFI_ERROR(written)) {
    TellOk(u"BIOS update failed!", (const CHAR16 *)errorText);
    RunOneModalPass();
    return EFI_SUCCESS;
  }
  RunFlashResetSequence();
  return EFI_SUCCESS;
}

}  // namespace vexo::update
