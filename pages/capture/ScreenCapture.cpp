// F12: the composed screen is copied before anything of the capture is drawn; the drive popup
// lists the USB volumes; the chosen one gets the picture as a BMP named after the volume and
// the real-time clock, any file of that name replaced, and a message box tells the result.
#include "pages/capture/ScreenCapture.h"

#include <uefi/SimpleText.h>

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "engine/format/WideFormat.h"
#include "engine/hii/HiiStrings.h"
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/capture/CaptureDriveLayout.h"
#include "pages/capture/ScreenBmp.h"
#include "pages/dialogs/MessageBox.h"
#include "pages/savechanges/ListTexts.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/repaint/RepaintManager.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"
#include "update/browser/PageListRoutines.h"
#include "update/files/UsbFiles.h"

namespace vexo::pages {
namespace {

using toolkit::gToolkit;

constexpr EFI_STRING_ID kSavedTitleId = 413, kSavedInId = 414, kFailedTitleId = 415, kNoDriveTextId = 416;
constexpr CHAR16 kFailedTitle[] = u"Screen Capture Failed";
constexpr CHAR16 kOutOfResources[] = u"USB flash drive is out of resources.";
constexpr CHAR16 kNotSupported[] = u"USB flash drive with NTFS format is not supported.";
constexpr UINTN kNameChars = 50;  // the 100-byte name buffer

CaptureState &State() { return gPages.Capture; }

BOOLEAN CurrentKeyIsEscape() {
  const toolkit::CGuiManager *manager = toolkit::GetGuiManager();
  return manager != nullptr && manager->Key.ScanCode == SCAN_ESC;
}

VOID FreeSnapshot() {
  CaptureState &capture = State();
  FreeAndClear(&capture.Snapshot);
  capture.SnapshotSize = 0;
  capture.SnapshotWidth = 0;
  capture.SnapshotHeight = 0;
}

// The composed screen copied row by row at its own row length, so a padded bitmap is never
// read past its end; the size is set only with the block.
VOID TakeSnapshot() {
  FreeSnapshot();
  toolkit::CRepaintManager *repaint = toolkit::GetRepaintManager();
  if (repaint == nullptr || !repaint->ScreenBitmap.HasPixels()) return;
  const gfx::Bitmap &screen = repaint->ScreenBitmap;
  const UINTN width = (UINTN)screen.Width(), height = (UINTN)screen.Height(), rowBytes = screen.RowBytes();
  if (width == 0 || height == 0 || rowBytes < width * 4) return;
  auto *pixels = static_cast<UINT32 *>(AllocateZeroPool(width * height * 4));
  if (pixels == nullptr) return;
  const auto *source = reinterpret_cast<const UINT8 *>(screen.Pixels());
  for (UINTN y = 0; y < height; ++y) std::memcpy(pixels + y * width, source + y * rowBytes, width * 4);
  CaptureState &capture = State();
  capture.Snapshot = pixels;
  capture.SnapshotSize = width * height * 4;
  capture.SnapshotWidth = (UINT32)width;
  capture.SnapshotHeight = (UINT32)height;
}

VOID FreeDrives() {
  CaptureState &capture = State();
  FreeListTexts(&capture.Drives);
  FreeAndClear(&capture.DriveVolumes);
}

// The USB volumes that have a sized name, with their positions among all volumes.
VOID FillDrives() {
  FreeDrives();
  const UsbVolumeList &list = gUsbVolumeList;
  CaptureState &capture = State();
  if (list.UsbVolumeCount == 0 || list.UsbVolumeSizedNames == nullptr || list.UsbVolumeIndex == nullptr) return;
  capture.DriveVolumes = static_cast<UINT64 *>(AllocateZeroPool((UINTN)list.UsbVolumeCount * sizeof(UINT64)));
  if (capture.DriveVolumes == nullptr) return;
  for (UINT64 i = 0; i < list.UsbVolumeCount; ++i) {
    const CHAR16 *name = list.UsbVolumeSizedNames[i];
    if (name == nullptr) continue;
    const UINTN row = capture.Drives.Count;
    if (EFI_ERROR(AppendListText(&capture.Drives, name))) break;
    capture.DriveVolumes[row] = list.UsbVolumeIndex[i];
  }
}

VOID ShowReturnPage() {
  const CaptureState &capture = State();
  if (capture.ReturnPage != nullptr) toolkit::ShowPage(capture.ReturnPage, capture.ReturnFocus);
}

// The picture written to the volume at the position; the result told in a message box.
VOID WriteToVolume(UINT64 Volume) {
  EFI_TIME now{};
  if (EFI_ERROR(gRT->GetTime(&now, nullptr))) now = EFI_TIME{};
  const UsbVolumeList &list = gUsbVolumeList;
  const CHAR16 *volumeName =
      Volume < list.VolumeCount && list.VolumeNames != nullptr ? list.VolumeNames[Volume] : nullptr;
  CHAR16 name[kNameChars] = {};
  if (volumeName != nullptr) {
    FormatWideText(name, u"%s%02d%02d%02d%02d%02d%02d.BMP", volumeName, (UINTN)(now.Year % 100), (UINTN)now.Month,
                   (UINTN)now.Day, (UINTN)now.Hour, (UINTN)now.Minute, (UINTN)now.Second);
  }
  EFI_FILE_PROTOCOL *file = volumeName != nullptr ? CreateFileAfresh(&list, name) : nullptr;
  const toolkit::PageState &pages = gToolkit.Pages;
  if (file == nullptr) {
    MessageBoxWithTexts(const_cast<CHAR16 *>(kFailedTitle), const_cast<CHAR16 *>(kNotSupported), kMessageBoxOk,
                        nullptr);
    return;
  }
  const CaptureState &capture = State();
  const EFI_STATUS written = WriteScreenBmp(file, capture.SnapshotSize / 4);
  file->Close(file);
  toolkit::ShowPage(pages.CurrentPage, pages.CurrentFocus);
  if (EFI_ERROR(written)) {
    DebugPrint(kDebugError, u"Screen capture not written: %r\n", written);
    MessageBoxWithTexts(const_cast<CHAR16 *>(kFailedTitle), const_cast<CHAR16 *>(kOutOfResources), kMessageBoxOk,
                        nullptr);
    return;
  }
  CHAR16 *savedIn = GetHiiString((EFI_HII_HANDLE)gStartup.OwnHiiHandle, kSavedInId, nullptr);
  CHAR16 text[kNameChars + 20] = {};
  FormatWideText(text, u"%s %s", savedIn != nullptr ? savedIn : u"Image saved in", name);
  FreeAndClear(&savedIn);
  MessageBoxWithText(kSavedTitleId, text, kMessageBoxOk, nullptr);
}

}  // namespace

toolkit::LayoutNode *CapturePopupRoot() { return State().Page.Root(); }

VOID BuildCaptureDrivePage() {
  if (EFI_ERROR(RebuildStaticPage(CaptureDrivePageTable(), &State().Page, nullptr))) return;
  BindPageList<OnCaptureDriveChosen>(CapturePopupRoot(), kCaptureListStyle);
}

VOID HideCapturePopup() {
  toolkit::LayoutNode *root = CapturePopupRoot();
  toolkit::CView *view = root != nullptr && root->Widget != nullptr ? root->Widget->GetView() : nullptr;
  if (view == nullptr) return;
  // Behind its siblings and out of sight: a page shown later never reads through it.
  view->SendToBack();
  view->SetVisible(FALSE);
  view->InvalidateRect();
}

EFI_STATUS CloseCapturePopup(toolkit::NodeDescriptor *, VOID *) {
  // The capture ends here: the volume list goes with it (the list node keeps its own copies).
  FreeDrives();
  FreeUsbVolumeList();
  HideCapturePopup();
  ShowReturnPage();
  return EFI_SUCCESS;
}

EFI_STATUS OnCapturePopupKey(toolkit::NodeDescriptor *Descriptor, VOID *Detail) {
  if (CurrentKeyIsEscape()) CloseCapturePopup(Descriptor, Detail);
  return EFI_SUCCESS;
}

EFI_STATUS OnCaptureDriveChosen(INT64 Row, toolkit::PageListItems *Items) {
  CaptureState &capture = State();
  if (Row == kListGiveItems) {
    if (Items == nullptr) return EFI_SUCCESS;
    FillDrives();
    Items->Texts = capture.Drives.Items;
    Items->Count = capture.Drives.Count;
    return EFI_SUCCESS;
  }
  if (Row == kListEscape) {
    if (CurrentKeyIsEscape()) CloseCapturePopup(nullptr, nullptr);
    return EFI_SUCCESS;
  }
  if (Row < 0 || (UINT64)Row >= capture.Drives.Count || capture.DriveVolumes == nullptr) return EFI_SUCCESS;
  // F12 stays out until the result has been told and the list freed.
  capture.Busy = TRUE;
  WriteToVolume(capture.DriveVolumes[Row]);
  FreeDrives();
  FreeUsbVolumeList();
  HideCapturePopup();
  ShowReturnPage();
  capture.Busy = FALSE;
  return EFI_SUCCESS;
}

UINTN StartScreenCapture(UINTN, UINTN, UINTN) {
  CaptureState &capture = State();
  toolkit::PageState &pages = gToolkit.Pages;
  if (capture.Busy || (pages.ShownRoot != nullptr && pages.ShownRoot == CapturePopupRoot())) return 0;
  capture.ReturnPage = pages.ShownRoot;
  capture.ReturnFocus = pages.CurrentFocus;
  if (EFI_ERROR(BuildUsbVolumeList()) || gUsbVolumeList.UsbVolumeCount == 0) {
    FreeUsbVolumeList();
    capture.Busy = TRUE;
    MessageBoxById(kFailedTitleId, kNoDriveTextId, kMessageBoxOk, nullptr);
    capture.Busy = FALSE;
    ShowReturnPage();
    return 0;
  }
  TakeSnapshot();
  BuildCaptureDrivePage();
  if (CapturePopupRoot() == nullptr) {
    FreeUsbVolumeList();
    return 0;
  }
  toolkit::ShowPage(CapturePopupRoot(), nullptr);
  return 0;
}

VOID ReleaseScreenCapture() {
  ReleaseStaticPage(&State().Page);
  FreeDrives();
  FreeSnapshot();
}

}  // namespace vexo::pages
