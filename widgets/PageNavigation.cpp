// The page container's keys and its children's messages: focus steps by navigation mode, the
// wrap rules, and the owner's key events.
#include "widgets/PageContainer.h"

#include "engine/text/EngineAction.h"
#include "toolkit/input/FocusManager.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/view/RootWidget.h"
#include "widgets/ContainerMessages.h"
#include "widgets/FocusSearch.h"
#include "widgets/OwnerEvent.h"

namespace vexo::widgets {

using namespace toolkit;

namespace {

// What a mode does with Up and Down before its message table: go on to the table, drop the
// message, or hand it to the page's container.
enum class UpDown : UINT8 { Table, Ignore, Post };

struct UpDownFilter {
  UpDown Up;
  UpDown Down;
};

constexpr UpDownFilter kUpDownFilters[] = {
    {UpDown::Table, UpDown::Table},    // 0: wraps everywhere
    {UpDown::Table, UpDown::Table},    // 1: wraps only under the root
    {UpDown::Table, UpDown::Table},    // 2: its own table drops them
    {UpDown::Ignore, UpDown::Post},    // 3
    {UpDown::Post, UpDown::Ignore},    // 4
    {UpDown::Post, UpDown::Post},      // 5: Left and Right only
    {UpDown::Ignore, UpDown::Ignore},  // 6
    {UpDown::Post, UpDown::Post},      // 7: every message passes (handled before the table)
};
static_assert(sizeof(kUpDownFilters) / sizeof(kUpDownFilters[0]) == kPageModePassAll + 1);

BOOLEAN IsBackward(UINT32 message) { return message == kMessageNavigateLeft || message == kMessageNavigateUp; }

}  // namespace

// Keys routed to the page itself (no item took them).

BOOLEAN CPageContainer::OnKey(UINT32 action) {
  CView *target = nullptr;
  switch ((EngineAction)action) {
    case EngineAction::Left:
    case EngineAction::Up:
      target = FindFocusTarget(kFocusPrevious);
      if (target == nullptr) target = FindFocusTarget(kFocusLastEntry);
      break;
    case EngineAction::Right:
    case EngineAction::Down:
    case EngineAction::NextField:
      target = FindFocusTarget(kFocusNext);
      if (target == nullptr) target = FindFocusTarget(kFocusFirstEntry);
      break;
    case EngineAction::Home:
      FocusFirstInListeners(GetGuiManager());
      return TRUE;
    case EngineAction::End:
      target = FindFocusTarget(kFocusLastEnabled);
      if (target == nullptr) break;
      FocusViewInListeners(GetGuiManager(), target);
      // Offered upwards so that a list scrolls to its end; the page itself is where it stops.
      for (CView *up = target->GetParent(); up != nullptr && up != GetView(); up = up->GetParent()) {
        if (up->GetDelegate() != nullptr && up->OnKey(action)) break;
      }
      return TRUE;
    default: break;
  }
  if (target != nullptr) {
    FocusViewInListeners(GetGuiManager(), target);
    return TRUE;
  }
  return SendKeyToOwner(action);
}

// The owner gets the action code with a result byte it sets to mark the key handled.
BOOLEAN CPageContainer::SendKeyToOwner(UINT32 action) {
  UINT32 result = 0;  // the byte at its start; the rest keeps a reader of a word in bounds
  if (!SendOwnerEvent(this, action, &result, FocusRule::Any)) return FALSE;
  return (result & 0xFF) != 0;
}

// Children's messages.

CView *CPageContainer::ContainerView() const {
  for (CView *up = GetView() != nullptr ? GetView()->GetParent() : nullptr; up != nullptr; up = up->GetParent()) {
    if (up->GetDelegate() != nullptr) return up;
  }
  return nullptr;
}

BOOLEAN CPageContainer::ContainerIsRoot() const {
  const CView *container = ContainerView();
  return container != nullptr && container->GetDelegate()->IsKindOf(CRootWidget::kClass);
}

void CPageContainer::PostToContainer(UINT32 message) {
  if (GetView() != nullptr) GetView()->SendMessageUp(message);
}

BOOLEAN CPageContainer::MoveFocus(BOOLEAN forward) {
  CView *found = FindFocusableAfter(contentView_, GetView()->GetLinkedView(), forward);
  if (found != nullptr) FocusViewInListeners(GetGuiManager(), found);
  return found != nullptr;
}

BOOLEAN CPageContainer::MoveFocusWrapped(BOOLEAN forward) {
  CView *found = FindFocusableWrapped(contentView_, GetView()->GetLinkedView(), forward);
  if (found != nullptr) FocusViewInListeners(GetGuiManager(), found);
  return found != nullptr;
}

void CPageContainer::OnMessage(UINT32 message) {
  CView *view = GetView();
  if (view == nullptr || view->GetParent() == nullptr) return;
  const UINT32 mode = navigationMode_;
  if (mode == kPageModePassAll) {
    PostToContainer(message);
    return;
  }
  if ((message == kMessageNavigateUp || message == kMessageNavigateDown) && mode < kPageModePassAll) {
    const UpDown rule = message == kMessageNavigateUp ? kUpDownFilters[mode].Up : kUpDownFilters[mode].Down;
    if (rule == UpDown::Ignore) return;
    if (rule == UpDown::Post) {
      PostToContainer(message);
      return;
    }
  }
  if (mode == kPageModeSideways || mode > kPageModePassAll) {
    HandleSideways(message);
  } else {
    HandleWrapping(message);
  }
}

// Modes 0, 1 and 3-6: focus steps that wrap at the ends under the root widget or in modes 0,
// 3, 4 and 5; mode 6 then drops the step and mode 1 hands it to the container.
void CPageContainer::HandleWrapping(UINT32 message) {
  switch (message) {
    case kMessageNavigateLeft:
    case kMessageNavigateUp:
    case kMessageNavigateRight:
    case kMessageNavigateDown: {
      const BOOLEAN forward = !IsBackward(message);
      if (MoveFocus(forward)) return;
      const UINT32 mode = navigationMode_;
      if (ContainerIsRoot() || (mode != kPageModePassUp && mode != kPageModeNoUpDown)) {
        MoveFocusWrapped(forward);
      } else if (mode == kPageModePassUp) {
        PostToContainer(message);
      }
      return;
    }
    case kMessageNavigateTab: PostToContainer(message); return;
    case kMessageChildFocused: TakeChildFocus(GetView(), ChainEnd::Mark); return;
    case kMessageChildLookChanged:
      GetView()->InvalidateContent();
      PostToContainer(message);
      return;
    default: return;
  }
}

// Mode 2 (and any mode past 7): Left and Right step without a wrap and hand the end to the
// container; Tab wraps; Up and Down are dropped.
void CPageContainer::HandleSideways(UINT32 message) {
  switch (message) {
    case kMessageNavigateLeft:
    case kMessageNavigateRight:
      if (!MoveFocus(message == kMessageNavigateRight)) PostToContainer(message);
      return;
    case kMessageNavigateTab:
      if (!MoveFocus(TRUE)) MoveFocusWrapped(TRUE);
      return;
    case kMessageChildFocused: TakeChildFocus(GetView(), ChainEnd::Keep); return;
    case kMessageChildLookChanged:
      GetView()->InvalidateContent();
      PostToContainer(message);
      return;
    default: return;
  }
}

}  // namespace vexo::widgets
