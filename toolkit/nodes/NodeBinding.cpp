// Node widgets: creation under the parents' content views, binding (descriptor, properties,
// callback), the refresh of each dirty level, detaching, and the value texts' cache.
#include "engine/core/Memory.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/ItemEvents.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/view/RootWidget.h"
#include "toolkit/view/View.h"

#include <cstring>

namespace vexo::toolkit {
namespace {

BOOLEAN IsBareView(const LayoutNode *Node) { return Node->WidgetKind == Code(WidgetKind::BareView); }

// Every factory kind but the bare view makes an item.
CSetupItem *NodeItem(const LayoutNode *Node) {
  // A bare view's widget is no CSetupItem, so the cast must not be reached for it. Callers take
  // null as "nothing to bind or refresh".
  return Node->Widget != nullptr && !IsBareView(Node) ? static_cast<CSetupItem *>(Node->Widget) : nullptr;
}

BOOLEAN IsPageContainer(UINT32 Kind) {
  return Kind == Code(WidgetKind::PageContainer) || Kind == Code(WidgetKind::RefreshPageContainer) ||
         Kind == Code(WidgetKind::BoardPageContainer);
}

// Where the node's widget goes: the screen's content view for a root, the parent's bare view,
// else the parent item's content view (its own view when it has none).
CView *ContainerViewFor(const LayoutNode *Node) {
  const LayoutNode *parent = Node->Parent;
  if (parent == nullptr) {
    CRootWidget *root = GetRootWidget();
    return root != nullptr ? root->GetContentView() : nullptr;
  }
  if (parent->Widget == nullptr) return nullptr;
  if (IsBareView(parent)) return parent->Widget->GetView();
  CSetupItem *item = NodeItem(parent);
  CView *content = item->GetContentView();
  return content != nullptr ? content : item->GetView();
}

// Used after a rebuild, where binding has already refreshed the whole subtree and the children's
// pending levels are spent.
VOID ClearLevels(LayoutNode *Node) {
  Node->DirtyLevel = kDirtyClean;
  for (LayoutNode *child = Node->FirstChild; child != nullptr; child = child->NextSibling) ClearLevels(child);
}

// Only ever raises, so a pending rebuild is not lost to a weaker request.
VOID Raise(LayoutNode *Node, UINT8 Level) {
  if (Node->DirtyLevel < Level) Node->DirtyLevel = Level;
}

// Applies a node's pending level and then its children's. The levels are ordered and a higher one
// covers the lower: a value refresh also redoes text, focusability and state, and a text refresh
// also redoes the state. A rebuild deals with the whole subtree itself and returns without
// descending.
VOID RefreshNode(LayoutNode *Node) {
  const UINT8 level = Node->DirtyLevel;
  if (level >= kDirtyRebuild) {
    // Focus and hover are reset while the old widgets still exist, before DetachNodeWidgets
    // releases them. During a page switch the focus chain is left alone.
    if (!gToolkit.Pages.Switched) ClearFocusChainInListeners(GetGuiManager());
    ResetHoverInListeners(GetGuiManager());
    DetachNodeWidgets(Node);
    // Detaching has set the Widget pointers to null, which is what makes CreateNodeWidgets build
    // new ones.
    CreateNodeWidgets(Node);
    BindNodeTree(Node, kBindWidgets);
    // A second pass, so that properties and callbacks are in place across the subtree before any
    // value is set.
    BindNodeTree(Node, kBindValues);
    ClearLevels(Node);
    return;
  }
  if (level >= kDirtyValue) {
    RefreshNodeValue(Node);
  } else if (level >= kDirtyText) {
    RefreshNodeText(Node);
    RefreshNodeState(Node);
  } else if (level >= kDirtyState) {
    RefreshNodeState(Node);
  } else if (gToolkit.Pages.Switched && NodeItem(Node) != nullptr) {
    // On a page switch even a clean node renews its focus entry; the state and higher levels do so
    // through RefreshNodeState.
    NodeItem(Node)->RefreshFocusEntry();
  }
  Node->DirtyLevel = kDirtyClean;
  for (LayoutNode *child = Node->FirstChild; child != nullptr; child = child->NextSibling) RefreshNode(child);
}

}  // namespace

// Goes from parent to child because ContainerViewFor needs the parent's widget. Widgets that
// already exist are kept, so a partly built tree can be completed; below a node whose widget could
// not be made, new widgets find no container.
VOID CreateNodeWidgets(LayoutNode *Root) {
  if (Root == nullptr) return;
  if (Root->Widget == nullptr) {
    CView *container = ContainerViewFor(Root);
    if (container != nullptr) Root->Widget = CreateWidgetForNode(Root, container);
    if (Root->Widget != nullptr && IsPageContainer(Root->WidgetKind)) {
      // ShowPage knows an attached page by this tag.
      Root->Widget->SetUserData((UINT64)(UINTN)Root->Descriptor);
    }
  }
  for (LayoutNode *child = Root->FirstChild; child != nullptr; child = child->NextSibling) CreateNodeWidgets(child);
}

VOID BindNodeWidget(LayoutNode *Node) {
  CSetupItem *item = Node != nullptr ? NodeItem(Node) : nullptr;
  if (item == nullptr) return;
  item->SetEngineHandle(Node->Descriptor);
  if (Node->Properties != nullptr) item->ApplyProperties(Node->Properties);
  const BOOLEAN engineLabel = HasDescriptor(Node->Descriptor) && Node->Descriptor->Kind == kDescriptorEngineControl &&
                              Node->WidgetKind == Code(WidgetKind::TextLabel);
  // Engine text labels report their events even when the node does not ask for a callback.
  if (Node->WantsCallback != 0 || engineLabel) item->SetCallback(EngineItemEvent);
}

VOID BindNodeTree(LayoutNode *Root, UINT8 Mode) {
  if (Root == nullptr) return;
  // A bare view has nothing to bind, but its children are still visited.
  if (!IsBareView(Root)) {
    if (Mode == kBindWidgets) BindNodeWidget(Root);
    if (Mode == kBindValues) RefreshNodeValue(Root);
  }
  for (LayoutNode *child = Root->FirstChild; child != nullptr; child = child->NextSibling) BindNodeTree(child, Mode);
}

VOID RefreshNodeValue(LayoutNode *Node) {
  CSetupItem *item = Node != nullptr ? NodeItem(Node) : nullptr;
  if (item == nullptr) return;
  if (Node->DisplayFormat != 0) {
    // The record goes in before the text: an option index set by RefreshNodeText refers to option
    // texts that come with the record.
    VOID *record = BuildNodeValueData(Node);
    item->SetDisplayFormat(Node->DisplayFormat);
    item->SetValue(record);
  }
  RefreshNodeText(Node);
  RefreshNodeFocusable(Node);
  RefreshNodeState(Node);
}

VOID RefreshNodeText(LayoutNode *Node) {
  CSetupItem *item = Node != nullptr ? NodeItem(Node) : nullptr;
  if (item == nullptr || Node->ValueKind == 0 || !HasDescriptor(Node->Descriptor)) return;
  VOID *data = nullptr;
  UINT32 length = 0;
  // On failure data stays null and length 0, and the item is given just that. For a one-of whose
  // value matches no option, this call can also write an option to the variable cache.
  BuildNodeDisplayText(Node->Descriptor, &data, &length);
  item->SetValueKind(Node->ValueKind);
  item->SetData(data, length);
}

VOID RefreshNodeState(LayoutNode *Node) {
  CSetupItem *item = Node != nullptr ? NodeItem(Node) : nullptr;
  if (item == nullptr) return;
  UINT32 state = 0;
  if (HasDescriptor(Node->Descriptor)) {
    state = EvaluateNodeCondition(Node->Descriptor);
    // Keeps the evaluated state in the descriptor as well as in the item; a node without a
    // descriptor gets state 0.
    Node->Descriptor->State = (UINT8)state;
  }
  item->SetState(state);
  item->RefreshFocusEntry();
}

VOID RefreshNodeFocusable(LayoutNode *Node) {
  CSetupItem *item = Node != nullptr ? NodeItem(Node) : nullptr;
  if (item != nullptr) item->SetFocusable(IsNodeFocusable(Node));
}

VOID RefreshNodeTree(LayoutNode *Root) {
  if (Root != nullptr) RefreshNode(Root);
}

// Drops the nodes' widget references from the leaves up, without removing any view from its
// parent; DetachNodeWidgets does that for the top view.
VOID ForgetNodeWidgets(LayoutNode *Node) {
  if (Node == nullptr) return;
  for (LayoutNode *child = Node->FirstChild; child != nullptr; child = child->NextSibling) ForgetNodeWidgets(child);
  if (Node->Widget != nullptr) {
    CView *view = Node->Widget->GetView();
    // The repaint manager must not keep pointing at a view whose widget is released next.
    if (CRepaintManager *repaint = gToolkit.RepaintManager.get(); repaint != nullptr && repaint->KeyTargetView == view)
      repaint->KeyTargetView = nullptr;
    Node->Widget->Release();
    Node->Widget = nullptr;
  }
}

VOID DetachNodeWidgets(LayoutNode *Node) {
  if (Node == nullptr || Node->Widget == nullptr) {
    // A node without a widget may still have children with widgets, so the subtree is released all
    // the same.
    ForgetNodeWidgets(Node);
    return;
  }
  CView *view = Node->Widget->GetView();
  // The parent's reference goes first; the widgets go with the nodes' references.
  if (view != nullptr && view->GetParent() != nullptr) view->GetParent()->RemoveChild(view);
  ForgetNodeWidgets(Node);
}

// Searches parent before child and compares addresses, not contents. A null Descriptor matches the
// first node that has none.
LayoutNode *FindNodeByDescriptor(const NodeDescriptor *Descriptor, LayoutNode *Root) {
  if (Root == nullptr) return nullptr;
  if (Root->Descriptor == Descriptor) return Root;
  for (LayoutNode *child = Root->FirstChild; child != nullptr; child = child->NextSibling) {
    if (LayoutNode *found = FindNodeByDescriptor(Descriptor, child)) return found;
  }
  return nullptr;
}

// Only marks nodes and renews their cached texts; the widgets change when RefreshNodeTree next
// applies the levels.
VOID UpdateNodeValues(LayoutNode *Root) {
  if (Root == nullptr) return;
  if (Root->DisplayFormat != 0 || Root->WidgetKind == Code(WidgetKind::RowContainer)) Raise(Root, kDirtyValue);
  if (Root->WidgetKind == Code(WidgetKind::BoardPageContainer) && Root->DirtyLevel == kDirtyClean)
    Root->DirtyLevel = kDirtyState;
  if (Root->ValueKind != 0 && HasDescriptor(Root->Descriptor)) {
    VOID *data = nullptr;
    UINT32 length = 0;
    // A progress bar's text comes as a block of length 0, so it takes the else branch: the block
    // is freed and the text level is not raised.
    if (!EFI_ERROR(BuildNodeDisplayText(Root->Descriptor, &data, &length)) && data != nullptr && length > 0) {
      // The descriptor owns its cached text, so the old block is freed before the new one takes
      // its place. On failure the old text stays.
      FreeAndClear(&Root->Descriptor->TextCache);
      Root->Descriptor->TextCache = (CHAR16 *)data;
      Root->Descriptor->TextLength = length;
      Raise(Root, kDirtyText);
    } else {
      FreeAndClear(&data);
    }
  }
  for (LayoutNode *child = Root->FirstChild; child != nullptr; child = child->NextSibling) UpdateNodeValues(child);
}

}  // namespace vexo::toolkit
