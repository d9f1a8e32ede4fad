// The edit-box dialog: built at each showing over the caller's buffer, run modally; the field's
// commit writes the buffer, Cancel leaves it.
#include "pages/editbox/EditBox.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/EngineAction.h"
#include "pages/PagesState.h"
#include "pages/editbox/EditBoxLayout.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/MainLoop.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/view/Widget.h"

namespace vexo::pages {
namespace {

using toolkit::gToolkit;
using toolkit::NodeDescriptor;

// The title and prompt rows of the layout name these same ids, so rewriting the two strings
// changes the labels without touching the table.
constexpr EFI_STRING_ID kTitleId = 503, kPromptId = 504;

// The package's string written into the driver's own string of the id, in every language.
VOID CopyIntoOwnString(EFI_HII_HANDLE Package, EFI_STRING_ID From, EFI_STRING_ID Into) {
  CHAR16 *text = nullptr;
  UINTN size = 0;
  // When the lookup fails, the own string keeps the text it had.
  if (EFI_ERROR(GetHiiStringAlloc(Package, From, &size, &text)) || text == nullptr) return;
  // The text goes in as an argument of %s, so a percent sign inside it is not taken as a format.
  SetHiiStringPrintf((EFI_HII_HANDLE)gStartup.OwnHiiHandle, Into, u"%s", text);
  FreeAndClear(&text);
}

LayoutNode *FieldNode() { return toolkit::FindNodeById(gPages.EditBox.Page.Root(), kEditBoxFieldStyle); }

// Ends the modal loop by flag and puts the current page back. ShowEditBox shows the outer dialog's
// page afterwards if there was one.
VOID EndDialog() {
  toolkit::PageState &pages = gToolkit.Pages;
  if (pages.ModalDialogRunning) {
    if (toolkit::CGuiManager *manager = toolkit::GetGuiManager()) manager->ModalQuitFlag = TRUE;
  }
  toolkit::ShowPage(pages.CurrentPage, pages.CurrentFocus);
}

}  // namespace

// Reads the buffer and length from the shared state, so ShowEditBox sets both before calling.
// Without a buffer the field is left with no target.
VOID BuildEditBoxPage() {
  EditBoxState &box = gPages.EditBox;
  if (EFI_ERROR(RebuildStaticPage(EditBoxPageTable(), &box.Page, nullptr))) return;
  // The field edits the caller's buffer: at most Length characters and the terminator.
  LayoutNode *field = FieldNode();
  toolkit::StaticItemRoutines *data = field != nullptr ? toolkit::StaticRoutinesOf(field->Descriptor) : nullptr;
  if (data != nullptr && box.Buffer != nullptr) {
    data->Target = (UINT64)(UINTN)box.Buffer;
    // The size is in bytes: a Length of 20 gives (20 + 1) * 2 = 42.
    data->TargetSize = (UINT32)((box.Length + 1) * sizeof(CHAR16));
  }
}

VOID ReleaseEditBoxPage() { ReleaseStaticPage(&gPages.EditBox.Page); }

VOID ShowEditBox(EFI_HII_HANDLE Package, EFI_STRING_ID TitleId, EFI_STRING_ID PromptId, CHAR16 *Buffer,
                 UINTN Length) {
  if (Buffer == nullptr) return;
  EditBoxState &box = gPages.EditBox;
  toolkit::PageState &pages = gToolkit.Pages;
  box.Buffer = Buffer;
  box.Length = Length;
  // Both values are saved before anything changes, because the box can open on top of another
  // dialog that must get its page and its modal state back.
  const BOOLEAN outerDialog = pages.ModalDialogRunning;
  LayoutNode *outerPage = pages.ShownRoot;
  pages.ModalDialogRunning = TRUE;
  if (Package != nullptr) {
    CopyIntoOwnString(Package, TitleId, kTitleId);
    CopyIntoOwnString(Package, PromptId, kPromptId);
  }
  BuildEditBoxPage();
  LayoutNode *root = box.Page.Root();
  toolkit::CGuiManager *manager = toolkit::GetGuiManager();
  if (root != nullptr) {
    LayoutNode *field = FieldNode();
    toolkit::ShowPage(root, field != nullptr ? field->Descriptor : nullptr);
    if (manager != nullptr) manager->PrimaryHeld = FALSE;
    toolkit::RunModalLoop(manager);
    // Cleared here so that the request which ended this loop does not also end an outer dialog's
    // loop.
    if (manager != nullptr) manager->ModalQuitFlag = FALSE;
  }
  // An outer dialog's page is not the current page, so it has to be shown from the saved root. If
  // the saved root is this box's own page, the current page is shown instead.
  if (outerDialog && outerPage != nullptr && outerPage != root) {
    toolkit::ShowPage(outerPage, nullptr);
  } else {
    toolkit::ShowPage(pages.CurrentPage, pages.CurrentFocus);
  }
  pages.ModalDialogRunning = outerDialog;
  // The buffer is borrowed for the length of this call, so the state lets go of it.
  box.Buffer = nullptr;
  box.Length = 0;
}

// Sends the field an Enter key so that its own commit writes the buffer. That commit already runs
// CloseEditBox, and the EndDialog below covers the case where there is no field or widget; a
// second run sets the same flag and shows the same page.
EFI_STATUS OnEditBoxOk(NodeDescriptor *, VOID *) {
  LayoutNode *field = FieldNode();
  if (field != nullptr && field->Widget != nullptr) {
    static_cast<toolkit::CSetupItem *>(field->Widget)->OnKey((UINT32)EngineAction::Enter);
  }
  EndDialog();
  return EFI_SUCCESS;
}

// Shared by the field's commit and the Cancel button. It writes nothing itself, which is why
// Cancel leaves the buffer alone.
EFI_STATUS CloseEditBox(NodeDescriptor *, VOID *) {
  EndDialog();
  return EFI_SUCCESS;
}

}  // namespace vexo::pages
