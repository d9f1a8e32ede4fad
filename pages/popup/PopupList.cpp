// The popup list: the caller's items copied with the shown ones first, the dialog built over its
// slot and run modally, the choice an entry's activation makes, and the graphical PostPopupMenu.
#include "pages/popup/PopupList.h"

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/MessageBoxPresets.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/dialogs/MessageBox.h"
#include "pages/dialogs/MessageBoxActions.h"
#include "pages/dialogs/TemporaryStrings.h"
#include "pages/popup/PopupListChoice.h"
#include "pages/popup/PopupListData.h"
#include "pages/popup/PopupListLayout.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/MainLoop.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/nodes/ValueRecord.h"

namespace vexo::pages {
namespace {

using toolkit::gToolkit;
using toolkit::NodeDescriptor;
using toolkit::ResidentPage;

// Runs a modal list over a caller's items and reports which one was picked. ShowPopupList copies
// the items with the shown ones in front and calls RunPopupList, which keeps their string ids in
// gPages.PopupList, builds the page and stays in the modal loop. PopupListEntries turns those ids
// into rows, and TakePopupListChoice stores a row index and raises the quit flag. ShowPopupList
// then maps that position back to the caller's own index. The result stays in the shared state
// until the next ForgetChoice, so it has to be read before another popup starts.
constexpr EFI_STRING_ID kUnnamedItemId = 1;
constexpr EFI_STRING_ID kNoString = 0xFFFF;
constexpr UINTN kFormatRecordSize = 64;
constexpr UINT32 kFormatFlags = 1;

BOOLEAN IsHidden(const PopupItem &Item) {
  return Item.State == (UINT8)PopupItemState::Hidden || Item.State == (UINT8)PopupItemState::HiddenExitKey;
}

LayoutNode *&PopupSlot() { return gToolkit.Session.ResidentPages[(UINTN)ResidentPage::PopupList]; }

// Position 0 is also a valid choice, so ChosenFlag is what tells the first row from no choice at
// all.
VOID ForgetChoice() {
  PopupListState &popup = gPages.PopupList;
  FreeAndClear(&popup.ShownIds);
  popup.ShownCount = 0;
  popup.Chosen = 0;
  popup.ChosenFlag = FALSE;
}

VOID EndModal() {
  if (toolkit::CGuiManager *manager = toolkit::GetGuiManager()) manager->ModalQuitFlag = TRUE;
}

VOID SetLabel(LayoutNode *Node, EFI_STRING_ID Id) {
  toolkit::StaticItemData *data = toolkit::StaticDataOf(Node->Descriptor);
  if (data == nullptr) return;
  data->StringId = Id;
  // The level is only raised, so a stronger update already pending on the node is not lost.
  if (Node->DirtyLevel < toolkit::kDirtyText) Node->DirtyLevel = toolkit::kDirtyText;
}

// The string of the id in the package kept as the popup's temporary string; 0 for none.
EFI_STRING_ID TemporaryCopy(EFI_HII_HANDLE Package, EFI_STRING_ID Id, EFI_STRING_ID *Kept) {
  if (Id == kNoString) return 0;
  CHAR16 *text = GetHiiString(Package, Id, nullptr);
  const BOOLEAN kept = text != nullptr && KeepTemporaryString(Kept, text);
  FreeAndClear(&text);
  return kept ? *Kept : 0;
}

// The page's list box takes the focus first, so that the arrows move in the list.
NodeDescriptor *ListDescriptor(LayoutNode *Root) {
  LayoutNode *list = FindPopupListNode(Root);
  return list != nullptr ? list->Descriptor : nullptr;
}

}  // namespace

VOID BuildPopupListPage() {
  PopupListState &popup = gPages.PopupList;
  // The own descriptor is taken while the old tree can still be searched, and freed only after the
  // rebuild has succeeded.
  NodeDescriptor *own = TakePopupListOwnDescriptor(popup.Page.Root());
  if (EFI_ERROR(RebuildStaticPage(PopupListPageTable(), &popup.Page, &PopupSlot()))) return;
  FreePopupListOwnDescriptor(own);
}

VOID SetPopupListTexts(EFI_STRING_ID TitleId, EFI_STRING_ID HelpId) {
  LayoutNode *root = gPages.PopupList.Page.Root();
  if (root == nullptr || !toolkit::HasDescriptor(root->Descriptor) || root->Descriptor->SubKind != kPopupListRootSubKind)
    return;
  for (UINT32 i = 0; i < gPages.PopupList.Page.Count; ++i) {
    LayoutNode *node = &gPages.PopupList.Page.Nodes[i];
    if (node->Key == kPopupTitleKey) SetLabel(node, TitleId);
    if (node->Key == kPopupHelpKey) SetLabel(node, HelpId);
  }
}

UINT16 RunPopupList(EFI_HII_HANDLE Package, const PopupListData *Data) {
  PopupListState &popup = gPages.PopupList;
  ForgetChoice();
  // A null, empty or wholly hidden list ends here with ChosenFlag still FALSE, and the subtraction
  // below therefore gives at least 1.
  if (Data == nullptr || Data->ItemCount == 0 || Data->HiddenCount >= Data->ItemCount) {
    ShowMessageBoxAction(kNoValidFileTemplate, kActionEmptyPopupList);
    return 0;
  }
  const UINT16 shown = (UINT16)(Data->ItemCount - Data->HiddenCount);
  popup.ShownIds = static_cast<UINT16 *>(AllocateZeroPool(shown * sizeof(UINT16)));
  if (popup.ShownIds == nullptr) return 0;
  // Relies on the shown items standing first: with 5 items and 2 hidden, rows 0 to 2 take their
  // ids from Items[0] to Items[2].
  for (UINT16 i = 0; i < shown; ++i) popup.ShownIds[i] = Data->Items[i].StringId;
  popup.ShownCount = shown;
  popup.Package = Package;

  toolkit::PageState &pages = gToolkit.Pages;
  // The popup can open over another dialog, so that dialog's flag and page are remembered and put
  // back after the loop.
  const BOOLEAN outerDialog = pages.ModalDialogRunning;
  LayoutNode *outerPage = pages.ShownRoot;
  pages.ModalDialogRunning = TRUE;
  BuildPopupListPage();
  LayoutNode *root = popup.Page.Root();
  // A kept control descriptor goes into the list node before the widgets are made, so the binding
  // below already uses it.
  ApplyPopupListData(root);
  if (root != nullptr) {
    toolkit::CreateNodeWidgets(root);
    toolkit::BindNodeTree(root, toolkit::kBindWidgets);
    SetPopupListTexts(TemporaryCopy(Package, Data->TitleId, &popup.TitleId),
                      TemporaryCopy(Package, Data->HelpId, &popup.HelpId));
    toolkit::ShowPage(root, ListDescriptor(root));
  }
  toolkit::CGuiManager *manager = toolkit::GetGuiManager();
  if (manager != nullptr) manager->PrimaryHeld = FALSE;
  // TakePopupListChoice accepts a row only while this is set; without a root the loop is skipped
  // and 0 is returned.
  popup.Running = root != nullptr;
  if (popup.Running) toolkit::RunModalLoop(manager);
  popup.Running = FALSE;
  // The manager's quit flag is shared, so leaving it set would tell an outer modal loop to end
  // too.
  if (manager != nullptr) manager->ModalQuitFlag = FALSE;
  if (outerDialog && outerPage != nullptr && outerPage != root) {
    toolkit::ShowPage(outerPage, nullptr);
  } else {
    toolkit::ShowPage(pages.CurrentPage, pages.CurrentFocus);
  }
  pages.ModalDialogRunning = outerDialog;
  return popup.Chosen;
}

BOOLEAN IsPopupListRunning() { return gPages.PopupList.Running; }

VOID TakePopupListChoice(INT32 Index) {
  PopupListState &popup = gPages.PopupList;
  // With 3 shown rows the indexes 0 to 2 are taken; any other index leaves the dialog open.
  if (!popup.Running || Index < 0 || Index >= popup.ShownCount) return;
  popup.Chosen = (UINT16)Index;
  popup.ChosenFlag = TRUE;
  EndModal();
}

EFI_STATUS OnPopupListOk(NodeDescriptor *, VOID *) {
  ForgetChoice();
  if (gToolkit.Pages.ModalDialogRunning) EndModal();
  return EFI_SUCCESS;
}

EFI_STATUS OnPopupListCancel(NodeDescriptor *, VOID *) {
  // Clearing comes before the loop ends, so ShowPopupList finds ChosenFlag FALSE and returns
  // EFI_UNSUPPORTED.
  ForgetChoice();
  if (gToolkit.Pages.ModalDialogRunning) EndModal();
  return EFI_SUCCESS;
}

VOID *PopupListEntries() {
  const PopupListState &popup = gPages.PopupList;
  if (popup.ShownIds == nullptr || popup.ShownCount == 0) return nullptr;
  toolkit::OptionListRecord *record = toolkit::MakeOptionListRecord(popup.ShownCount);
  if (record == nullptr) return nullptr;
  // Row i carries the text of ShownIds[i], which makes a row index the same number as the position
  // stored as the choice.
  for (UINT16 i = 0; i < record->Count; ++i) {
    record->Entries[i].Value = GetHiiString(popup.Package, popup.ShownIds[i], nullptr);
  }
  return record;
}

VOID ReleasePopupListPage() {
  ForgetChoice();
  PopupListState &popup = gPages.PopupList;
  // Taking the own descriptor also unlinks the kept copy from the list node, so the tree can go
  // first and both descriptors can be freed after it.
  NodeDescriptor *own = TakePopupListOwnDescriptor(popup.Page.Root());
  ReleaseStaticPage(&popup.Page);
  FreePopupListOwnDescriptor(own);
  DropPopupListData();
  PopupSlot() = nullptr;
}

EFI_STATUS EFIAPI ShowPopupList(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID TitleId, EFI_STRING_ID HelpId,
                                PopupItem *Items, UINT16 ItemCount, UINT16 *Selected) {
  if (Items == nullptr || Selected == nullptr) return EFI_INVALID_PARAMETER;
  const EFI_HII_HANDLE package = HiiHandle != nullptr ? HiiHandle : (EFI_HII_HANDLE)gStartup.OwnHiiHandle;
  auto *format = static_cast<UINT8 *>(AllocateZeroPool(kFormatRecordSize));
  // Room for one item is requested even when ItemCount is 0, so a null result means that memory
  // ran out; the empty list is turned down later by RunPopupList.
  auto *copies = static_cast<PopupItem *>(AllocateZeroPool((ItemCount == 0 ? 1 : ItemCount) * sizeof(PopupItem)));
  if (format == nullptr || copies == nullptr) {
    FreeAndClear(&format);
    FreeAndClear(&copies);
    return EFI_OUT_OF_RESOURCES;
  }
  // The package handle fills the start of the record and the flags follow directly behind it.
  std::memcpy(format, &package, sizeof(package));
  std::memcpy(format + sizeof(package), &kFormatFlags, sizeof(kFormatFlags));

  // The shown items first, in order; an item without a name (id 1) is hidden in the caller's
  // array too. Then the hidden ones behind them.
  UINT16 next = 0;
  for (UINT16 i = 0; i < ItemCount; ++i) {
    if (IsHidden(Items[i])) continue;
    if (Items[i].StringId == kUnnamedItemId) {
      Items[i].State = (UINT8)PopupItemState::Hidden;
      continue;
    }
    copies[next++] = Items[i];
  }
  // Counted between the two loops, while next covers the shown items alone. Items A, B (hidden), C
  // give next 2 and hidden 1, and the copies end up as A, C, B.
  const UINT16 hidden = (UINT16)(ItemCount - next);
  for (UINT16 i = 0; i < ItemCount; ++i) {
    if (IsHidden(Items[i])) copies[next++] = Items[i];
  }
  PopupListData data = {TitleId, ItemCount, 0, copies, HelpId, {}, format, hidden, {}};
  const UINT16 position = RunPopupList(package, &data);
  const BOOLEAN chosen = gPages.PopupList.ChosenFlag;

  // The first caller item with the chosen id that was shown.
  if (chosen && position < ItemCount - hidden) {
    // The position belongs to the copies and not to the caller's array. If Items[0] is hidden and
    // Items[1] is shown, position 0 leads to *Selected = 1. Shown items that share a string id all
    // resolve to the first of them. Without a choice *Selected is left as it was.
    const EFI_STRING_ID id = copies[position].StringId;
    for (UINT16 i = 0; i < ItemCount; ++i) {
      if (Items[i].StringId == id && !IsHidden(Items[i])) {
        *Selected = i;
        break;
      }
    }
  }
  FreeAndClear(&format);
  FreeAndClear(&copies);
  return chosen ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

}  // namespace vexo::pages
