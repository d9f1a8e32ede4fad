/*
 * Adds rows to a built node one at a time and later removes them all. Each row is three separate
 * pool blocks, linked only when all of them exist, so a parent never holds a half-made row. The
 * removal undoes this per row: unlink, detach the widget, free the contents, then the node.
 */
#include "pages/start/AddedRows.h"

#include "engine/core/Memory.h"
#include "toolkit/nodes/NodeWidgets.h"

namespace vexo::pages {

using toolkit::LayoutNode;
using toolkit::NodeDescriptor;

LayoutNode *AppendAddedRow(LayoutNode *Parent, const AddedRowTemplate &Template, UINT32 StyleId, UINTN DataSize) {
  if (Parent == nullptr) return nullptr;
  auto *node = static_cast<LayoutNode *>(AllocateZeroPool(sizeof(LayoutNode)));
  auto *descriptor = static_cast<NodeDescriptor *>(AllocateZeroPool(sizeof(NodeDescriptor)));
  VOID *data = AllocateZeroPool(DataSize);
  // The three allocations are tested together, so one path frees whichever of them succeeded.
  if (node == nullptr || descriptor == nullptr || data == nullptr) {
    FreeAndClear(&node);
    FreeAndClear(&descriptor);
    FreeAndClear(&data);
    return nullptr;
  }
  descriptor->Kind = toolkit::kDescriptorStaticItem;
  descriptor->SubKind = Template.SubKind;
  descriptor->Data = data;
  node->Descriptor = descriptor;
  node->WidgetKind = Template.WidgetKind;
  node->ValueKind = Template.ValueKind;
  node->StyleId = StyleId;
  node->DirtyLevel = toolkit::kDirtyValue;
  node->WantsCallback = 1;
  toolkit::AppendChildNode(Parent, node);
  return node;
}

VOID FreeAddedRows(LayoutNode *Parent) {
  if (Parent == nullptr) return;
  // The first child is read afresh each round, since the previous one has been freed.
  while (LayoutNode *row = Parent->FirstChild) {
    toolkit::RemoveChildNode(Parent, row);
    row->Parent = row->NextSibling = row->PreviousSibling = nullptr;
    if (row->Widget != nullptr) toolkit::DetachNodeWidgets(row);
    toolkit::FreeLayoutTree(row);
    FreePoolBlock(row);
  }
}

}  // namespace vexo::pages
