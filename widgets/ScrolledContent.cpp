/*
 * Builds the scroller, the scrolled view and the layout from the outside in, each needing the one
 * before it, and stops at the first that cannot be made. A caller may therefore get a partly
 * filled result and tests each pointer it uses.
 */
#include "widgets/ScrolledContent.h"

#include "toolkit/view/View.h"

namespace vexo::widgets {

using toolkit::CView;
using toolkit::RefPtr;

ScrolledContent BuildScrolledContent(CView *contentView, UINT32 orientation, void (*sizeScrolled)(CView *scrolled)) {
  ScrolledContent parts;
  if (contentView == nullptr) return parts;
  RefPtr<CKineticScroller> scroller = CKineticScroller::Make(contentView, orientation);
  if (!scroller || scroller->GetView() == nullptr) return parts;
  // The local references end with this function; the raw pointers handed out rely on the owners
  // the header names.
  parts.Scroller = scroller.Get();
  RefPtr<CView> scrolled = CView::Make(parts.Scroller->GetView());
  parts.Scrolled = scrolled.Get();
  if (parts.Scrolled == nullptr) return parts;
  if (sizeScrolled != nullptr) sizeScrolled(parts.Scrolled);
  parts.Scroller->AttachContent(parts.Scrolled);
  RefPtr<CLinearLayout> layout = CLinearLayout::Make(orientation == kScrollVertical);
  parts.Layout = layout.Get();
  if (parts.Layout != nullptr) parts.Scrolled->SetLayout(parts.Layout);
  return parts;
}

// The walk starts at the parent, so a view is not inside itself; a null view gives FALSE.
BOOLEAN IsInsideView(const CView *view, const CView *ancestor) {
  for (const CView *up = view != nullptr ? view->GetParent() : nullptr; up != nullptr; up = up->GetParent()) {
    if (up == ancestor) return TRUE;
  }
  return FALSE;
}

}  // namespace vexo::widgets
