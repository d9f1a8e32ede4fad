// A popup or dialog closed (event 13): the date and time questions refresh, the dialogs' items
// tell their pages, the save confirmations ask, and closing the frame's page item goes back a
// page (or asks whether to quit at the top).
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"

namespace vexo::toolkit {
namespace {

constexpr UINT32 kFramePageItem = 65556;
constexpr UINT32 kSaveAndExitItem = 65616;
constexpr UINT32 kSaveAndExitItemB = 65649;
constexpr UINT32 kAskedValueItem = 65577;
constexpr UINT32 kNotifyOnClose[] = {266246, 266247, 266248, 65612, 65613};
constexpr UINT32 kReturnOnClose[] = {65564, 65563, 65792, 65856, 65566, 65578};
constexpr UINT16 kListFormId = 10003;
constexpr UINT32 kActionSaveAndExit = 15;
constexpr UINT32 kActionSaveAndExitB = 24;
// The value routine's question "what would you show?" on closing.
constexpr INTN kAskValue = -2;

template <UINTN N>
BOOLEAN Contains(const UINT32 (&List)[N], UINT32 Value) {
  for (UINT32 entry : List) {
    if (entry == Value) return TRUE;
  }
  return FALSE;
}

VOID ShowCurrentPageAgain() {
  PageState &pages = gToolkit.Pages;
  if (pages.CurrentPage != nullptr) ShowPage(pages.CurrentPage, pages.CurrentFocus);
}

VOID EndDialogOrShowPage() {
  if (gToolkit.Pages.ModalDialogRunning) {
    EndModalDialog();
  } else {
    ShowCurrentPageAgain();
  }
}

const SetupPage *CurrentEnginePage() { return PageAt(gForms.Tables, gToolkit.Pages.EnginePageIndex); }

// Back from a question page: the search left at a top page, then the list page the form
// pages return to, the parent page, or at the top the quit question.
VOID CloseFramePage() {
  const SetupPage *page = CurrentEnginePage();
  if (page == nullptr) return;
  if (page->ParentPageId == 0) {
    ClearSearchState();
    if (gToolkit.Pages.ModalDialogRunning) EndModalDialog();
    ShowCurrentPageAgain();
  }
  NoteFormPageReturn();
  if (FormPagesReturnToList()) {
    UINTN index = 0;
    if (FindPageByFormId(kListFormId, &index) != nullptr) ShowFormPage((UINT16)index);
    return;
  }
  GoBackFromFormPage();
}

}  // namespace

VOID OnPopupClosed(NodeDescriptor *Descriptor) {
  if (SetupControl *control = EngineControlOf(Descriptor)) {
    const auto type = (ControlType)control->ControlType;
    if (type == ControlType::Date || type == ControlType::Time) {
      RefreshAfterValueChange();
      return;
    }
    // The popup list's list bound to an engine control closes as its own list does.
    if (LayoutNode *popup = ResidentPageRoot(2); popup == nullptr || gToolkit.Pages.ShownRoot != popup) return;
  } else if (Descriptor->Kind != kDescriptorStaticItem) {
    return;
  }
  const UINT32 role = Descriptor->SubKind;
  if (Contains(kNotifyOnClose, role)) {
    RunStaticRoutine(Descriptor, StaticRoutine::Notify, nullptr);
  } else if (role == kAskedValueItem) {
    RunStaticRoutine(Descriptor, StaticRoutine::Value, (VOID *)kAskValue);
  } else if (role == kSaveAndExitItem) {
    AskSaveAndExitSetup(kActionSaveAndExit);
  } else if (role == kSaveAndExitItemB) {
    AskSaveAndExitSetup(kActionSaveAndExitB);
  } else if (role == kFramePageItem) {
    CloseFramePage();
  } else if (Contains(kReturnOnClose, role)) {
    EndDialogOrShowPage();
  } else if (LayoutNode *popup = ResidentPageRoot(2); popup != nullptr && gToolkit.Pages.ShownRoot == popup) {
    // Only a popup list closes this way: its state goes with it.
    popup->DirtyLevel = kDirtyValue;
    EndModalDialog();
    ShowCurrentPageAgain();
  }
}

}  // namespace vexo::toolkit
