// The countdown of live values: each tick counts the engine nodes down and, at zero, reloads
// the countdown and reads the value again (the driver's callback, the readout or the store).
#include "engine/callbacks/ConfigAccessCallbacks.h"
#include "engine/forms/IfrAccessors.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/nodes/RowRefresh.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"

namespace vexo::toolkit {
namespace {

constexpr INTN kSpecialActionTest = 11;

// An action whose suppress test compares with 11 stands for the rows around it: its driver is
// asked again and the page's rows redo their texts.
VOID RefreshSpecialAction(LayoutNode *Node, SetupControl *Control) {
  const UINT8 *question = QuestionOpcodeOf(Control);
  const UINT8 *chain = ConditionChainOf(Control);
  if (FindSuppressQuestionId(chain, question, FindOpcodeLimit(chain)) != kSpecialActionTest) return;
  if ((Control->ControlFlags & kControlInteractive) != 0) CallActionCallback(Control, Control->QuestionId);
  LayoutNode *row = Node->Parent;
  LayoutNode *list = row != nullptr ? row->Parent : nullptr;
  for (LayoutNode *r = list != nullptr ? list->FirstChild : nullptr; r != nullptr; r = r->NextSibling) {
    if (r->DirtyLevel < kDirtyText) r->DirtyLevel = kDirtyText;
  }
}

constexpr UINT16 kPointerPacedForm = 10013;  // its live callbacks wait while the pointer is busy

BOOLEAN IsPointerBusyNow() {
  CPointerDevice *device = gToolkit.PointerDevice.get();
  return device != nullptr && IsPointerBusy(device);
}

BOOLEAN IsOnForm(const SetupControl *Control, UINT16 FormId) {
  const SetupPage *page = PageAt(gForms.Tables, Control->PageIndex);
  return page != nullptr && page->FormId == FormId;
}

BOOLEAN IsCallbackRead(const SetupControl *Control) {
  const ControlType type = (ControlType)Control->ControlType;
  return type == ControlType::OneOf || type == ControlType::CheckBox || type == ControlType::String;
}

// Reads the node's value again; TRUE when something was read, with FromCallback for a
// driver's answer.
BOOLEAN ReadLiveValue(LayoutNode *Node, SetupControl *Control, BOOLEAN *FromCallback) {
  const NodeDescriptor *d = Node->Descriptor;
  if (IsCallbackRead(Control) && d->RefreshPeriod != 0) {
    if (IsOnForm(Control, kPointerPacedForm) && IsPointerBusyNow()) return FALSE;
    if (!gToolkit.LiveRefreshEnabled || (Control->ControlFlags & kControlInteractive) == 0) return FALSE;
    KeepOldValue(Control);
    *FromCallback = TRUE;
    return !EFI_ERROR(CallControlCallback(Control, Control->QuestionId, 0, kEngineActionChange));
  }
  if (d->SubKind == kSubKindReadout && d->RefreshPeriod != 0) {
    if (!gToolkit.LiveRefreshEnabled || gToolkit.ReadoutsPaused) return FALSE;
    // A hidden readout waits while a pointer is there and idle.
    const CView *view = Node->Widget != nullptr ? Node->Widget->GetView() : nullptr;
    if (gToolkit.PointerDevice && !IsPointerBusyNow() && view != nullptr && !view->IsVisible()) return FALSE;
    if (Node->DirtyLevel < kDirtyText) Node->DirtyLevel = kDirtyText;
    return TRUE;
  }
  return !EFI_ERROR(ReadControlValue(Control));
}

}  // namespace

UINT8 LiveRefreshCountdown(const SetupControl *Control, UINT8 RefreshPeriod) {
  const UINT32 interval = ControlRefreshInterval(Control->ControlFlags);
  UINT32 ticks = 0;
  switch ((ControlType)Control->ControlType) {
    case ControlType::Date:
    case ControlType::Time: ticks = interval / 5; break;
    case ControlType::Action: ticks = interval; break;
    default:
      if (RefreshPeriod != 0) return RefreshPeriod;
      ticks = interval / 10;
      break;
  }
  if (interval != 0 && ticks == 0) ticks = 1;
  return (UINT8)(ticks > 0xFF ? 0xFF : ticks);
}

VOID RefreshLiveValues(LayoutNode *Node, BOOLEAN *Changed) {
  if (Node == nullptr) return;
  NodeDescriptor *d = Node->Descriptor;
  if (HasDescriptor(d) && d->Kind == kDescriptorEngineControl && d->Data != nullptr && d->RefreshCountdown != 0 &&
      --d->RefreshCountdown == 0) {
    auto *control = (SetupControl *)d->Data;
    d->RefreshCountdown = LiveRefreshCountdown(control, d->RefreshPeriod);
    if (control->ControlType == (UINT16)ControlType::Action) RefreshSpecialAction(Node, control);
    BOOLEAN fromCallback = FALSE;
    if (ReadLiveValue(Node, control, &fromCallback)) {
      if (Changed != nullptr) *Changed = TRUE;
      const BOOLEAN textsToo = gToolkit.LiveRefreshEnabled && fromCallback && IsAdvancedFrameCurrent();
      RefreshRowStates(Node->Parent, textsToo);
      if (textsToo && Node->Parent != nullptr) {
        for (LayoutNode *n = Node->Parent->FirstChild; n != nullptr; n = n->NextSibling) {
          if (n->StyleId == kStyleOneOfValue && n->DirtyLevel < kDirtyValue) n->DirtyLevel = kDirtyValue;
        }
      }
    }
  }
  for (LayoutNode *child = Node->FirstChild; child != nullptr; child = child->NextSibling) {
    RefreshLiveValues(child, Changed);
  }
}

}  // namespace vexo::toolkit
