// The page container: construction, properties, the page tick and the slide.
#include "widgets/PageContainer.h"

#include "toolkit/ToolkitState.h"
#include "toolkit/anim/AnimationRegistry.h"
#include "toolkit/loop/TimerManager.h"
#include "widgets/OwnerEvent.h"

#include <new>

namespace vexo::widgets {

using namespace toolkit;

RefPtr<CPageContainer> CPageContainer::Make(CView *parent) {
  CPageContainer *page = new (std::nothrow) CPageContainer();
  if (page == nullptr) return nullptr;
  page->Build(parent);
  return RefPtr<CPageContainer>::Adopt(page);
}

void CPageContainer::Build(CView *parent) {
  CSetupItem::Build(parent);
  slide_.Record().DurationMs = kPageSlideMs;
}

CPageContainer::~CPageContainer() {
  // A page that goes mid-slide must not leave live values waiting for a slide that never ends.
  if (animating_) EndSlide();
  ReleaseRefreshTimer();
  // The slide track gives its registry slot back as it goes.
}

void CPageContainer::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  // A page styled again gives its timer back first: the 64 callback timers are shared.
  ReleaseRefreshTimer();
  UINT32 period = 0;
  for (const PropertyRecord *record = list; record != nullptr; record = record->Next) {
    const UINT32 value = PropertyValueU32(record);
    switch (record->Id) {
      case 353: navigationMode_ = value; break;
      case 354: period = value & 0xFF; break;
      case 405:
        if (GetView() != nullptr) GetView()->SetClip(value != 0);
        if (contentView_ != nullptr) contentView_->SetClip(value != 0);
        break;
      default: break;
    }
  }
  if (period == 0) return;
  const UINT32 id = AddCallbackTimer(GetTimerManager(), &tickTarget_, (INT32)period);
  // All 64 callback timers in use: the page has no timer of its own.
  refreshTimer_ = id == kNoTimer ? 0 : id;
}

void CPageContainer::ReleaseRefreshTimer() {
  if (refreshTimer_ != 0 && refreshTimer_ != kNoTimer) RemoveTimer(gToolkit.TimerManager.get(), refreshTimer_);
  refreshTimer_ = 0;
}

void CPageContainer::SendPageTick() { SendOwnerEvent(this, kEventPageTick, nullptr, FocusRule::Any); }

void CPageContainer::OnTimer(UINTN parameter) {
  // One source per page: a page with its own timer ignores the shared one.
  if (refreshTimer_ != 0) return;
  SendPageTick();
}

// The slide.

void CPageContainer::StartPageSlide() {
  CView *view = GetView();
  if (view == nullptr) return;
  INT32 x = view->GetX(), y = view->GetY();
  if (homeX_ == -1) homeX_ = x;
  else x = homeX_;
  if (homeY_ == -1) homeY_ = y;
  else y = homeY_;
  Path() = {x + view->GetWidth(), y, x, y, x, y};
  if (fade_) view->SetVisible(TRUE);
  animating_ = TRUE;
  gToolkit.LiveRefreshEnabled = FALSE;
  OnSlideStarting();
  StartAnimation(&SlideTrack().Record());
}

void CPageContainer::StopPageSlide() {
  if (!animating_) return;
  StopAnimation(&SlideTrack().Record());
  OnSlideFinished();
}

void CPageContainer::MoveAlong(const SlidePath &path, double value) {
  if (CView *view = GetView()) {
    view->SetX(path.StartX + (INT32)((path.TargetX - path.StartX) * value));
    view->SetY(path.StartY + (INT32)((path.TargetY - path.StartY) * value));
  }
}

void CPageContainer::MoveToEnd(const SlidePath &path) {
  if (CView *view = GetView()) {
    view->SetX(path.FinalX);
    view->SetY(path.FinalY);
  }
}

void CPageContainer::OnSlideProgress(double value) {
  if (!fade_) {
    MoveAlong(path_, value);
  } else if (CView *view = GetView()) {
    view->SetAlpha((UINT8)((1.0 - value) * 255.0));
  }
}

void CPageContainer::OnSlideFinished() {
  if (!fade_) {
    MoveToEnd(path_);
  } else if (CView *view = GetView()) {
    view->SetAlpha(255);
    view->SetVisible(FALSE);
    fade_ = FALSE;
  }
  EndSlide();
}

void CPageContainer::EndSlide() {
  animating_ = FALSE;
  gToolkit.LiveRefreshEnabled = TRUE;
}

}  // namespace vexo::widgets
