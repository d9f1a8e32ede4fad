// One row per engine control: the row node with its prompt and value nodes, the one-of option
// lists their descriptors own, and the release of such trees.
#include <uefi/Ifr.h>

#include "engine/core/Memory.h"
#include "engine/forms/IfrAccessors.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/nodes/PropertyRecord.h"

namespace vexo::toolkit {
namespace {

// The subtitle test comes before the control type because BuildControlRow also uses this style to
// decide that a row gets no value node.
UINT32 PromptStyleOf(const SetupControl *Control) {
  const UINT8 *op = QuestionOpcodeOf(Control);
  if (op != nullptr && IfrOpCode(op) == EFI_IFR_SUBTITLE_OP) return kStyleSubtitle;
  switch ((ControlType)Control->ControlType) {
    case ControlType::Submenu: return kStyleSubmenu;
    case ControlType::Text: return kStyleTextPrompt;
    case ControlType::CheckBox: return kStyleCheckBoxPrompt;
    case ControlType::OneOf: return kStyleOneOfPrompt;
    default: return kStylePrompt;
  }
}

// Frees what the descriptor owns, then the descriptor itself. Row, prompt and value nodes point at
// the same control, so Data is freed only where OwnsControl is set; freeing it for each node would
// release it several times.
VOID FreeDescriptor(NodeDescriptor **Descriptor) {
  NodeDescriptor *d = *Descriptor;
  if (!HasDescriptor(d)) return;
  auto *options = (EngineOptionList *)d->OptionList;
  FreeEngineOptionList(&options);
  FreeAndClear(&d->TextCache);
  if (d->OwnsControl) FreeAndClear(&d->Data);
  FreeAndClear(Descriptor);
}

}  // namespace

// Both blocks come zeroed, so the node starts without children, option list or ownership of the
// control. On failure nothing stays allocated and the control is still the caller's.
LayoutNode *NewEngineNode(UINT32 SubKind, SetupControl *Control) {
  auto *node = (LayoutNode *)AllocateZeroPool(sizeof(LayoutNode));
  if (node == nullptr) return nullptr;
  auto *descriptor = (NodeDescriptor *)AllocateZeroPool(sizeof(NodeDescriptor));
  if (descriptor == nullptr) {
    FreeAndClear(&node);
    return nullptr;
  }
  descriptor->Kind = kDescriptorEngineControl;
  descriptor->SubKind = SubKind;
  descriptor->Data = Control;
  node->Descriptor = descriptor;
  node->DirtyLevel = kDirtyValue;
  return node;
}

VOID FreeEngineOptionList(EngineOptionList **List) {
  if (List == nullptr || *List == nullptr) return;
  FreeAndClear(&(*List)->Entries);
  FreeAndClear(List);
}

EFI_STATUS BuildOptionList(NodeDescriptor *Descriptor) {
  if (!HasDescriptor(Descriptor) || Descriptor->Data == nullptr) return EFI_INVALID_PARAMETER;
  auto *old = (EngineOptionList *)Descriptor->OptionList;
  FreeEngineOptionList(&old);
  // FreeEngineOptionList cleared only the local pointer. Without this line the early returns below
  // would leave the descriptor pointing at freed memory; with it, a failed rebuild leaves no list.
  Descriptor->OptionList = nullptr;
  auto *control = (SetupControl *)Descriptor->Data;
  QuestionOptions options;
  EFI_STATUS status = GetQuestionOptions(control, &options);
  if (EFI_ERROR(status)) return status;
  auto *list = (EngineOptionList *)AllocateZeroPool(sizeof(EngineOptionList));
  if (list == nullptr) return EFI_OUT_OF_RESOURCES;
  // Count is a 16-bit field: 70000 options are cut to 65535, where a bare cast would give 4464.
  // With no options the list is still attached, with null Entries and a count of 0.
  const UINTN count = options.Strings.size() < 0xFFFF ? options.Strings.size() : 0xFFFF;
  if (count > 0) {
    list->Entries = (EngineOption *)AllocateZeroPool(count * sizeof(EngineOption));
    if (list->Entries == nullptr) {
      FreeAndClear(&list);
      return EFI_OUT_OF_RESOURCES;
    }
  }
  for (UINTN i = 0; i < count; ++i) list->Entries[i] = {options.Strings[i], options.Values[i]};
  list->Count = (UINT16)count;
  list->HiiHandle = options.PackageList != 0 ? options.PackageList : control->HiiHandle;
  Descriptor->OptionList = list;
  return EFI_SUCCESS;
}

// Builds the whole row before linking it, so a failed node allocation leaves the container
// unchanged. BuildControlNodes depends on this: it looks for a new last child to learn whether the
// row was made. The control is borrowed here; a caller that wants the row to own it sets
// OwnsControl afterwards.
VOID BuildControlRow(LayoutNode *Container, SetupControl *Control) {
  if (Container == nullptr || Control == nullptr) return;
  LayoutNode *row = NewEngineNode(kSubKindRow, Control);
  if (row == nullptr) return;
  row->WidgetKind = Code(WidgetKind::RowContainer);
  row->WantsCallback = 1;
  row->StyleId = kStyleRow;
  row->Descriptor->Routine = FormPageRowRoutine;

  LayoutNode *prompt = NewEngineNode(kSubKindPrompt, Control);
  if (prompt == nullptr) {
    // The row does not own the control yet, so this frees the nodes and leaves the control to the
    // caller.
    FreeControlNodeTree(row);
    return;
  }
  prompt->ValueKind = Code(ValueKind::Text);
  prompt->DisplayFormat = Code(DisplayFormat::TextLimits);
  prompt->WidgetKind = Code(WidgetKind::TextLabel);
  prompt->StyleId = PromptStyleOf(Control);
  // A submenu gets no value node, so its prompt has to be the part that is pressed and reports
  // back.
  if (Control->ControlType == (UINT16)ControlType::Submenu) {
    prompt->WidgetKind = Code(WidgetKind::Button);
    prompt->WantsCallback = 1;
  }
  AppendChildNode(row, prompt);

  if (Control->ControlType != (UINT16)ControlType::Submenu && prompt->StyleId != kStyleSubtitle) {
    LayoutNode *value = NewEngineNode(kSubKindValue, Control);
    if (value == nullptr) {
      FreeControlNodeTree(row);
      return;
    }
    // Once linked, the value node is released together with the row. The mapping that follows also
    // builds a one-of's option list; if that fails, the row is still added, without options.
    AppendChildNode(row, value);
    MapControlToValueNode(value, Control);
    // A control with a refresh interval is read again from the first tick on.
    if (ControlRefreshInterval(Control->ControlFlags) != 0) value->Descriptor->RefreshCountdown = 1;
  }
  AppendChildNode(Container, row);
}

// Releases the node and everything below it but does not unlink it from its parent or siblings, so
// a node still in a tree must be taken out first.
VOID FreeControlNodeTree(LayoutNode *Node) {
  if (Node == nullptr) return;
  // A shown row's widgets go first: no item keeps a descriptor that is freed here.
  if (Node->Widget != nullptr) DetachNodeWidgets(Node);
  for (LayoutNode *child = Node->FirstChild; child != nullptr;) {
    // The sibling link is read before the child is freed, as it lies in the child's own memory.
    LayoutNode *next = child->NextSibling;
    FreeControlNodeTree(child);
    child = next;
  }
  // The children are gone by now, so a control owned by the row outlives the descriptors that
  // pointed at it.
  FreeDescriptor(&Node->Descriptor);
  FreePropertyList(Node->Properties);
  Node->Properties = nullptr;
  FreePoolBlock(Node);
}

}  // namespace vexo::toolkit
