// A view's top and bottom edge on the screen, as the lists' keys compare them.
#pragma once

#include "toolkit/view/View.h"

namespace vexo::widgets {

inline INT32 ScreenTop(const toolkit::CView *view) { return view->GetAbsoluteY(); }
inline INT32 ScreenBottom(const toolkit::CView *view) { return view->GetAbsoluteY() + view->GetHeight(); }

}  // namespace vexo::widgets
