// Which nodes take the focus, as tables, and the state of an engine-bound node.
#include "engine/forms/ControlConditions.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"

#include <algorithm>
#include <iterator>

namespace vexo::toolkit {
namespace {

// Static items of these kinds take the focus, unless their role is one of the two below.
constexpr WidgetKind kFocusableStaticKinds[] = {
    WidgetKind::Button,   WidgetKind::ToggleSwitch, WidgetKind::ListBox,   WidgetKind::EditBox,
    WidgetKind::DropDown, WidgetKind::SelectableValueLabel, WidgetKind::ClockLabel, WidgetKind::ImageButton,
    WidgetKind::MenuItem, WidgetKind::TreeNodeContainer,
};
constexpr UINT32 kUnfocusableStaticRoles[] = {65559, 65574};
// An engine prompt takes the focus for these control types; an engine value for all but the
// read-only kinds below.
constexpr ControlType kFocusablePromptTypes[] = {ControlType::Submenu, ControlType::Password, ControlType::Action};
// Date and time values take the focus: their boxes open the edit popup on Enter and report the
// new value to the item events, which write the clock.
constexpr ControlType kUnfocusableValueTypes[] = {ControlType::Text, ControlType::Subtitle, ControlType::Action};

template <class Table, class Value>
constexpr bool Contains(const Table &table, Value value) {
  return std::find(std::begin(table), std::end(table), value) != std::end(table);
}

static_assert(Contains(kFocusableStaticKinds, WidgetKind::TreeNodeContainer));
static_assert(!Contains(kUnfocusableValueTypes, ControlType::OneOf));

}  // namespace

BOOLEAN IsNodeFocusable(const LayoutNode *Node) {
  if (Node == nullptr || !HasDescriptor(Node->Descriptor)) return FALSE;
  const NodeDescriptor *d = Node->Descriptor;
  if (d->Kind == kDescriptorStaticItem) {
    return Contains(kFocusableStaticKinds, (WidgetKind)Node->WidgetKind) && !Contains(kUnfocusableStaticRoles, d->SubKind);
  }
  if (d->Kind != kDescriptorEngineControl || d->Data == nullptr) return FALSE;
  const auto *control = (const SetupControl *)d->Data;
  const bool readOnly = (control->ControlFlags & kControlReadOnly) != 0;
  const auto type = (ControlType)control->ControlType;
  if (d->SubKind == kSubKindPrompt) return !readOnly && Contains(kFocusablePromptTypes, type);
  if (d->SubKind == kSubKindValue) return !readOnly && !Contains(kUnfocusableValueTypes, type);
  return FALSE;
}

UINT32 EvaluateNodeCondition(const NodeDescriptor *Descriptor) {
  if (!HasDescriptor(Descriptor) || Descriptor->Data == nullptr) return kItemNormal;
  const SetupControl *control = nullptr;
  if (Descriptor->Kind == kDescriptorStaticItem) {
    // A question item (a favourite, a row of the setup tree) takes its question's state.
    const QuestionItemData *item = QuestionItemOf(const_cast<NodeDescriptor *>(Descriptor));
    if (item == nullptr || item->Control == 0) return kItemNormal;
    control = (const SetupControl *)(UINTN)item->Control;
  } else {
    const UINT32 role = Descriptor->SubKind;
    if (Descriptor->Kind != kDescriptorEngineControl) return kItemNormal;
    if (role != kSubKindPrompt && role != kSubKindHelp && role != kSubKindValue && role != kSubKindRow)
      return kItemNormal;
    control = (const SetupControl *)Descriptor->Data;
  }
  switch (EvaluateControlState(control)) {
    case ControlState::Hidden:
    case (ControlState)2:
      return kItemHidden;
    case ControlState::GrayedOut:
      return kItemDisabled;
    case ControlState::Normal:
      return (control->ControlFlags & kControlReadOnly) != 0 ? kItemDisabled : kItemNormal;
    default:
      return kItemNormal;
  }
}

}  // namespace vexo::toolkit
