// TODO(widgets): the common item frame comes with the widgets, which replace this: until then
// no frame is drawn and presses and releases go to the parent view, as with no drag mode.
#include "toolkit/items/ItemFrame.h"

#include "toolkit/items/ViewHolder.h"

namespace vexo::toolkit {

VOID DrawItemFrame(CViewHolder *Item, gfx::Canvas &Canvas) {}

VOID ItemPrimaryDown(CViewHolder *Item, INT32 X, INT32 Y, UINT32 Flags, CView *Hit) {
  CView *view = Item != nullptr ? Item->GetView() : nullptr;
  if (view != nullptr && view->GetParent() != nullptr) view->GetParent()->OnPrimaryDown(X, Y, Flags, Hit);
}

VOID ItemPrimaryUp(CViewHolder *Item, INT32 X, INT32 Y, UINT32 Flags, CView *Hit) {
  CView *view = Item != nullptr ? Item->GetView() : nullptr;
  if (view != nullptr && view->GetParent() != nullptr) view->GetParent()->OnPrimaryUp(X, Y, Flags, Hit);
}

}  // namespace vexo::toolkit
