// The message box's page, its texts and buttons, the modal run and its three wrappers.
#include "pages/dialogs/MessageBox.h"

#include "engine/text/PostTextPopups.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/dialogs/MessageBoxActions.h"
#include "pages/dialogs/MessageBoxLayout.h"
#include "pages/dialogs/TemporaryStrings.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/MainLoop.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"

namespace vexo::pages {
namespace {

using toolkit::gToolkit;
using toolkit::NodeDescriptor;
using toolkit::ResidentPage;
using toolkit::StaticItemData;

constexpr EFI_STRING_ID kOkText = 56, kCancelText = 57, kYesText = 58, kNoText = 59;

// Returns a reference so that building and releasing the page can assign the slot through it.
LayoutNode *&MessageBoxSlot() { return gToolkit.Session.ResidentPages[(UINTN)ResidentPage::MessageBox]; }

BOOLEAN IsMessageBoxPage(const LayoutNode *Root) {
  return Root != nullptr && toolkit::HasDescriptor(Root->Descriptor) &&
         Root->Descriptor->SubKind == kMessageBoxRootSubKind;
}

// A null Action marks a label, whose action code is left alone. The dirty level is only raised, so
// a stronger redraw already pending is not weakened to a text update.
VOID SetButtonOrLabel(LayoutNode *Node, EFI_STRING_ID Text, const UINT32 *Action) {
  StaticItemData *data = toolkit::StaticDataOf(Node->Descriptor);
  if (data == nullptr) return;
  data->StringId = Text;
  if (Action != nullptr) data->ActionCode = *Action;
  if (Node->DirtyLevel < toolkit::kDirtyText) Node->DirtyLevel = toolkit::kDirtyText;
}

// The four texts and the action of the page's children by own key.
VOID FillMessageBox(EFI_STRING_ID Title, EFI_STRING_ID Text, EFI_STRING_ID OkText, EFI_STRING_ID CancelText,
                    UINT32 Action) {
  LayoutNode *root = MessageBoxRoot();
  if (!IsMessageBoxPage(root)) return;
  MessageBoxState::Fill &shown = gPages.MessageBox.Shown;
  // OneButton is carried over from the old fill because it describes the tree, not the texts; the
  // right side is evaluated before the assignment overwrites it.
  shown = {Title, Text, OkText, CancelText, Action, shown.OneButton};
  for (LayoutNode *child = root->FirstChild; child != nullptr; child = child->NextSibling) {
    switch (child->Key) {
      case kMessageBoxTitleKey: SetButtonOrLabel(child, Title, nullptr); break;
      case kMessageBoxTextKey: SetButtonOrLabel(child, Text, nullptr); break;
      // Both buttons get the same code. Which one was pressed is known from the routine that runs,
      // RunMessageBoxAction or OnMessageBoxCancel.
      case kMessageBoxOkKey: SetButtonOrLabel(child, OkText, &Action); break;
      case kMessageBoxCancelKey: SetButtonOrLabel(child, CancelText, &Action); break;
      default: break;
    }
  }
}

// The page built again with the Ok button alone, at its own x.
VOID BuildOneButtonPage() {
  BuildMessageBoxPage();
  LayoutNode *root = MessageBoxRoot();
  if (!IsMessageBoxPage(root)) return;
  LayoutNode *ok = toolkit::FindNodeById(root, kMessageBoxOkStyle);
  LayoutNode *cancel = toolkit::FindNodeById(root, kMessageBoxCancelStyle);
  if (ok == nullptr) return;
  if (cancel != nullptr) toolkit::RemoveChildNode(root, cancel);
  // The styles must be applied after this change, or the button would keep its two-button place.
  // Its Key stays the same, so FillMessageBox still finds it.
  ok->StyleId = kMessageBoxOkAloneStyle;
  toolkit::ApplyStyleTable(root, MessageBoxPageTable().Styles);
  // Set last, because BuildMessageBoxPage clears the whole fill record.
  gPages.MessageBox.Shown.OneButton = TRUE;
}

// An outer message box that a nested one covered shows what it showed before.
VOID RestoreFill(const MessageBoxState::Fill &Fill) {
  // A two-button outer box is rebuilt only if the nested one left the Ok-only layout behind;
  // otherwise new texts are enough. The fill comes after the build, since a new tree starts with
  // an empty record.
  if (Fill.OneButton) {
    BuildOneButtonPage();
  } else if (gPages.MessageBox.Shown.OneButton) {
    BuildMessageBoxPage();
  }
  FillMessageBox(Fill.Title, Fill.Text, Fill.OkText, Fill.CancelText, Fill.Action);
}

// The kNoAnswer start value shows whether the text box really answered. A null template or a run
// without an answer counts as Cancel.
UINT8 RunTextMessageBox(const MessageBoxTemplate *Template, UINT8 Style) {
  UINT8 answer = kNoAnswer;
  if (Template != nullptr) RunModalMessageBox(Template, Style, &answer);
  return answer == kNoAnswer ? kAnswerCancel : answer;
}

UINT8 RunWithAnswer(const MessageBoxTemplate &Template, UINT8 Style, UINT8 *Answer) {
  const UINT8 answer = RunMessageBox(&Template, Style);
  if (Answer != nullptr) *Answer = answer;
  return answer;
}

}  // namespace

LayoutNode *MessageBoxRoot() { return gPages.MessageBox.Page.Root(); }

VOID ReleaseRetiredPages() {
  for (StaticPage &page : gPages.MessageBox.Retired) ReleaseStaticPage(&page);
}

// The replaced tree is released, or hidden and kept while a routine of its buttons runs.
VOID RetireMessageBoxPage(StaticPage *Page) {
  // A nonzero depth means a button's routine is still on the call stack and its widget belongs to
  // this tree. The tree then moves to a free slot, recognised by null Nodes, and is freed by a
  // later call made at depth zero or by ReleaseMessageBoxPage.
  MessageBoxState &box = gPages.MessageBox;
  if (box.RoutineDepth == 0) {
    ReleaseRetiredPages();
    ReleaseStaticPage(Page);
    return;
  }
  for (StaticPage &slot : box.Retired) {
    if (slot.Nodes != nullptr) continue;
    LayoutNode *root = Page->Root();
    if (root->Widget != nullptr && root->Widget->GetView() != nullptr) root->Widget->GetView()->SetVisible(FALSE);
    // Ownership moves to the slot; emptying the source keeps the same nodes from being released
    // twice.
    slot = *Page;
    *Page = {};
    return;
  }
  ReleaseStaticPage(Page);
}

VOID BuildMessageBoxPage() {
  MessageBoxState &box = gPages.MessageBox;
  toolkit::PageState &pages = gToolkit.Pages;
  StaticPage fresh;
  // The new tree is built before the old one is touched, so a failed build leaves the previous
  // page and its slot in use.
  if (EFI_ERROR(BuildStaticPage(MessageBoxPageTable(), &fresh))) return;
  RetireMessageBoxPage(&box.Page);
  box.Page = fresh;
  pages.WidgetTreeChanged = TRUE;
  // The record describes the tree that was just replaced; the new one has no texts yet and both
  // buttons.
  box.Shown = {};
  MessageBoxSlot() = box.Page.Root();
}

VOID ReleaseMessageBoxPage() {
  ReleaseRetiredPages();
  ReleaseStaticPage(&gPages.MessageBox.Page);
  MessageBoxSlot() = nullptr;
}

VOID SetMessageBoxTexts(const MessageBoxTemplate *Template, UINT32 Action) {
  if (Template == nullptr) return;
  FillMessageBox(Template->TitleId, Template->TextId, kOkText, kCancelText, Action);
}

VOID ShowMessageBoxAction(const MessageBoxTemplate &Template, UINT32 Action) {
  LayoutNode *root = MessageBoxRoot();
  // Without a built page the question is dropped and its action doesn't run.
  if (root == nullptr) return;
  SetMessageBoxTexts(&Template, Action);
  toolkit::ShowPage(root, nullptr);
}

UINT8 RunMessageBox(const MessageBoxTemplate *Template, UINT8 Style) {
  // Without the page (no graphical session built it) nothing could answer a modal loop: the
  // text box asks instead.
  if (MessageBoxRoot() == nullptr) return RunTextMessageBox(Template, Style);
  toolkit::PageState &pages = gToolkit.Pages;
  toolkit::CGuiManager *manager = toolkit::GetGuiManager();
  MessageBoxState &box = gPages.MessageBox;
  // An outer modal dialog goes on after this one: its flag and page come back.
  const BOOLEAN outerDialog = pages.ModalDialogRunning;
  LayoutNode *outerPage = pages.ShownRoot;
  // Decided before any build, because rebuilding changes MessageBoxRoot and the comparison would
  // then fail for an outer message box.
  const BOOLEAN outerWasBox = outerDialog && outerPage != nullptr && outerPage == MessageBoxRoot();
  // Taken as a copy, since filling the nested box overwrites the shared record.
  const MessageBoxState::Fill outerFill = box.Shown;

  pages.ModalDialogRunning = TRUE;
  // Leaving the loop without pressing a button, as with Esc, therefore counts as Cancel.
  box.Answer = kAnswerCancel;
  if (Style == kMessageBoxOk) {
    BuildOneButtonPage();
    SetMessageBoxTexts(Template, kActionModalAnswer);
  } else if (Style == kMessageBoxYesNo) {
    if (Template != nullptr) FillMessageBox(Template->TitleId, Template->TextId, kYesText, kNoText, kActionModalAnswer);
  } else {
    SetMessageBoxTexts(Template, kActionModalAnswer);
  }
  if (LayoutNode *root = MessageBoxRoot()) toolkit::ShowPage(root, nullptr);
  // A press begun before the dialog does not act on it.
  if (manager != nullptr) manager->PrimaryHeld = FALSE;
  toolkit::RunModalLoop(manager);
  // The nested and outer loops share this flag; left set, it would end the outer dialog as well.
  if (manager != nullptr) manager->ModalQuitFlag = FALSE;

  // Saved before the outer box is restored, which resets the shared answer to Cancel.
  const UINT8 answer = (UINT8)box.Answer;
  if (outerWasBox) {
    // The outer box is not answered yet.
    RestoreFill(outerFill);
    box.Answer = kAnswerCancel;
    toolkit::ShowPage(MessageBoxRoot(), nullptr);
  } else if (outerDialog && outerPage != nullptr) {
    toolkit::ShowPage(outerPage, nullptr);
  } else {
    // With no outer dialog the page under the box returns with its focus; showing the box did not
    // change CurrentPage.
    toolkit::ShowPage(pages.CurrentPage, pages.CurrentFocus);
  }
  pages.ModalDialogRunning = outerDialog;
  // The next use has both buttons again.
  if (Style == kMessageBoxOk && !outerWasBox) BuildMessageBoxPage();
  return answer;
}

EFI_STATUS MessageBoxWithText(EFI_STRING_ID TitleId, const CHAR16 *Text, UINT8 Style, UINT8 *Answer) {
  if (Text == nullptr) return EFI_INVALID_PARAMETER;
  MessageBoxTemplate &tmpl = gPages.MessageBox.WithText;
  // The stored id is passed back in on each call, so the string is reused instead of the package
  // growing with every message.
  KeepTemporaryString(&tmpl.TextId, Text);
  tmpl.TitleId = TitleId;
  tmpl.HiiHandle = kOwnStringPackage;
  RunWithAnswer(tmpl, Style, Answer);
  return EFI_SUCCESS;
}

EFI_STATUS MessageBoxById(EFI_STRING_ID TitleId, EFI_STRING_ID TextId, UINT8 Style, UINT8 *Answer) {
  MessageBoxTemplate &tmpl = gPages.MessageBox.ById;
  tmpl = MakeMessageBoxTemplate(TitleId, TextId);
  RunWithAnswer(tmpl, Style, Answer);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI MessageBoxWithTexts(CHAR16 *Title, CHAR16 *Text, UINT8 BoxType, UINT8 *Result) {
  if (Text == nullptr) return EFI_INVALID_PARAMETER;
  MessageBoxTemplate &tmpl = gPages.MessageBox.WithTexts;
  // A box without a title keeps the title's id for the next one.
  EFI_STRING_ID &titleId = gPages.MessageBox.WithTextsTitleId;
  // After a titled box, an untitled one shows title id 0 while titleId keeps its value, and the
  // next titled box reuses it. A title that can't be stored is also shown as id 0.
  const BOOLEAN titled = Title != nullptr && KeepTemporaryString(&titleId, Title);
  KeepTemporaryString(&tmpl.TextId, Text);
  tmpl.TitleId = titled ? titleId : 0;
  tmpl.HiiHandle = kOwnStringPackage;
  RunWithAnswer(tmpl, BoxType, Result);
  return EFI_SUCCESS;
}

}  // namespace vexo::pages
