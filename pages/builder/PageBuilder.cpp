#include "pages/builder/PageBuilder.h"

#include "engine/core/Memory.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeWidgets.h"

namespace vexo::pages {
namespace {

using toolkit::NodeDescriptor;
using toolkit::StaticItemData;

const OwnKeyRule *FindRule(const StaticPageTable &Table, UINT32 OwnKey) {
  for (const OwnKeyRule &rule : Table.Rules) {
    if (rule.OwnKey == OwnKey) return &rule;
  }
  return nullptr;
}

// The row whose node a child with the parent key attaches to: the first row with that own key.
// The root's own key of 0 stands for the root when a later row names parent 0.
INT64 FindParentRow(std::span<const LayoutRecord> Rows, UINT32 ParentKey) {
  for (UINTN i = 0; i < Rows.size(); ++i) {
    if (Rows[i].OwnKey == ParentKey) return (INT64)i;
  }
  return -1;
}

// Frees what one node holds without following its links.
VOID FreeNodeContents(LayoutNode *Node) {
  Node->FirstChild = nullptr;
  toolkit::FreeLayoutTree(Node);
}

VOID FreeBlock(LayoutNode *Nodes, UINT32 Count) {
  for (UINT32 i = 0; i < Count; ++i) FreeNodeContents(&Nodes[i]);
  FreePoolBlock(Nodes);
}

// Step 2 for one row: the descriptor and its data block, and the node's own fields.
EFI_STATUS FillNode(const StaticPageTable &Table, const LayoutRecord &Row, LayoutNode *Node) {
  auto *descriptor = static_cast<NodeDescriptor *>(AllocateZeroPool(sizeof(NodeDescriptor)));
  auto *data = static_cast<StaticItemData *>(AllocateZeroPool(Table.DataSize));
  if (descriptor == nullptr || data == nullptr) {
    FreeAndClear(&descriptor);
    FreeAndClear(&data);
    return EFI_OUT_OF_RESOURCES;
  }
  const OwnKeyRule *rule = FindRule(Table, Row.OwnKey);
  descriptor->Kind = toolkit::kDescriptorStaticItem;
  descriptor->SubKind = rule != nullptr ? rule->SubKind : 0;
  descriptor->Data = data;
  data->BlockSize = Table.DataSize;
  if (rule != nullptr && rule->TakesText) data->StringId = (UINT16)Row.StringId;
  if (rule != nullptr && rule->RoutineIsNotify && Table.DataSize >= sizeof(toolkit::StaticItemRoutines)) {
    reinterpret_cast<toolkit::StaticItemRoutines *>(data)->NotifyRoutine = (UINT64)(UINTN)Row.Callback;
  } else {
    data->Callback = (UINT64)(UINTN)Row.Callback;
  }
  Node->Descriptor = descriptor;
  Node->ValueKind = Row.ValueKind;
  Node->DisplayFormat = rule != nullptr && rule->DisplayFormat != 0 ? rule->DisplayFormat : Table.DisplayFormat;
  Node->WidgetKind = Row.WidgetKind;
  Node->StyleId = Row.StyleId;
  Node->Key = Row.OwnKey;
  Node->DirtyLevel = toolkit::kDirtyValue;
  Node->WantsCallback = Row.Callback != nullptr || (rule != nullptr && rule->WantsCallback) ? 1 : 0;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS CheckPageTable(const StaticPageTable &Table) {
  const std::span<const LayoutRecord> rows = Table.Rows;
  if (rows.empty() || rows[0].ParentKey != 0 || Table.DataSize < sizeof(StaticItemData)) return EFI_INVALID_PARAMETER;
  for (UINTN i = 1; i < rows.size(); ++i) {
    const INT64 parent = FindParentRow(rows, rows[i].ParentKey);
    if (parent < 0 || parent == (INT64)i) return EFI_INVALID_PARAMETER;
  }
  return EFI_SUCCESS;
}

EFI_STATUS BuildStaticPage(const StaticPageTable &Table, StaticPage *Page) {
  if (Page == nullptr) return EFI_INVALID_PARAMETER;
  EFI_STATUS status = CheckPageTable(Table);
  if (EFI_ERROR(status)) return status;
  const UINT32 count = (UINT32)Table.Rows.size();
  auto *nodes = static_cast<LayoutNode *>(AllocateZeroPool(count * sizeof(LayoutNode)));
  if (nodes == nullptr) return EFI_OUT_OF_RESOURCES;
  for (UINT32 i = 0; i < count && !EFI_ERROR(status); ++i) status = FillNode(Table, Table.Rows[i], &nodes[i]);
  if (EFI_ERROR(status)) {
    FreeBlock(nodes, count);
    return status;
  }
  // The key map is the table itself: the first row with a key is the one children attach to,
  // and children follow in table order. The root is never linked.
  for (UINT32 i = 1; i < count; ++i) {
    toolkit::AppendChildNode(&nodes[FindParentRow(Table.Rows, Table.Rows[i].ParentKey)], &nodes[i]);
  }
  toolkit::ApplyStyleTable(&nodes[0], Table.Styles);
  ReleaseStaticPage(Page);
  Page->Nodes = nodes;
  Page->Count = count;
  return EFI_SUCCESS;
}

EFI_STATUS RebuildStaticPage(const StaticPageTable &Table, StaticPage *Page, LayoutNode **Slot) {
  const EFI_STATUS status = BuildStaticPage(Table, Page);
  if (EFI_ERROR(status)) return status;
  toolkit::gToolkit.Pages.WidgetTreeChanged = TRUE;
  if (Slot != nullptr) *Slot = Page->Root();
  return EFI_SUCCESS;
}

VOID ReleaseStaticPage(StaticPage *Page) {
  if (Page == nullptr || Page->Nodes == nullptr) return;
  LayoutNode *root = Page->Root();
  if (root->Widget != nullptr) toolkit::DetachNodeWidgets(root);
  // The page is no longer one that is shown or returned to.
  toolkit::PageState &pages = toolkit::gToolkit.Pages;
  if (pages.ShownRoot == root) {
    pages.ShownRoot = nullptr;
    pages.ShownDescriptor = nullptr;
  }
  if (pages.CurrentPage == root) {
    pages.CurrentPage = nullptr;
    pages.CurrentFocus = nullptr;
  }
  FreeBlock(Page->Nodes, Page->Count);
  Page->Nodes = nullptr;
  Page->Count = 0;
}

}  // namespace vexo::pages
