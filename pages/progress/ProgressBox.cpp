// The progress box: opened, updated and closed by a long operation, each open and update drawn
// in one modal pass; the graphical PostProgressBox.
#include "pages/progress/ProgressBox.h"

#include <uefi/BoardPointer.h>

#include "engine/core/EngineGlobals.h"
#include "engine/forms/IfrAccessors.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/dialogs/TemporaryStrings.h"
#include "pages/progress/ProgressLayout.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/MainLoop.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/view/RootWidget.h"
#include "toolkit/view/View.h"

namespace vexo::pages {
namespace {

using toolkit::gToolkit;
using toolkit::ResidentPage;

// Draws a progress box one pass at a time, so that the long operation keeps control between calls.
// GraphicalProgressBox switches the toolkit to one-pass mode and calls ShowProgressBox, which
// rewrites the strings, stores the percentage, fills the labels and draws through DrawOnce. The
// page, percentage, dot count and line id live in gPages.Progress from one call to the next.
// Opening the box does not build its page: BuildProgressPage has to run first, and without a root
// nothing is drawn.
constexpr EFI_STRING_ID kTitleId = 118, kTextId = 119;
constexpr UINTN kCursorHidden = 0, kCursorShown = 2;
constexpr UINT8 kDotCycle = 4;

LayoutNode *&ProgressSlot() { return gToolkit.Session.ResidentPages[(UINTN)ResidentPage::Progress]; }

// Gives null for an unknown key or while the page has no nodes, which the callers check.
LayoutNode *FindKey(UINT32 Key) {
  StaticPage &page = gPages.Progress.Page;
  for (UINT32 i = 0; i < page.Count; ++i) {
    if (page.Nodes[i].Key == Key) return &page.Nodes[i];
  }
  return nullptr;
}

VOID SetLabel(UINT32 Key, EFI_STRING_ID Id) {
  LayoutNode *node = FindKey(Key);
  toolkit::StaticItemData *data = node != nullptr ? toolkit::StaticDataOf(node->Descriptor) : nullptr;
  if (data == nullptr) return;
  data->StringId = Id;
  if (node->DirtyLevel < toolkit::kDirtyText) node->DirtyLevel = toolkit::kDirtyText;
}

// The pointer's cursor hidden while the box is up, and the pointer told so.
VOID SetCursor(UINTN Mode) {
  // The cursor widget and the pointer device are handled apart, so either may be absent.
  toolkit::CRootWidget *root = gToolkit.Root;
  toolkit::CWidget *cursor = root != nullptr ? root->GetCursorWidget() : nullptr;
  if (cursor != nullptr && cursor->GetView() != nullptr) cursor->GetView()->SetVisible(Mode != kCursorHidden);
  BOARD_POINTER_PROTOCOL *pointer = gToolkit.PointerDevice ? gToolkit.PointerDevice->GetInterface() : nullptr;
  if (pointer != nullptr && pointer->SetCursorMode != nullptr) pointer->SetCursorMode(pointer, Mode);
}

// Each open and update reuses the same two ids in the engine's own package, so the labels keep
// their ids while the texts change.
VOID SetBoxStrings(const CHAR16 *Title, const CHAR16 *Text) {
  const auto own = (EFI_HII_HANDLE)gStartup.OwnHiiHandle;
  SetStringEveryLanguage(own, kTitleId, Title != nullptr ? Title : u"");
  SetStringEveryLanguage(own, kTextId, Text != nullptr ? Text : u"");
}

// One pass of the page, inside an outer dialog too.
VOID DrawOnce() {
  toolkit::PageState &pages = gToolkit.Pages;
  LayoutNode *root = gPages.Progress.Page.Root();
  if (root == nullptr) return;
  const BOOLEAN outerDialog = pages.ModalDialogRunning;
  pages.ModalDialogRunning = TRUE;
  toolkit::ShowPage(root, nullptr);
  toolkit::CGuiManager *manager = toolkit::GetGuiManager();
  if (manager != nullptr) manager->PrimaryHeld = FALSE;
  toolkit::RunModalLoop(manager);
  // Cleared so that the end of this pass does not also end an outer dialog's loop.
  if (manager != nullptr) manager->ModalQuitFlag = FALSE;
  pages.ModalDialogRunning = outerDialog;
}

}  // namespace

// The longest line needs 17 of the 18 places: 10 for the prefix, 2 digits, the percent sign, 3
// dots and the terminator. A percentage of 7 gives "Progress: 7%", and 100 with 2 dots gives
// "Progress: 99%..".
VOID FormatProgressLine(UINTN Percentage, UINT8 Dots, CHAR16 (&Line)[18]) {
  const CHAR16 prefix[] = u"Progress: ";
  UINTN n = 0;
  for (const CHAR16 *p = prefix; *p != 0; ++p) Line[n++] = *p;
  const UINTN shown = Percentage < 99 ? Percentage : 99;
  if (shown >= 10) Line[n++] = (CHAR16)(u'0' + shown / 10);
  Line[n++] = (CHAR16)(u'0' + shown % 10);
  Line[n++] = u'%';
  for (UINT8 i = 0; Percentage >= 100 && i < Dots && i < kDotCycle - 1; ++i) Line[n++] = u'.';
  Line[n] = 0;
}

VOID BuildProgressPage() {
  ProgressState &progress = gPages.Progress;
  if (EFI_ERROR(RebuildStaticPage(ProgressPageTable(), &progress.Page, &ProgressSlot()))) return;
  // The bar shows the percentage the box keeps.
  LayoutNode *bar = FindKey(kProgressBarKey);
  if (toolkit::StaticItemRoutines *data = bar != nullptr ? toolkit::StaticRoutinesOf(bar->Descriptor) : nullptr) {
    // The bar reads through this address, so a later update only has to store the new percentage.
    // The link belongs to the page's descriptor and is therefore set after the rebuild.
    data->Target = (UINT64)(UINTN)&progress.Percentage;
    data->TargetSize = sizeof(progress.Percentage);
  }
}

VOID ReleaseProgressPage() {
  ReleaseStaticPage(&gPages.Progress.Page);
  // The session must not keep pointing at the released root.
  ProgressSlot() = nullptr;
}

VOID SetProgressTexts(const MessageBoxTemplate *Template, EFI_STRING_ID LineId) {
  LayoutNode *root = gPages.Progress.Page.Root();
  // The sub-kind check makes sure that the root really is the progress page before its labels are
  // changed.
  if (Template == nullptr || root == nullptr || !toolkit::HasDescriptor(root->Descriptor) ||
      root->Descriptor->SubKind != kProgressRootSubKind) {
    return;
  }
  SetLabel(kProgressTitleKey, Template->TitleId);
  SetLabel(kProgressTextKey, Template->TextId);
  SetLabel(kProgressLineKey, LineId);
}

EFI_STATUS ShowProgressBox(UINTN Type, const CHAR16 *Title, const CHAR16 *Text, UINTN Percentage, VOID **Box) {
  ProgressState &progress = gPages.Progress;
  toolkit::PageState &pages = gToolkit.Pages;
  const auto operation = (ProgressOperation)Type;
  if (operation != ProgressOperation::Open && operation != ProgressOperation::Update &&
      operation != ProgressOperation::Close) {
    return EFI_SUCCESS;
  }
  // Closing draws no pass of its own; it brings back the cursor and the page that was current.
  if (operation == ProgressOperation::Close) {
    SetCursor(kCursorShown);
    toolkit::ShowPage(pages.CurrentPage, pages.CurrentFocus);
    return EFI_SUCCESS;
  }
  // The percentage changes behind a pointer, so the bar has to be marked by hand to be drawn
  // again.
  if (LayoutNode *bar = FindKey(kProgressBarKey)) bar->DirtyLevel = toolkit::kDirtyValue;
  SetBoxStrings(Title, Text);
  const MessageBoxTemplate box = MakeMessageBoxTemplate(kTitleId, kTextId);
  if (operation == ProgressOperation::Update && Box == nullptr) return EFI_UNSUPPORTED;
  // Larger values are capped before the cast; 0x100000000 would otherwise wrap to 0.
  progress.Percentage = (UINT32)(Percentage < 0xFFFFFFFFu ? Percentage : 0xFFFFFFFFu);
  if (operation == ProgressOperation::Open) {
    // No percentage line is set on opening; the first update supplies it.
    SetProgressTexts(&box, 0);
    SetCursor(kCursorHidden);
  } else {
    CHAR16 line[18];
    FormatProgressLine(Percentage, progress.Dots, line);
    // Advanced after the line is formatted, so repeated updates at 100 run through 0, 1, 2 and 3
    // dots and start again, which shows that work goes on.
    if (Percentage >= 100) progress.Dots = (UINT8)((progress.Dots + 1) % kDotCycle);
    KeepTemporaryString(&progress.LineId, line);
    SetProgressTexts(&box, progress.LineId);
  }
  DrawOnce();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GraphicalProgressBox(UINTN Operation, CHAR16 *Title, CHAR16 *Text, CHAR16 *, UINTN Percentage,
                                       VOID **Box, ExitKeyRecord *) {
  if (gST == nullptr || gST->ConOut == nullptr) return EFI_NOT_READY;
  // The earlier value is put back afterwards, so a modal loop around this call keeps its own mode.
  const UINT8 onePass = gToolkit.OnePassFlag;
  gToolkit.OnePassFlag = 1;
  const EFI_STATUS status = ShowProgressBox(Operation, Title, Text, Percentage, Box);
  gToolkit.OnePassFlag = onePass;
  return status;
}

}  // namespace vexo::pages
