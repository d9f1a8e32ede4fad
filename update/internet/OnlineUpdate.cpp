// The index check and the download: the board's update index fetched from the chosen server
// and its newest release compared with the running firmware, then on the user's OK the archive
// downloaded (with the progress box), unzipped and handed to the flash steps of the utility.
#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "update/UpdateState.h"
#include "update/internet/InternetUpdateFlow.h"
#include "update/internet/NetworkPageLayout.h"
#include "update/net/UpdateIndex.h"
#include "update/settings/UpdateBuildSettings.h"
#include "update/utility/FlashUtilityPages.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"

namespace vexo::update {
namespace {

constexpr UINTN kIndexPathChars = 128;
constexpr UINTN kRequestPathChars = kRomPathChars;

InternetUpdateState &Flow() { return gUpdate.Internet; }

VOID ShowDownloadingLine(BOOLEAN Visible) {
  toolkit::LayoutNode *node = NetworkNode(kDownloadingKey);
  if (node != nullptr && node->Widget != nullptr) {
    if (toolkit::CView *view = node->Widget->GetView()) view->SetVisible(Visible);
  }
}

UINTN DecimalOf(const CHAR8 *Text, UINTN Value) {
  for (UINTN i = 0; Text[i] >= '0' && Text[i] <= '9' && i < 4; ++i) Value = Value * 10 + (UINTN)(Text[i] - '0');
  return Value;
}

BOOLEAN Append(CHAR16 *Path, UINTN *Length, const CHAR16 *Text) {
  for (UINTN i = 0; Text[i] != 0; ++i) {
    if (*Length + 1 >= kRomPathChars) return FALSE;
    // The path goes into a request line: printable ASCII only.
    if (Text[i] < 0x20 || Text[i] > 0x7E) return FALSE;
    Path[(*Length)++] = Text[i];
  }
  Path[*Length] = 0;
  return TRUE;
}

// Folder, "/" and name of the newest release into the ROM path; FALSE when it does not fit.
BOOLEAN SetRomPath(const UpdateIndexEntry &Newest) {
  InternetUpdateState &flow = Flow();
  std::memset(flow.RomPath, 0, sizeof(flow.RomPath));
  UINTN length = 0;
  return Append(flow.RomPath, &length, Newest.ROMPath != nullptr ? Newest.ROMPath : u"") &&
         Append(flow.RomPath, &length, u"/") && Append(flow.RomPath, &length, Newest.Name);
}

}  // namespace

UINT64 OwnFirmwareVersion() {
  const UpdateBuildSettings &settings = GetUpdateBuildSettings();
  return DecimalOf(settings.VersionPart2, DecimalOf(settings.VersionPart1, 0));
}

EFI_STATUS BuildIndexPath(const CHAR8 *Folder, const CHAR8 *Model, CHAR8 *Path, UINTN PathSize) {
  const CHAR8 *parts[] = {"/pub/VEXO/mb/idx", Folder, Model, ".idx"};
  UINTN length = 0;
  for (const CHAR8 *part : parts) {
    for (UINTN i = 0; part != nullptr && part[i] != 0; ++i) {
      if (length + 1 >= PathSize) return EFI_BUFFER_TOO_SMALL;
      Path[length++] = part[i];
    }
  }
  Path[length] = 0;
  return EFI_SUCCESS;
}

VOID CheckOnlineUpdate() {
  InternetUpdateState &flow = Flow();
  CHAR8 path[kIndexPathChars];
  EFI_STATUS status = BuildIndexPath(flow.IndexFolder, GetUpdateBuildSettings().ModelId, path, sizeof(path));
  if (!EFI_ERROR(status)) {
    status = flow.Http->GET_Idx(flow.Http, flow.Session, flow.ServerHost != nullptr ? flow.ServerHost : "", path);
  }
  if (EFI_ERROR(status)) {
    ReportNetworkStatus(NetworkStatus::IndexFailed);
    return;
  }
  SetInternetButtonText(TRUE);
  const UpdateIndexEntry *newest = flow.Session != nullptr ? flow.Session->IdexDataptr : nullptr;
  // A release without a name names no file to fetch.
  if (newest == nullptr || newest->Name == nullptr) {
    ReportNetworkStatus(NetworkStatus::IndexFailed);
    return;
  }
  if (newest->Version <= OwnFirmwareVersion()) {
    ReportNetworkStatus(NetworkStatus::UpToDate);
    return;
  }
  if (!SetRomPath(*newest)) {
    ReportNetworkStatus(NetworkStatus::IndexFailed);
    return;
  }
  SetNetworkPageText(kFileNameString, newest->Name, NetworkPageRoot(), kFileNameKey);
  ShowOnlyNetworkPanel(kResultPanelKey, kDownloadOkKey);
  ShowDownloadingLine(FALSE);
}

EFI_STATUS OnDownloadOkButton() {
  InternetUpdateState &flow = Flow();
  ShowDownloadingLine(TRUE);
  RunOneModalPass();
  CHAR8 path[kRequestPathChars] = {};
  for (UINTN i = 0; i + 1 < kRequestPathChars && flow.RomPath[i] != 0; ++i) {
    path[i] = flow.RomPath[i] == u'\\' ? '/' : (CHAR8)(flow.RomPath[i] & 0xFF);
  }
  UINT8 *image = nullptr;
  UINTN size = 0;
  ShowDownloadProgress(TRUE, const_cast<CHAR16 *>(u"Vexo Network"),
                       const_cast<CHAR16 *>(u"Downloading file from the internet..."));
  const EFI_STATUS status = flow.Download->Download_File(flow.Download, flow.ServerHost != nullptr ? flow.ServerHost : "",
                                                         path, TRUE, TRUE, &image, &size);
  ShowDownloadProgress(FALSE, nullptr, nullptr);
  if (EFI_ERROR(status) || image == nullptr) {
    ReportNetworkStatus(NetworkStatus::DownloadFailed);
    return EFI_SUCCESS;
  }
  // The image stays the session's.
  FlashCheckedImage(image, size, u"Download successfully!");
  ShowFlashPage(0);
  return EFI_SUCCESS;
}

}  // namespace vexo::update
