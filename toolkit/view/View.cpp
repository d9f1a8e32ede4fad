// CView: life, tree, messages, events, observers, images and the accessors' side effects.
#include "toolkit/view/View.h"

#include "toolkit/images/ImageLoaders.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/loop/TimerManager.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/repaint/Invalidation.h"
#include "toolkit/view/Widget.h"

#include <new>

namespace vexo::toolkit {
namespace {

// The observer array grows by this many entries when it is full.
constexpr size_t kObserverGrowth = 100;

}  // namespace

// Returns null without memory. The new view counts 1, which the returned reference adopts, and
// AddChild counts a second for the parent. When the caller drops its reference the count goes from
// 2 to 1 and the parent alone keeps the view.
RefPtr<CView> CView::Make(CView *parent) {
  CView *view = new (std::nothrow) CView();
  if (view == nullptr) return nullptr;
  RefPtr<CView> ref = RefPtr<CView>::Adopt(view);
  if (parent != nullptr) {
    view->foreground_ = parent->foreground_;
    parent->AddChild(view);
  }
  return ref;
}

void CView::Release() {
  // The view may be gone after this line, so nothing may touch a member once the count has been
  // lowered.
  if (--references_ == 0) delete this;
}

CView::~CView() {
  ForgetViewTimers(this);
  ForgetViewInput(this);
  if (layout_) {
    RefPtr<CLayoutManager> manager = std::move(layout_);
    manager->OnDetached(this);
  }
  while (firstChild_ != nullptr) RemoveChild(firstChild_);
  DropSurface();
  // Only the links are undone. The count has already reached zero, so there is no reference left
  // to give back.
  if (parent_ != nullptr) parent_->Unlink(this);
  if (CWidget *widget = delegate_) {
    // Cleared before the widget hears of it, so a call that comes back into this view finds no
    // delegate.
    delegate_ = nullptr;
    widget->SetView(nullptr);
  }
  // The list is empty before the first Release, so an observer that removes itself while going
  // away finds no entry and is not released twice.
  std::vector<ObserverEntry> observers = std::move(observers_);
  for (const ObserverEntry &entry : observers) {
    if (entry.observer != nullptr) entry.observer->Release();
  }
}

void CView::ForgetDelegate(const CWidget *widget) {
  // The comparison keeps a widget that is no longer the delegate from clearing its successor.
  if (delegate_ == widget) delegate_ = nullptr;
}

// Tree.

void CView::SetParent(CView *parent) {
  parent_ = parent;
  // Without a parent the origin view and the absolute position stay as they were.
  if (parent == nullptr) return;
  // The parent's child origin is taken only by a view that has no origin yet; otherwise the parent
  // itself becomes the origin.
  if (parent->childOrigin_ != nullptr && originView_ == nullptr) {
    originView_ = parent->childOrigin_;
  } else {
    originView_ = parent;
  }
  // The subtree's absolute positions follow the new origin at once, not at its next move.
  UpdateAbsolutePosition();
  UpdateChildPositions();
}

void CView::SetDelegate(CWidget *widget) {
  delegate_ = widget;
  if (widget != nullptr) widget->SetView(this);
}

// Appends the child as the front-most one and takes a reference for the parent. The child must not
// be linked under another parent, because its sibling links are overwritten here without unlinking
// it there.
CView *CView::AddChild(CView *child) {
  if (child == nullptr) return nullptr;
  child->AddRef();
  child->previousSibling_ = lastChild_;
  child->nextSibling_ = nullptr;
  if (lastChild_ != nullptr) {
    lastChild_->nextSibling_ = child;
  } else {
    firstChild_ = child;
  }
  lastChild_ = child;
  child->SetParent(this);
  return child;
}

void CView::OnChildAdded(CView *child) {
  if (layout_) layout_->OnChildAdded(this, child);
}

// Takes the child out of the list without changing its count, so the caller decides whether to
// release it or link it again. The first and last pointers move only if they really name the
// child.
void CView::Unlink(CView *child) {
  if (child->previousSibling_ != nullptr) {
    child->previousSibling_->nextSibling_ = child->nextSibling_;
  } else if (firstChild_ == child) {
    firstChild_ = child->nextSibling_;
  }
  if (child->nextSibling_ != nullptr) {
    child->nextSibling_->previousSibling_ = child->previousSibling_;
  } else if (lastChild_ == child) {
    lastChild_ = child->previousSibling_;
  }
  child->previousSibling_ = nullptr;
  child->nextSibling_ = nullptr;
  child->parent_ = nullptr;
  // Both are plain pointers without a reference, so they must not go on naming a child that may be
  // deleted next.
  if (chainMarker_ == child) chainMarker_ = nullptr;
  if (linkedView_ == child) linkedView_ = nullptr;
}

void CView::RemoveChild(CView *child) {
  if (child == nullptr || child->parent_ != this) return;
  Unlink(child);
  // The manager hears of it while the child still exists; then the child may go.
  if (layout_) layout_->OnChildRemoved(this, child);
  child->Release();
}

void CView::BringChildToFront(CView *child) {
  // A child that is ours and not the last has a sibling after it, so lastChild_ cannot be null
  // once the child is unlinked.
  if (child == nullptr || child->parent_ != this || child == lastChild_) return;
  Unlink(child);
  child->previousSibling_ = lastChild_;
  lastChild_->nextSibling_ = child;
  lastChild_ = child;
  // Set directly and not through SetParent: the origin and the absolute position do not change
  // with the order.
  child->parent_ = this;
}

void CView::BringToFront() {
  // A view raised over its siblings now covers what they showed: its area is composited again.
  const BOOLEAN moves = parent_ != nullptr && parent_->lastChild_ != this;
  if (parent_ != nullptr) parent_->BringChildToFront(this);
  // The test was made before the reorder; afterwards the view is the last child and would seem not
  // to have moved.
  if (moves && visible_) InvalidateRect();
  // Observers are told even when the view was already in front or has no parent.
  NotifyObservers(kObserveBroughtToFront);
}

void CView::SendChildToBack(CView *child) {
  // As in BringChildToFront, the check leaves at least one sibling, so firstChild_ is not null
  // after the unlink.
  if (child == nullptr || child->parent_ != this || child == firstChild_) return;
  Unlink(child);
  child->nextSibling_ = firstChild_;
  firstChild_->previousSibling_ = child;
  firstChild_ = child;
  child->parent_ = this;
}

void CView::SendToBack() {
  // Siblings now cover the view: its area is composited again.
  const BOOLEAN moves = parent_ != nullptr && parent_->firstChild_ != this;
  if (parent_ != nullptr) parent_->SendChildToBack(this);
  if (moves && visible_) InvalidateRect();
}

// Searches depth first, the view before its children and those from back to front, so the first
// match wins among duplicates. Ids start at 0, so looking for 0 finds the first view that was
// never given one.
CView *CView::FindById(UINT32 id) {
  if (id_ == id) return this;
  for (CView *child = firstChild_; child != nullptr; child = child->nextSibling_) {
    if (CView *found = child->FindById(id)) return found;
  }
  return nullptr;
}

// Messages.

void CView::OnMessage(UINT32 message) {
  if (delegate_ != nullptr) delegate_->OnMessage(message);
}

void CView::BroadcastMessage(UINT32 message) {
  OnMessage(message);
  // The next sibling is read after the child's subtree has handled the message, so a handler must
  // leave the visited child in the list.
  for (CView *child = firstChild_; child != nullptr; child = child->nextSibling_) child->BroadcastMessage(message);
}

// Starts at the parent, not at this view, and stops at the nearest ancestor with a delegate. That
// delegate is called directly, so an ancestor's own OnMessage is passed by.
void CView::SendMessageUp(UINT32 message) {
  for (CView *view = parent_; view != nullptr; view = view->parent_) {
    if (view->delegate_ != nullptr) {
      view->delegate_->OnMessage(message);
      return;
    }
  }
}

// Events.

void CView::OnFocusGained() {
  if (delegate_ != nullptr) delegate_->OnFocusGained();
}

void CView::OnFocusLost() {
  if (delegate_ != nullptr) delegate_->OnFocusLost();
}

// Keys do not climb from here: without a delegate the answer is FALSE and the caller has to look
// further.
BOOLEAN CView::OnKey(UINT32 action) { return delegate_ != nullptr ? delegate_->OnKey(action) : FALSE; }

// A pointer event goes to the delegate; without one, the events that bubble go to the parent.
void CView::ForwardPointer(void (CWidget::*ToDelegate)(INT32, INT32, UINT32, CView *),
                           void (CView::*ToParent)(INT32, INT32, UINT32, CView *), INT32 x, INT32 y, UINT32 flags,
                           CView *hit) {
  // A delegate ends the climb whatever it does with the event. Coordinates, flags and the hit view
  // are passed on unchanged, so x and y are not converted for the parent.
  if (delegate_ != nullptr) {
    (delegate_->*ToDelegate)(x, y, flags, hit);
  } else if (ToParent != nullptr && parent_ != nullptr) {
    (parent_->*ToParent)(x, y, flags, hit);
  }
}

void CView::OnPrimaryDown(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  // The parent's handler comes back through ForwardPointer, so the event climbs until a view has a
  // delegate or the root is reached.
  ForwardPointer(&CWidget::OnPrimaryDown, &CView::OnPrimaryDown, x, y, flags, hit);
}

void CView::OnPrimaryUp(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  ForwardPointer(&CWidget::OnPrimaryUp, &CView::OnPrimaryUp, x, y, flags, hit);
}

void CView::OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  // With no parent handler given, a click on a view without a delegate is dropped; the third
  // button and dragging work the same way.
  ForwardPointer(&CWidget::OnClick, nullptr, x, y, flags, hit);
}

void CView::OnClickedElsewhere(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  ForwardPointer(&CWidget::OnClickedElsewhere, &CView::OnClickedElsewhere, x, y, flags, hit);
}

void CView::OnThirdButton(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  ForwardPointer(&CWidget::OnThirdButton, nullptr, x, y, flags, hit);
}

void CView::OnDrag(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  ForwardPointer(&CWidget::OnDrag, nullptr, x, y, flags, hit);
}

void CView::OnPointerEnter(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  ForwardPointer(&CWidget::OnPointerEnter, &CView::OnPointerEnter, x, y, flags, hit);
}

void CView::OnPointerLeave(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  ForwardPointer(&CWidget::OnPointerLeave, &CView::OnPointerLeave, x, y, flags, hit);
}

void CView::OnTimer(UINTN parameter) {
  if (delegate_ != nullptr) delegate_->OnTimer(parameter);
}

// Drawing state.

void CView::InvalidateContent() {
  contentDirty_ = TRUE;
  InvalidateViewContent(this);
}

// Unlike InvalidateContent this queues nothing: observers are told first, then the flag is set for
// a later render.
void CView::MarkContentDirty() {
  NotifyObservers(kObserveContentDirty);
  contentDirty_ = TRUE;
}

void CView::InvalidateRect() { InvalidateViewRect(this); }

void CView::ReleaseCaches() {
  // A view that caches nothing is not marked dirty, but its children are visited all the same.
  if (surface_ || inPlace_) {
    contentDirty_ = TRUE;
    DropSurface();
    inPlace_ = FALSE;
  }
  for (CView *child = firstChild_; child != nullptr; child = child->nextSibling_) child->ReleaseCaches();
}

void CView::DropSurface() {
  // A surface whose pixels a widget wrote is not handed on for reuse; the reset below frees it.
  // Either way surface_ ends up null.
  if (surface_ && !ownsPixels_) gToolkit.Surfaces.Keep(std::move(surface_));
  surface_.reset();
}

// Turns the surface into the widget's own canvas, so drawing in place is switched off. The flags
// are set even if no surface can be made. The pointer holds only until the surface is dropped,
// which a size change does, so it must be fetched again after that.
UINT32 *CView::GetPixels() {
  hasContent_ = TRUE;
  ownsPixels_ = TRUE;
  inPlace_ = FALSE;
  if (!surface_) surface_ = COffscreenSurface::Make(width_, height_);
  return surface_ ? surface_->Bitmap().Pixels() : nullptr;
}

UINT32 CView::GetEffectiveAlpha() const {
  UINT32 a = alpha_;
  // Each step scales by the ancestor's share of 255 and rounds down: 128 under a parent of 128
  // gives 16384 / 255 = 64. The product never exceeds 255 * 255, so it cannot overflow.
  for (const CView *view = parent_; view != nullptr; view = view->parent_) a = a * view->alpha_ / 255;
  return a;
}

// Images.

void CView::SetImageById(const EFI_GUID *package, UINT16 id) {
  image_ = LoadImageById(GetPlaceholderImage(), package, 1, id);
  imageWidth_ = image_ ? image_->Width() : 0;
  imageHeight_ = image_ ? image_->Height() : 0;
  InvalidateContent();
}

void CView::SetImageFromPixels(const VOID *pixels, UINTN count, const UINT8 *key) {
  // The pixels are read at the view's current size, so width and height must be set first. The
  // check also keeps a negative size from turning into a huge unsigned one.
  image_ = (width_ > 0 && height_ > 0)
               ? LoadImageFromPixels(GetPlaceholderImage(), pixels, count, (UINT32)width_, (UINT32)height_, key)
               : nullptr;
  imageWidth_ = image_ ? image_->Width() : 0;
  imageHeight_ = image_ ? image_->Height() : 0;
  InvalidateContent();
}

// Observers.

CViewObserver *CView::AddObserver(CViewObserver *observer, UINT32 mask) {
  if (observer == nullptr) return nullptr;
  ObserverEntry *free = nullptr;
  // Slots emptied by RemoveObserver are used again first. Adding the same observer twice makes two
  // entries with a reference each, and each removal takes out one.
  for (ObserverEntry &entry : observers_) {
    if (entry.observer == nullptr) {
      free = &entry;
      break;
    }
  }
  if (free == nullptr) {
    // Growth is in fixed steps: a full array of 100 entries reserves 200, so the push below does
    // not reallocate.
    if (observers_.size() == observers_.capacity()) observers_.reserve(observers_.size() + kObserverGrowth);
    observers_.push_back({nullptr, 0});
    free = &observers_.back();
  }
  *free = {observer, mask};
  observer->AddRef();
  return observer;
}

void CView::RemoveObserver(CViewObserver *observer) {
  for (ObserverEntry &entry : observers_) {
    if (observer != nullptr && entry.observer == observer) {
      // The slot is emptied, not erased, so the indices of a running NotifyObservers do not shift
      // and no observer is skipped.
      entry = {nullptr, 0};
      observer->Release();
      return;
    }
  }
}

void CView::NotifyObservers(UINT32 mask) {
  // By index: an observer may add or remove observers while it is told.
  for (size_t i = 0; i < observers_.size(); ++i) {
    // Copied because a callback may empty this slot or make the array reallocate. The size is read
    // anew each round, so an observer appended meanwhile is reached too.
    const ObserverEntry entry = observers_[i];
    if (entry.observer != nullptr && (entry.mask & mask) != 0) entry.observer->OnViewChanged(this, mask);
  }
}

void CView::SetMarkedAndTell(CView *view, BOOLEAN marked) {
  // Set before the call so that the delegate reads the new state; OnMarked is used for both
  // marking and unmarking.
  view->marked_ = marked;
  if (view->delegate_ != nullptr) view->delegate_->OnMarked();
}

void CView::MarkLinkedChainEnd() {
  if (!chainMarking_) return;
  if (chainMarker_ != nullptr) {
    // The old end is unmarked first, so if the end has not changed its delegate is told twice.
    SetMarkedAndTell(chainMarker_, FALSE);
    chainMarker_ = nullptr;
  }
  // With this view linked to B and B linked to C, C is marked. A view without a link marks
  // nothing.
  CView *end = linkedView_;
  // The chain is bounded by the number of links it can hold without a cycle.
  for (int steps = 0; end != nullptr && end->linkedView_ != nullptr && steps < 4096; ++steps) end = end->linkedView_;
  if (end == nullptr) return;
  SetMarkedAndTell(end, TRUE);
  chainMarker_ = end;
}

// Accessors with side effects.

void CView::SetRotation(INT32 degrees) {
  // Called before and after the change, since the turned view covers a different area each time.
  // The pivot setters do the same.
  InvalidateRect();
  rotation_ = degrees;
  InvalidateRect();
}

void CView::SetPivotX(INT32 x) {
  InvalidateRect();
  pivotX_ = x;
  InvalidateRect();
}

void CView::SetPivotY(INT32 y) {
  InvalidateRect();
  pivotY_ = y;
  InvalidateRect();
}

void CView::SetAlpha(UINT8 alpha) {
  alpha_ = alpha;
  // Alpha leaves the covered area as it is, so one call is enough.
  InvalidateRect();
}

void CView::SetBackgroundColor(UINT32 color) {
  background_ = color;
  hasContent_ = TRUE;
  InvalidateContent();
}

void CView::SetForegroundColor(UINT32 color) {
  foreground_ = color;
  hasContent_ = TRUE;
  InvalidateContent();
}

void CView::SetClip(BOOLEAN on) {
  clip_ = on;
  InvalidateContent();
}

void CView::SetFrameShadow(BOOLEAN on) {
  frameShadow_ = on;
  // Switching a frame part on gives the view content, but switching it off does not take that
  // away, as something else may have set it.
  hasContent_ = hasContent_ || on;
  InvalidateContent();
}

void CView::SetFrameBorder(BOOLEAN on) {
  frameBorder_ = on;
  hasContent_ = hasContent_ || on;
  InvalidateContent();
}

void CView::SetFrameFill(BOOLEAN on) {
  frameFill_ = on;
  hasContent_ = hasContent_ || on;
  InvalidateContent();
}

void CView::SetHorizontalAlignment(INT32 alignment) {
  horizontalAlignment_ = alignment;
  // May move the view through SetX and SetY; with kAlignNone its position stays where it was.
  Realign();
  InvalidateContent();
}

void CView::SetVerticalAlignment(INT32 alignment) {
  verticalAlignment_ = alignment;
  Realign();
  InvalidateContent();
}

void CView::SetVisible(BOOLEAN on) {
  visible_ = on;
  InvalidateContent();
  if (layout_) layout_->Relayout(this);
  // The parent's manager runs again because the set of visible children has changed.
  if (parent_ != nullptr) parent_->Relayout();
}

void CView::SetOriginView(CView *view) {
  originView_ = view;
  InvalidateContent();
  // Storing the same offset again recomputes the absolute position: with x 10 and an origin moving
  // from 100 to 200 it goes from 110 to 210. The value is unchanged, so the parent is not told.
  SetX(x_);
  SetY(y_);
}

void CView::SetShowImage(BOOLEAN on) {
  showImage_ = on;
  hasContent_ = hasContent_ || on;
  InvalidateContent();
}

}  // namespace vexo::toolkit
