// What the scrolling lists are made of: a kinetic scroller under the item's content view, the
// scrolled view under its viewport (attached as its content) and a linear layout on it.
#pragma once

#include <uefi/Uefi.h>

#include "widgets/KineticScroller.h"
#include "widgets/LinearLayout.h"

namespace vexo::widgets {

struct ScrolledContent {
  CKineticScroller *Scroller = nullptr;  // owned by its viewport
  toolkit::CView *Scrolled = nullptr;    // owned by the viewport
  CLinearLayout *Layout = nullptr;       // owned by the scrolled view
};

// The parts in the orientation (kScrollVertical or kScrollHorizontal); what memory did not
// allow stays null. The caller sets the scrolled view's sizing first thing: `sizeScrolled`
// runs before the content is attached.
ScrolledContent BuildScrolledContent(toolkit::CView *contentView, UINT32 orientation,
                                     void (*sizeScrolled)(toolkit::CView *scrolled));

// True when the view lies somewhere below the ancestor.
BOOLEAN IsInsideView(const toolkit::CView *view, const toolkit::CView *ancestor);

}  // namespace vexo::widgets
