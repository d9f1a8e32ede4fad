// EngineItemEvent: the event code chooses the handling from one table; the small events (row
// activated, notifications, a question focused, a label clicked) are served here.
#include "toolkit/nodes/ItemEvents.h"

#include <iterator>

#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"

namespace vexo::toolkit {
namespace {

using EventHandler = VOID (*)(NodeDescriptor *Descriptor, UINT32 Event, VOID *Detail);

constexpr UINT32 kStaticValueItem = 266241;
constexpr UINT32 kStaticNotifyA = 65575;
constexpr UINT32 kStaticNotifyB = 65576;
constexpr UINT32 kStaticChoice = 266244;
constexpr UINT32 kFormTabItem = 65540;
constexpr UINT32 kFocusGainedEvent = 26;
constexpr UINT32 kDatePartFirst = 65568;
constexpr UINT32 kDatePartLast = 65573;

BOOLEAN IsStatic(const NodeDescriptor *Descriptor, UINT32 SubKind) {
  return HasDescriptor(Descriptor) && Descriptor->Kind == kDescriptorStaticItem && Descriptor->SubKind == SubKind;
}

VOID Ignore(NodeDescriptor *, UINT32, VOID *) {}

// A row or an item took the focus (no detail) or lost it: a focused row shows its question's
// help; the static item asks its value routine with the detail.
VOID OnActivated(NodeDescriptor *Descriptor, UINT32, VOID *Detail) {
  if (!HasDescriptor(Descriptor)) return;
  if (Descriptor->Kind == kDescriptorEngineControl && Descriptor->SubKind == kSubKindRow) {
    if (Detail == nullptr && Descriptor->Routine != nullptr) Descriptor->Routine(Descriptor);
    return;
  }
  if (IsStatic(Descriptor, kStaticValueItem)) RunStaticRoutine(Descriptor, StaticRoutine::Value, Detail);
}

VOID OnValue(NodeDescriptor *Descriptor, UINT32, VOID *Detail) {
  if (!HasDescriptor(Descriptor)) return;
  if (Descriptor->Kind == kDescriptorEngineControl) {
    WriteEngineValue(Descriptor, Detail);
  } else if (Descriptor->Kind == kDescriptorStaticItem) {
    WriteStaticValue(Descriptor, Detail);
  }
}

VOID OnClosed(NodeDescriptor *Descriptor, UINT32, VOID *) {
  if (HasDescriptor(Descriptor)) OnPopupClosed(Descriptor);
}

VOID OnTick(NodeDescriptor *Descriptor, UINT32, VOID *Detail) { OnPageTick(Descriptor, Detail); }

VOID OnNotifyA(NodeDescriptor *Descriptor, UINT32 Event, VOID *Detail) {
  if (IsStatic(Descriptor, kStaticNotifyA)) RunStaticRoutine(Descriptor, StaticRoutine::Notify, Detail);
  // A tab that takes the focus shows its page.
  if (Event == kFocusGainedEvent && IsStatic(Descriptor, kFormTabItem)) RunStaticRoutine(Descriptor, StaticRoutine::Notify, Detail);
}

VOID OnNotifyB(NodeDescriptor *Descriptor, UINT32, VOID *Detail) {
  if (IsStatic(Descriptor, kStaticNotifyB)) RunStaticRoutine(Descriptor, StaticRoutine::Notify, Detail);
  if (IsStatic(Descriptor, kStaticChoice)) RunStaticRoutine(Descriptor, StaticRoutine::Change, Detail);
}

VOID OnQuestionFocused(NodeDescriptor *, UINT32, VOID *Detail) {
  gToolkit.Pages.FocusedDescriptor = static_cast<NodeDescriptor *>(Detail);
}

// A date or time part edited: the dialog's notify routine gets a buffer of its own to fill.
VOID OnDatePartEdited(NodeDescriptor *Descriptor, UINT32, VOID *) {
  if (!HasDescriptor(Descriptor) || Descriptor->Kind != kDescriptorStaticItem) return;
  if (Descriptor->SubKind < kDatePartFirst || Descriptor->SubKind > kDatePartLast) return;
  UINT64 buffer[4] = {};
  RunStaticRoutine(Descriptor, StaticRoutine::Notify, buffer);
}

// A label inside an engine row was clicked: its row takes the key focus. The row's own view is
// not in the focus chain, so the focus goes to the row's first focusable item (its value).
VOID OnLabelClicked(NodeDescriptor *Descriptor, UINT32, VOID *) {
  if (!HasDescriptor(Descriptor) || Descriptor->Kind != kDescriptorEngineControl) return;
  LayoutNode *node = FindNodeByDescriptor(Descriptor, gToolkit.Pages.ShownRoot);
  if (node == nullptr || node->Parent == nullptr || node->Parent->Widget == nullptr) return;
  CView *row = node->Parent->Widget->GetView();
  if (row == nullptr) return;
  CView *target = row->IsFocusable() || row->GetFirstChild() == nullptr ? row : CView::FindFocusableForward(row->GetFirstChild());
  if (target != nullptr) FocusViewInListeners(GetGuiManager(), target);
}

struct EventRow {
  UINT32 First;
  UINT32 Last;
  EventHandler Handler;
};

// Codes outside every row get the default handling (the keys the widgets did not use).
constexpr EventRow kItemEventTable[] = {
    {1, 2, Ignore},               // no meaning
    {3, 3, OnActivated},          // a row or item took the focus
    {9, 9, OnValue},              // a new value
    {13, 13, OnClosed},           // a popup or dialog closed
    {23, 23, OnTick},             // the page tick
    {24, 25, DefaultItemHandling},  // the widgets' key events
    {26, 27, OnNotifyA},          // item notifications of 65575; a tab focused
    {28, 29, OnNotifyB},          // item notifications of 65576 and the choice 266244
    {30, 30, OnQuestionFocused},  // a question took the focus
    {31, 31, OnDatePartEdited},   // a date or time part edited
    {32, 32, OnLabelClicked},     // a text label clicked
};
static_assert(std::size(kItemEventTable) == 11);

}  // namespace

VOID EngineItemEvent(NodeDescriptor *Descriptor, UINT32 *EventRecord, VOID *Detail) {
  if (EventRecord == nullptr) return;
  const UINT32 event = *EventRecord;
  for (const EventRow &row : kItemEventTable) {
    if (event < row.First || event > row.Last) continue;
    row.Handler(Descriptor, event, Detail);
    return;
  }
  DefaultItemHandling(Descriptor, event, Detail);
}

}  // namespace vexo::toolkit
