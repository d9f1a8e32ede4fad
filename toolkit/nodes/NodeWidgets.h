// A page tree of layout nodes made visible: the widget factory, the binding of each node to its
// widget, the refresh by dirty level, ShowPage with the shared page timer and the focus, and the
// texts, value records and states the widgets show.
#pragma once

#include <uefi/Uefi.h>

#include "engine/forms/SetupDataFormat.h"
#include "toolkit/items/SetupItem.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::toolkit {

class CView;
class CWidget;

// Binding modes of BindNodeTree.
inline constexpr UINT8 kBindWidgets = 1;
inline constexpr UINT8 kBindValues = 2;

// The page-tick event the page containers pass to the engine callback, and the events the
// items report (selection, cancel).
inline constexpr UINT32 kEventSelect = 9;
inline constexpr UINT32 kEventCancel = 13;
inline constexpr UINT32 kEventPageTick = 23;
// The property whose non-zero value makes a page container time itself.
inline constexpr UINT32 kOwnPageTimerProperty = 354;

// The widget of the node's kind under the parent view (the creator's reference dropped, the
// node takes its own); kind 1007 gives a bare screen-sized view's owner. Null for other kinds.
CWidget *CreateWidgetForNode(LayoutNode *Node, CView *Parent);
// Widgets for the root and every node below it that has none, parents first.
VOID CreateNodeWidgets(LayoutNode *Root);
VOID BindNodeWidget(LayoutNode *Node);
VOID BindNodeTree(LayoutNode *Root, UINT8 Mode);
VOID RefreshNodeValue(LayoutNode *Node);
VOID RefreshNodeText(LayoutNode *Node);
VOID RefreshNodeState(LayoutNode *Node);
VOID RefreshNodeFocusable(LayoutNode *Node);
// Redoes what each node's dirty level asks for, parents first; a level-8 node rebuilds its
// subtree once. Every level is then 0.
VOID RefreshNodeTree(LayoutNode *Root);
// Takes the node's view from its parent view; the node and its subtree forget their widgets.
VOID DetachNodeWidgets(LayoutNode *Node);
LayoutNode *FindNodeByDescriptor(const NodeDescriptor *Descriptor, LayoutNode *Root);
VOID UpdateNodeValues(LayoutNode *Root);
VOID RefreshAllPages();
VOID RefreshPageRows(LayoutNode *Node, BOOLEAN TextsToo);
VOID RefreshAfterValueChange();
VOID SelectEnginePage(LayoutNode *PageNode, const SetupPage *Page);
VOID SelectEnginePageById(UINT16 PageId);
// The engine page node whose page has the id (nodes being removed and dropped pages skipped),
// or null.
LayoutNode *FindEnginePageNode(UINT16 PageId);
// TRUE when the selection of the control (a submenu over a special list) was handled here.
BOOLEAN SelectSpecialControl(SetupControl *Control, LayoutNode *Node);
VOID ShowPage(LayoutNode *Root, NodeDescriptor *Focus);

// The node's state: 2 hidden, 1 greyed out or read-only, 0 normal.
UINT32 EvaluateNodeCondition(const NodeDescriptor *Descriptor);
// Whether the node's widget takes the focus.
BOOLEAN IsNodeFocusable(const LayoutNode *Node);
// The value record of the node's display format; null when it has none.
VOID *BuildNodeValueData(LayoutNode *Node);
// The value bytes of the descriptor (a pool block the caller owns) and their length with the
// terminator of a text; EFI_NOT_FOUND when it shows nothing.
EFI_STATUS BuildNodeDisplayText(const NodeDescriptor *Descriptor, VOID **Data, UINT32 *Length);
// The titles of the page and its parents joined by the frame's separator (caller frees).
CHAR16 *BuildPagePathText(UINT16 PageIndex);
// Frees the node's widget reference (the widget goes with its view).
VOID ForgetNodeWidgets(LayoutNode *Node);

}  // namespace vexo::toolkit
