/*
 * A page container that keeps arrow and Tab steps among its own children and slides along its own
 * path. OnMessage replaces the base's navigation modes, and the slide overrides hand refreshPath_
 * to the base's movement helpers.
 */
#include "widgets/RefreshPageContainer.h"

#include "toolkit/items/ItemMessages.h"
#include "widgets/ContainerMessages.h"

#include <new>

namespace vexo::widgets {

using namespace toolkit;

RefPtr<CRefreshPageContainer> CRefreshPageContainer::Make(CView *parent) {
  CRefreshPageContainer *page = new (std::nothrow) CRefreshPageContainer();
  if (page == nullptr) return nullptr;
  page->Build(parent);
  return RefPtr<CRefreshPageContainer>::Adopt(page);
}

void CRefreshPageContainer::Build(CView *parent) {
  CPageContainer::Build(parent);
  // The base Build sets the duration of its own track only.
  refreshSlide_.Record().DurationMs = kPageSlideMs;
}

void CRefreshPageContainer::OnMessage(UINT32 message) {
  CView *view = GetView();
  if (view == nullptr || view->GetParent() == nullptr) return;
  switch (message) {
    case kMessageNavigateLeft:
    case kMessageNavigateUp:
    case kMessageNavigateRight:
    case kMessageNavigateDown:
    case kMessageNavigateTab: {
      const BOOLEAN forward = message != kMessageNavigateLeft && message != kMessageNavigateUp;
      // Tab counts as forward. The wrapped search runs only when the plain step finds nothing.
      if (!MoveFocus(forward)) MoveFocusWrapped(forward);
      return;
    }
    case kMessageChildFocused: TakeChildFocus(GetView(), ChainEnd::Mark); return;
    default: return;
  }
}

// Its own path, never a fade.
void CRefreshPageContainer::OnSlideProgress(double value) { MoveAlong(refreshPath_, value); }

// Replaces the base's ending without calling it, so EndSlide must be called here to clear
// animating_ and let live values refresh again.
void CRefreshPageContainer::OnSlideFinished() {
  MoveToEnd(refreshPath_);
  refreshSliding_ = 0;
  EndSlide();
}

}  // namespace vexo::widgets
