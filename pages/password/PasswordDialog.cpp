// The password dialog's page, its binding to a question, the typed texts and its buttons. The
// typed texts live in the dialog's state, never in a descriptor or an HII string, and are wiped
// before they are freed.
#include "pages/password/PasswordDialog.h"

#include "engine/callbacks/PasswordQuestions.h"
#include "engine/core/Memory.h"
#include "engine/core/SecureWipe.h"
#include "engine/core/SystemServices.h"
#include "engine/forms/IfrAccessors.h"
#include "lib/Utf16.h"
#include "boot/security/HddSecurityState.h"
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/dialogs/MessageBox.h"
#include "pages/dialogs/MessageBoxActions.h"
#include "pages/password/PasswordBoxes.h"
#include "pages/password/PasswordLayout.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/items/SetupItem.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"

namespace vexo::pages {
namespace {

using toolkit::gToolkit;
using toolkit::ResidentPage;

constexpr EFI_STRING_ID kErrorTitle = 71, kWarningTitle = 72;
constexpr EFI_STRING_ID kInvalidPasswordText = 20, kClearPasswordText = 70, kWrongCurrentText = 175;
// The code a box receives for Backspace; it is acted on and never stored as a character.
constexpr CHAR16 kBackspace = 12;
constexpr UINT32 kHiddenState = 2;

// Returned by reference, so the same expression reads the slot, clears it, and gives
// RebuildStaticPage its address.
LayoutNode *&PasswordSlot() { return gToolkit.Session.ResidentPages[(UINTN)ResidentPage::Password]; }

// Frees the descriptor together with its Data, so it must never get a node that points into
// dialog.Bound: there Data is the question's control and the descriptor is a member of the state,
// not an allocation.
VOID FreeOwnDescriptor(LayoutNode *Node) {
  if (!toolkit::HasDescriptor(Node->Descriptor)) return;
  FreeAndClear(&Node->Descriptor->Data);
  FreeAndClear(&Node->Descriptor->TextCache);
  FreeAndClear(&Node->Descriptor);
}

// The boxes of the tree give up their bindings (and the builder's descriptors they still hold),
// so that releasing the tree frees nothing of the question's.
VOID DropBindings(LayoutNode *Root) {
  PasswordDialogState &dialog = gPages.Password;
  ForEachPasswordBox(Root, [&](LayoutNode *Node, UINTN Index) {
    if (Node->Descriptor != &dialog.Bound[Index]) FreeOwnDescriptor(Node);
    Node->Descriptor = toolkit::NoDescriptor();
  });
  // Only the caches are freed here. Data points to the question's control, which the dialog does
  // not own, so resetting the entry just forgets it.
  for (toolkit::NodeDescriptor &bound : dialog.Bound) {
    FreeAndClear(&bound.TextCache);
    FreeAndClear(&bound.OptionList);
    bound = {};
  }
}

// One TypedSize serves all three buffers. That holds because binding wipes them before the
// question, and with it the capacity, can change.
VOID WipeTyped() {
  PasswordDialogState &dialog = gPages.Password;
  for (CHAR16 *&typed : dialog.Typed) {
    WipeMemory(typed, dialog.TypedSize);
    FreeAndClear(&typed);
  }
}

// Null for anything but a password question, which lets callers reject other descriptors with one
// test.
SetupControl *PasswordControlOf(const NodeDescriptor *Descriptor) {
  SetupControl *control = toolkit::EngineControlOf(Descriptor);
  return control != nullptr && control->ControlType == (UINT16)ControlType::Password ? control : nullptr;
}

VOID Hide(LayoutNode *Node) {
  if (Node == nullptr) return;
  Node->DirtyLevel = toolkit::kDirtyClean;
  if (Node->Widget != nullptr) static_cast<toolkit::CSetupItem *>(Node->Widget)->SetState(kHiddenState);
}

// Marks the node itself and its whole subtree.
VOID SetDirty(LayoutNode *Node) {
  if (Node == nullptr) return;
  Node->DirtyLevel = toolkit::kDirtyValue;
  for (LayoutNode *child = Node->FirstChild; child != nullptr; child = child->NextSibling) SetDirty(child);
}

VOID ShowCurrentPage() {
  toolkit::PageState &pages = gToolkit.Pages;
  toolkit::ShowPage(pages.CurrentPage, pages.CurrentFocus);
}

}  // namespace

VOID BuildPasswordPage() {
  PasswordDialogState &dialog = gPages.Password;
  WipeTyped();
  // Needs the old tree still standing to find its boxes, so it comes before the rebuild. With
  // Control cleared too, Ok gets EFI_NOT_READY from the check until the dialog is bound again.
  DropBindings(dialog.Page.Root());
  dialog.Control = nullptr;
  RebuildStaticPage(PasswordPageTable(), &dialog.Page, &PasswordSlot());
}

VOID ReleasePasswordPage() {
  PasswordDialogState &dialog = gPages.Password;
  WipeTyped();
  DropBindings(dialog.Page.Root());
  dialog.Control = nullptr;
  // Compared before the release, while Root() still names this tree; a slot that holds another
  // page is left alone.
  if (PasswordSlot() == dialog.Page.Root()) PasswordSlot() = nullptr;
  ReleaseStaticPage(&dialog.Page);
}

VOID BindPasswordDialog(LayoutNode *Root, NodeDescriptor *Descriptor) {
  PasswordDialogState &dialog = gPages.Password;
  if (Root == nullptr || Root != dialog.Page.Root()) return;
  SetupControl *control = PasswordControlOf(Descriptor);
  // A retry after an error may come without a password descriptor; the question bound before is
  // then used again.
  if (control == nullptr) control = dialog.Control;
  if (control == nullptr) return;
  // Must precede the new Control: the buffers were sized for the old question.
  WipeTyped();
  dialog.Control = control;
  SetDirty(Root);
  ForEachPasswordBox(Root, [&](LayoutNode *Node, UINTN Index) {
    toolkit::NodeDescriptor &bound = dialog.Bound[Index];
    // On the first bind after a build the box still holds the builder's descriptor, which is
    // freed. On a later bind it already points to its entry in Bound, and only the caches below
    // are renewed.
    if (Node->Descriptor != &bound) FreeOwnDescriptor(Node);
    FreeAndClear(&bound.TextCache);
    FreeAndClear(&bound.OptionList);
    bound = {};
    bound.Kind = toolkit::kDescriptorEngineControl;
    bound.SubKind = toolkit::kSubKindValue;
    bound.Data = control;
    // All three boxes share one control, so the address of the Bound entry is what tells them
    // apart; PasswordBoxIndexOf relies on it. It has to be set before BindNodeWidget, which is
    // given only the node.
    Node->Descriptor = &bound;
    toolkit::BindNodeWidget(Node);
  });
  dialog.Installed = HasStoredPassword(&dialog.Bound[0]);
  // Runs after SetDirty and the binding, since Hide sets the level of these nodes back to clean.
  // The row is reached as the box's parent, so the layout must keep the box directly under its
  // row.
  if (!dialog.Installed) {
    LayoutNode *box = FindPasswordBox(Root, 0);
    LayoutNode *row = box != nullptr ? box->Parent : nullptr;
    Hide(box);
    Hide(row);
    Hide(toolkit::FindNodeById(Root, kCurrentLabelKey));
  }
}

VOID TypePasswordCharacter(LayoutNode *Root, NodeDescriptor *Descriptor, CHAR16 Character) {
  PasswordDialogState &dialog = gPages.Password;
  if (Root == nullptr || Root != dialog.Page.Root() || !toolkit::HasDescriptor(Descriptor)) return;
  const INTN index = PasswordBoxIndexOf(Root, Descriptor);
  SetupControl *control = PasswordControlOf(Descriptor);
  // A key for a descriptor outside the three boxes, or for a question other than the bound one, is
  // dropped.
  if (index < 0 || control == nullptr || control != dialog.Control) return;
  const UINTN capacity = PasswordCapacity(control);
  if (capacity == 0) return;
  CHAR16 *&typed = dialog.Typed[index];
  if (typed == nullptr) {
    // Allocated at the first key, with room for a terminator. A maximum of 20 and a field 40 bytes
    // wide give min(20, 40 / 2) = 20 characters, so (20 + 1) * 2 = 42 bytes.
    dialog.TypedSize = (capacity + 1) * sizeof(CHAR16);
    typed = static_cast<CHAR16 *>(AllocateZeroPool(dialog.TypedSize));
    if (typed == nullptr) return;
  }
  const UINTN length = StrnLen16(typed, capacity);
  // Zeroing the last character shortens the text: "abc" has length 3, typed[2] becomes 0 and "ab"
  // remains. On an empty text nothing happens.
  if (Character == kBackspace) {
    if (length > 0) typed[length - 1] = 0;
  } else if (length < capacity) {
    // No terminator is written: the buffer starts zeroed and Backspace zeroes what it removes, so
    // the next cell is already 0. A full buffer ignores the key.
    typed[length] = Character;
  }
}

VOID ClearPasswordBoxes(LayoutNode *Root) {
  WipeTyped();
  // The widgets' own edit buffers go with a fresh (empty) value.
  ForEachPasswordBox(Root, [](LayoutNode *Node, UINTN) {
    if (Node->Widget != nullptr && toolkit::HasDescriptor(Node->Descriptor)) toolkit::RefreshNodeText(Node);
  });
}

EFI_STATUS OnPasswordDialogOk(NodeDescriptor *Descriptor, VOID *) {
  if (Descriptor == toolkit::NoDescriptor()) return EFI_SUCCESS;
  LayoutNode *root = gPages.Password.Page.Root();
  PasswordResult result = PasswordResult::None;
  // When the check cannot run, the dialog stays as it is, typed texts included.
  if (EFI_ERROR(CheckPasswordDialog(root, &result))) return EFI_SUCCESS;
  toolkit::PageState &pages = gToolkit.Pages;
  switch (result) {
    case PasswordResult::Stored:
      // Each handled result empties the boxes before another page or message box comes up, so no
      // typed text outlives the check.
      ClearPasswordBoxes(root);
      // Refreshed before it is shown again, so that its rows reflect the new password.
      if (pages.CurrentPage != nullptr) toolkit::RefreshPageRows(pages.CurrentPage, TRUE);
      ShowCurrentPage();
      break;
    case PasswordResult::ClearRequested:
      // Only asks: the stored password stays until the message box's action runs. Control stays
      // bound, so that action still knows its question.
      ClearPasswordBoxes(root);
      ShowMessageBoxAction(MakeMessageBoxTemplate(kWarningTitle, kClearPasswordText), kActionClearPassword);
      break;
    case PasswordResult::Invalid:
      ClearPasswordBoxes(root);
      ShowMessageBoxAction(MakeMessageBoxTemplate(kErrorTitle, kInvalidPasswordText), kActionRetryPassword);
      break;
    case PasswordResult::WrongCurrent:
      ClearPasswordBoxes(root);
      ShowMessageBoxAction(MakeMessageBoxTemplate(kErrorTitle, kWrongCurrentText), kActionRetryPassword);
      break;
    default: break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS OnPasswordDialogCancel(NodeDescriptor *Descriptor, VOID *) {
  if (Descriptor == toolkit::NoDescriptor()) return EFI_SUCCESS;
  // Nothing has been stored at this point, so wiping the texts is all there is to undo.
  ClearPasswordBoxes(gPages.Password.Page.Root());
  ShowCurrentPage();
  return EFI_SUCCESS;
}

// Action 19: the typed texts go before the dialog is bound again.
VOID ClearPasswordDialogText() { ClearPasswordBoxes(gPages.Password.Page.Root()); }

// Action 18: the setup's own (or another driver's) password question cleared; a drive question
// never asks for it (its empty new password is judged by the limits).
VOID ClearBoundPassword() {
  SetupControl *control = gPages.Password.Control;
  if (control == nullptr || control->VariableIndex == kDrivePasswordIndex) return;
  // The question comes from the dialog's state because the typed texts are already gone; a
  // zero-length text stands for no password.
  const EFI_STATUS status = StorePasswordQuestion(control, u"", 0);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Password question %d not cleared: %r\n", control->QuestionId, status);
  RefreshHddSecurityPage();
}

}  // namespace vexo::pages

namespace vexo::toolkit {

// The toolkit's names for the dialog's entry points; both forward unchanged, and the checks on
// root and descriptor are made in the pages functions.
VOID SetPasswordDialogData(LayoutNode *Root, NodeDescriptor *Descriptor) { pages::BindPasswordDialog(Root, Descriptor); }

VOID PasswordDialogKey(LayoutNode *Root, NodeDescriptor *Descriptor, CHAR16 Character) {
  pages::TypePasswordCharacter(Root, Descriptor, Character);
}

}  // namespace vexo::toolkit
