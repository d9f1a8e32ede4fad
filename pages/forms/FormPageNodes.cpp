// The one-by-one nodes of the frame and its form pages and their release.
#include "pages/forms/FormPageNodes.h"

#include "boot/flow/BootFlowState.h"
#include "engine/core/Memory.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "pages/PagesState.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"

namespace vexo::pages {
namespace {

using namespace toolkit;

// Makes nodes that own a data block and releases whole trees, deciding per node whether this code
// or the toolkit frees it. The descriptor's Kind and SubKind carry that decision: NewStaticNode
// sets the kind that FreeNodeTree later tests.
constexpr EFI_GUID kBootFlowFormSetGuid = {0x80e1202e, 0x2697, 0x4264, {0x9c, 0xc9, 0x80, 0x76, 0x2c, 0x3e, 0x58, 0x63}};
constexpr UINT16 kBootFlowEntryForm = 1;
constexpr UINT32 kNoFirstPage = 0xFFFFFFFF;

}  // namespace

LayoutNode *NewStaticNode(UINT32 SubKind, UINT16 DataSize) {
  const UINT16 size = DataSize < sizeof(StaticItemData) ? (UINT16)sizeof(StaticItemData) : DataSize;
  auto *data = static_cast<StaticItemData *>(AllocateZeroPool(size));
  if (data == nullptr) return nullptr;
  // Handlers compare this size with the structure they expect before they read its fields.
  data->BlockSize = size;
  LayoutNode *node = NewEngineNode(SubKind, nullptr);
  if (node == nullptr) {
    // No node owns the block yet, so it has to be freed here.
    FreeAndClear(&data);
    return nullptr;
  }
  node->Descriptor->Kind = kDescriptorStaticItem;
  node->Descriptor->Data = data;
  return node;
}

VOID FreeNodeTree(LayoutNode *Node) {
  if (Node == nullptr) return;
  if (Node->Widget != nullptr) DetachNodeWidgets(Node);
  NodeDescriptor *d = Node->Descriptor;
  if (HasDescriptor(d) && d->Kind == kDescriptorEngineControl) {
    // Engine rows and pages: the toolkit frees them (their option lists, texts, copies).
    if (d->SubKind != kSubKindFormPage && d->SubKind != kSubKindRowList) {
      FreeControlNodeTree(Node);
      return;
    }
    // Cleared so that releasing the node cannot touch the record, which is only borrowed. The
    // children are still walked below, since static nodes such as the back row hang among them.
    d->Data = nullptr;  // the engine's page record
  }
  for (LayoutNode *child = Node->FirstChild; child != nullptr;) {
    // Read before the child is freed, as the link goes with it.
    LayoutNode *next = child->NextSibling;
    FreeNodeTree(child);
    child = next;
  }
  // The children are gone, so the toolkit's release at the end must not walk them again.
  Node->FirstChild = nullptr;
  if (HasDescriptor(d) && d->Kind == kDescriptorStaticItem) {
    FreeAndClear(&d->Data);
    FreeAndClear(&d->TextCache);
    FreeAndClear(&Node->Descriptor);
    FreePropertyList(Node->Properties);
    Node->Properties = nullptr;
    FreePoolBlock(Node);
    return;
  }
  FreeControlNodeTree(Node);
}

LayoutNode *FrameNodeById(UINT32 StyleId) {
  LayoutNode *root = gPages.Frame.Page.Root();
  return root != nullptr ? FindNodeById(root, StyleId) : nullptr;
}

BOOLEAN IsUnchosenEntryPage(const SetupPage *Page) {
  if (Page == nullptr || Page->FormId != kBootFlowEntryForm || gBootFlow.FirstPage != kNoFirstPage) return FALSE;
  const FormSetRecord *set = FormSetAt(gForms.Tables, Page->FormSetIndex);
  return set != nullptr && set->FormSetGuid == kBootFlowFormSetGuid;
}

}  // namespace vexo::pages
