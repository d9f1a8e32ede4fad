// The scroll stack's keys and child messages, by orientation: steps along the stack without
// wrap (a key that runs past an end is posted on), the ends of the focus chain, and the cross
// keys posted to the container.
#include "widgets/ScrollStackContainer.h"

#include "engine/text/EngineAction.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/FocusManager.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/loop/GuiManager.h"
#include "widgets/ContainerMessages.h"

namespace vexo::widgets {

using namespace toolkit;

namespace {

INT32 Start(const CView *view, Axis axis) { return axis == Axis::X ? view->GetAbsoluteX() : view->GetAbsoluteY(); }
INT32 End(const CView *view, Axis axis) {
  return Start(view, axis) + (axis == Axis::X ? view->GetWidth() : view->GetHeight());
}

}  // namespace

INT32 CScrollStackContainer::ArrowMargin() const {
  return (INT32)((INT32)Metrics[7] * (IsHorizontal() ? gToolkit.ScaleX : gToolkit.ScaleY));
}

INT32 CScrollStackContainer::EndMargin() const { return (INT32)((INT32)Metrics[7] * gToolkit.ScaleX); }

BOOLEAN CScrollStackContainer::IsInStack(const CView *view) const {
  for (const CView *up = view != nullptr ? view->GetParent() : nullptr; up != nullptr; up = up->GetParent()) {
    if (up == stackView_) return TRUE;
  }
  return FALSE;
}

void CScrollStackContainer::Post(UINT32 message) {
  if (GetView() != nullptr) GetView()->SendMessageUp(message);
}

// The nearest focusable view before (or after) the stack's active child; a view inside the
// stack that lies beyond the visible part is scrolled in first. None: the key is posted on.
void CScrollStackContainer::Step(BOOLEAN forward) {
  CView *active = GetView() != nullptr ? GetView()->GetLinkedView() : nullptr;
  CView *g = nullptr;
  if (active != nullptr) {
    g = forward ? CView::FindFocusableForward(active->GetNextSibling())
                : CView::FindFocusableBackward(active->GetPreviousSibling());
  }
  if (g == nullptr) {
    if (PassKeys) Post(forward ? kMessageNavigateDown : kMessageNavigateUp);
    return;
  }
  if (IsInStack(g) && contentView_ != nullptr && (Metrics[0] == 0 || Metrics[0] == 1)) {
    const Axis axis = StackAxis();
    if (!forward && Start(g, axis) < Start(contentView_, axis)) {
      PlaceBeside(stackView_, g, contentView_, ArrowMargin(), axis, kPlaceAtStart);
    } else if (forward && End(g, axis) > End(contentView_, axis)) {
      PlaceBeside(stackView_, g, contentView_, ArrowMargin(), axis, kPlaceAtEnd);
    }
  }
  FocusViewInListeners(GetGuiManager(), g);
}

BOOLEAN CScrollStackContainer::GoToEnd(BOOLEAN last) {
  CView *target = FindFocusTarget(last ? kFocusLastEnabled : kFocusFirstEnabled);
  if (target == nullptr) return FALSE;
  FocusViewInListeners(GetGuiManager(), target);
  if (stackView_ == nullptr || contentView_ == nullptr) return TRUE;
  const Axis axis = StackAxis();
  if (!last) {
    CView *first = stackView_->GetFirstChild();
    if (first != nullptr && Start(first, axis) < Start(contentView_, axis)) {
      PlaceBeside(stackView_, first, contentView_, EndMargin(), axis, kPlaceAtStart);
    }
  } else if (IsInStack(target) && End(target, axis) > End(contentView_, axis)) {
    PlaceBeside(stackView_, target, contentView_, EndMargin(), axis, kPlaceAtEnd);
  }
  return TRUE;
}

BOOLEAN CScrollStackContainer::OnKey(UINT32 action) {
  switch ((EngineAction)action) {
    case EngineAction::Left:
    case EngineAction::Up: Step(FALSE); return TRUE;
    case EngineAction::Right:
    case EngineAction::Down: Step(TRUE); return TRUE;
    case EngineAction::Home: return GoToEnd(FALSE);
    case EngineAction::End: return GoToEnd(TRUE);
    default: return FALSE;
  }
}

void CScrollStackContainer::OnMessage(UINT32 message) {
  CView *view = GetView();
  if (view == nullptr) return;
  // Keys along the stack step through it; keys across it go to the container.
  const BOOLEAN vertical = Metrics[0] == 0;
  switch (message) {
    case kMessageNavigateLeft:
    case kMessageNavigateRight:
      if (vertical) Post(message);
      else OnKey((UINT32)(message == kMessageNavigateLeft ? EngineAction::Left : EngineAction::Right));
      return;
    case kMessageNavigateUp:
    case kMessageNavigateDown:
      if (vertical) OnKey((UINT32)(message == kMessageNavigateUp ? EngineAction::Up : EngineAction::Down));
      else Post(message);
      return;
    case kMessageNavigatePageUp:
    case kMessageNavigatePageDown:
      // The stack has no page moves: they end here in a vertical stack.
      if (!vertical) Post(message);
      return;
    case kMessageNavigateHome:
    case kMessageNavigateEnd:
      if (vertical) OnKey((UINT32)(message == kMessageNavigateHome ? EngineAction::Home : EngineAction::End));
      else Post(message);
      return;
    case kMessageChildFocused:
      TakeChildFocus(view, ChainEnd::Mark);
      return;
    case kMessageChildUnfocused: return;
    case kMessageChildChanged: PassChildChanged(view); return;
    default: Post(message); return;
  }
}

}  // namespace vexo::widgets
