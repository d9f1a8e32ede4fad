/*
 * Ties an item to its view and to a content view that leaves the insets free around it. Build
 * makes both and binds the three drag helpers to the outer view; after that, size notices resize
 * the content view. Drawing and primary presses go to free functions that take the holder.
 */
#include "toolkit/items/ViewHolder.h"

#include "toolkit/items/ItemFrame.h"

#include <new>

namespace vexo::toolkit {

RefPtr<CViewHolder> CViewHolder::Make(CView *parent) {
  CViewHolder *holder = new (std::nothrow) CViewHolder();
  if (holder == nullptr) return nullptr;
  holder->Build(parent);
  return RefPtr<CViewHolder>::Adopt(holder);
}

void CViewHolder::Build(CView *parent) {
  CreateView(parent);
  CView *view = GetView();
  if (view == nullptr) return;
  RefPtr<CView> content = CView::Make(view);
  // A plain pointer is enough because the outer view owns the content view; the local reference
  // ends with Build.
  contentView_ = content.Get();
  if (contentView_ != nullptr) {
    contentView_->SetHorizontalInset(HorizontalInset);
    contentView_->SetVerticalInset(VerticalInset);
    contentView_->SetX(HorizontalInset);
    contentView_->SetY(VerticalInset);
    contentView_->SetVisible(TRUE);
  }
  moveTracker_.SetTarget(view);
  resizeTracker_.SetTarget(view);
  kinetic_.SetTarget(view);
}

INT32 CViewHolder::GetContentWidth() const {
  // A width of 200 with an inset of 30 gives 140. Nothing clamps the result: 40 gives -20.
  return GetView() != nullptr ? GetView()->GetWidth() - 2 * HorizontalInset : 0;
}

INT32 CViewHolder::GetContentHeight() const {
  return GetView() != nullptr ? GetView()->GetHeight() - 2 * VerticalInset : 0;
}

void CViewHolder::Draw(gfx::Canvas &canvas) { DrawItemFrame(this, canvas); }

void CViewHolder::OnPrimaryDown(INT32 x, INT32 y, UINT32 flags, CView *hit) { ItemPrimaryDown(this, x, y, flags, hit); }

void CViewHolder::OnPrimaryUp(INT32 x, INT32 y, UINT32 flags, CView *hit) { ItemPrimaryUp(this, x, y, flags, hit); }

void CViewHolder::OnWidthChanged() {
  if (contentView_ != nullptr) contentView_->SetWidth(GetContentWidth());
}

void CViewHolder::OnHeightChanged() {
  if (contentView_ != nullptr) contentView_->SetHeight(GetContentHeight());
}

}  // namespace vexo::toolkit
