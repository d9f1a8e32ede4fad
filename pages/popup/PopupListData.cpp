// The kept copy of an engine control's descriptor that the popup list's list node shows. The
// copy owns what it builds (its option list and text) and never the control; the original
// keeps its own, so freeing either never frees the other's.
#include "pages/popup/PopupListData.h"

#include "engine/core/Memory.h"
#include "pages/PagesState.h"
#include "pages/popup/PopupListLayout.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"

namespace vexo::pages {
namespace {

using toolkit::NodeDescriptor;

VOID FreeKeptContents(NodeDescriptor *Kept) {
  auto *options = static_cast<toolkit::EngineOptionList *>(Kept->OptionList);
  toolkit::FreeEngineOptionList(&options);
  Kept->OptionList = nullptr;
  FreeAndClear(&Kept->TextCache);
  Kept->TextLength = 0;
}

// Only a one-of has options for the list to show; any other control would leave it empty.
BOOLEAN ShowsOptions(const NodeDescriptor *Descriptor) {
  const SetupControl *control = toolkit::EngineControlOf(Descriptor);
  return control != nullptr && control->ControlType == (UINT16)ControlType::OneOf;
}

VOID Rebind(LayoutNode *List) {
  List->DirtyLevel = toolkit::kDirtyValue;
  if (List->Widget != nullptr) toolkit::BindNodeWidget(List);
}

}  // namespace

LayoutNode *FindPopupListNode(LayoutNode *Root) {
  if (Root == nullptr) return nullptr;
  for (LayoutNode *node = Root->FirstChild; node != nullptr; node = node->NextSibling) {
    if (node->Key == kPopupListKey) return node;
    if (LayoutNode *below = FindPopupListNode(node)) return below;
  }
  return nullptr;
}

NodeDescriptor *TakePopupListOwnDescriptor(LayoutNode *Root) {
  PopupListState &popup = gPages.PopupList;
  LayoutNode *list = FindPopupListNode(Root);
  if (list == nullptr) return nullptr;
  if (popup.Kept != nullptr && list->Descriptor == popup.Kept) {
    list->Descriptor = popup.ListOwn != nullptr ? popup.ListOwn : toolkit::NoDescriptor();
    popup.ListOwn = nullptr;
  }
  return toolkit::HasDescriptor(list->Descriptor) ? list->Descriptor : nullptr;
}

VOID FreePopupListOwnDescriptor(NodeDescriptor *Descriptor) {
  if (Descriptor == nullptr || Descriptor == gPages.PopupList.Kept) return;
  FreeAndClear(&Descriptor->Data);
  FreeAndClear(&Descriptor->TextCache);
  FreePoolBlock(Descriptor);
}

VOID ApplyPopupListData(LayoutNode *Root) {
  PopupListState &popup = gPages.PopupList;
  LayoutNode *list = FindPopupListNode(Root);
  if (popup.Kept == nullptr || list == nullptr || Root != popup.Page.Root()) return;
  if (list->Descriptor != popup.Kept) {
    popup.ListOwn = toolkit::HasDescriptor(list->Descriptor) ? list->Descriptor : nullptr;
    list->Descriptor = popup.Kept;
  }
  Rebind(list);
}

VOID DropPopupListData() {
  PopupListState &popup = gPages.PopupList;
  if (popup.Kept == nullptr) return;
  LayoutNode *root = popup.Page.Root();
  LayoutNode *list = FindPopupListNode(root);
  const BOOLEAN bound = list != nullptr && list->Descriptor == popup.Kept;
  TakePopupListOwnDescriptor(root);
  if (bound) Rebind(list);
  FreeKeptContents(popup.Kept);
  FreeAndClear(&popup.Kept);
}

}  // namespace vexo::pages

namespace vexo::toolkit {

// Binds the engine control's descriptor (a one-of: the list shows its options) to the popup
// list's list node through the kept copy; without such a descriptor the copy is dropped and the
// list shows the caller's items again.
VOID SetPopupListData(LayoutNode *Root, NodeDescriptor *Descriptor) {
  pages::PopupListState &popup = pages::gPages.PopupList;
  if (!pages::ShowsOptions(Descriptor)) {
    pages::DropPopupListData();
    return;
  }
  if (popup.Kept == Descriptor) return;
  if (popup.Kept == nullptr) {
    popup.Kept = static_cast<NodeDescriptor *>(AllocateZeroPool(sizeof(NodeDescriptor)));
    if (popup.Kept == nullptr) return;
  } else {
    pages::FreeKeptContents(popup.Kept);
  }
  *popup.Kept = *Descriptor;
  popup.Kept->SubKind = kSubKindValue;
  popup.Kept->OptionList = nullptr;
  popup.Kept->TextCache = nullptr;
  popup.Kept->TextLength = 0;
  popup.Kept->OwnsControl = 0;
  pages::ApplyPopupListData(Root);
}

}  // namespace vexo::toolkit
