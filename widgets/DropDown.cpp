// CDropDown: construction, pointer, keys and focus, the button and list handlers, opening and
// closing the list. Properties, the value and the look are in DropDownValue.cpp.
#include "widgets/DropDown.h"

#include "engine/core/Memory.h"
#include "engine/text/EngineAction.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/loop/GuiManager.h"
#include "widgets/OwnerEvent.h"

#include <new>

namespace vexo::widgets {

using namespace toolkit;

// Builds a value item from a label, a button and a popup list, then routes clicks, keys and focus
// changes into Open and Close. Make returns null only when the allocation fails; a child that
// could not be built stays a null pointer, which later methods test for. The button and list
// report through static callbacks that turn their engine handle back into the drop-down. Open and
// Close share open_ and the toolkit-wide LiveRefreshEnabled, so each Open has to be matched by a
// Close or by the destructor.
RefPtr<CDropDown> CDropDown::Make(CView *parent) {
  CDropDown *dropDown = new (std::nothrow) CDropDown();
  if (dropDown == nullptr) return nullptr;
  dropDown->Build(parent);
  return RefPtr<CDropDown>::Adopt(dropDown);
}

void CDropDown::Build(CView *parent) {
  CSetupItem::Build(parent);
  CView *view = GetView();
  if (view == nullptr || contentView_ == nullptr) return;
  BorderColor = kDropDownBorderColor;
  view->SetFrameShadow(TRUE);
  view->SetFrameBorder(TRUE);
  view->SetFrameFill(TRUE);
  // The local references end with Build, while the raw members stay usable because the views own
  // the widgets. Label and button go into the content view; the list goes into the item view, so
  // its position counts from the item's own top left corner.
  RefPtr<CTextWidget> label = CTextWidget::Make(contentView_);
  if (label && label->GetView() != nullptr) {
    label_ = label.Get();
    label_->FontSize = (INT32)(kDropDownFontSize * gToolkit.ScaleY);
    label_->VerticalPlacement = 1;
    label_->WordWrap = FALSE;
    CView *labelView = label_->GetView();
    labelView->SetAutoHeight(TRUE);
    labelView->SetWidth(kDropDownLabelWidth);
    labelView->SetForegroundColor(kDropDownTextColor);
  }
  Colors[kTextNormal] = kDropDownTextColor;
  RefPtr<CButton> button = CButton::Make(contentView_);
  if (button && button->GetView() != nullptr) {
    button_ = button.Get();
    // The handle must be this drop-down's own address: OnButtonEvent and OnListEvent cast the
    // descriptor straight back to CDropDown.
    button_->SetEngineHandle(AsDescriptor());
    button_->SetCallback(OnButtonEvent);
  }
  RefPtr<CListBox> list = CListBox::Make(view);
  if (list && list->GetView() != nullptr) {
    list_ = list.Get();
    list_->SetEngineHandle(AsDescriptor());
    list_->SetCallback(OnListEvent);
    CView *listView = list_->GetView();
    // The list starts closed: hidden, without focus or pointer, and 0 high until ApplyProperties
    // works out its rows.
    listView->SetVisible(FALSE);
    listView->SetFocusable(FALSE);
    listView->SetPointerTarget(FALSE);
    listView->SetHeight(0);
  }
}

CDropDown::~CDropDown() {
  // A list left open would keep the live values from refreshing.
  if (open_) gToolkit.LiveRefreshEnabled = TRUE;
  FreeAndClear(&shownText_);
}

// The button and the list.

VOID CDropDown::OnButtonEvent(NodeDescriptor *descriptor, UINT32 *record, VOID *detail) {
  auto *self = reinterpret_cast<CDropDown *>(descriptor);
  if (self == nullptr || record == nullptr || record[0] != kEventActivate) return;
  if (self->open_) {
    self->Close();
    return;
  }
  // Focus moves here before the list opens, since OnKey passes keys to the list only through the
  // drop-down.
  if (self->GetView() != nullptr) FocusViewInListeners(GetGuiManager(), self->GetView());
  self->Open();
}

VOID CDropDown::OnListEvent(NodeDescriptor *descriptor, UINT32 *record, VOID *detail) {
  auto *self = reinterpret_cast<CDropDown *>(descriptor);
  if (self == nullptr || record == nullptr) return;
  if (record[0] == kEventActivate) {
    // The owner may rebind or drop the drop-down while it handles the choice.
    RefPtr<CDropDown> keep(self);
    // Closing comes before the owner hears of the choice, so its handler finds open_ FALSE and
    // live refresh on again.
    if (self->open_) self->Close();
    SendOwnerEvent(self, kEventActivate, detail, FocusRule::Any);
  } else if (record[0] == kEventCancel && self->open_) {
    self->Close();
  }
}

// Open and close.

void CDropDown::RaiseAncestors() {
  CView *view = GetView();
  // Two walks, each raising only the nearest view with a delegate. The first starts above the
  // drop-down; the second starts at the list's parent, the item view itself, so the drop-down is
  // raised among its siblings too.
  for (CView *from : {view->GetParent(), list_->GetView()->GetParent()}) {
    for (CView *up = from; up != nullptr; up = up->GetParent()) {
      if (up->GetDelegate() != nullptr) {
        up->BringToFront();
        break;
      }
    }
  }
}

// Moves the list above the item when it would pass the bottom of the second delegate-bearing view
// up the parent chain; with fewer than two such views it stays below. Example at scale 1: item at
// y 500, 40 high, list 200 high, container bottom 700. 540 + 2 + 200 = 742 passes 700, so the list
// gets y = -202 and ends 2 pixels above the item.
void CDropDown::PlaceListAbove() {
  CView *view = GetView();
  CView *listView = list_->GetView();
  const INT32 gap = (INT32)(2 * gToolkit.ScaleY);
  CView *container = nullptr;
  UINTN found = 0;
  for (CView *up = view->GetParent(); up != nullptr && container == nullptr; up = up->GetParent()) {
    if (up->GetDelegate() != nullptr && ++found == 2) container = up;
  }
  if (container == nullptr) return;
  const INT32 bottom = view->GetAbsoluteY() + view->GetHeight();
  const INT32 containerBottom = container->GetAbsoluteY() + container->GetHeight();
  if (bottom + gap + listView->GetHeight() > containerBottom) listView->SetY(-(listView->GetHeight() + gap));
}

void CDropDown::Open() {
  CView *view = GetView();
  if (view == nullptr || list_ == nullptr) return;
  CView *listView = list_->GetView();
  // The position is set afresh on each opening, because PlaceListAbove may have left a negative y
  // from the last one.
  listView->SetX(0);
  listView->SetY(view->GetHeight() + (INT32)(2 * gToolkit.ScaleY));
  listView->SetVisible(TRUE);
  listView->BringToFront();
  list_->FocusSelectedRow();
  listView->SetFocusable(TRUE);
  listView->SetPointerTarget(TRUE);
  RaiseAncestors();
  // Runs after the default position below the item is set and only overrides it when the list does
  // not fit.
  if (openUpwards_ != 0) PlaceListAbove();
  open_ = TRUE;
  gToolkit.LiveRefreshEnabled = FALSE;
}

void CDropDown::Close() {
  CView *view = GetView();
  // These two are reset before the null checks, so live refresh comes back even when the view or
  // list is gone.
  open_ = FALSE;
  gToolkit.LiveRefreshEnabled = TRUE;
  if (view == nullptr || list_ == nullptr) return;
  CView *listView = list_->GetView();
  // Hiding marks no screen area dirty: the list's area is repainted without it.
  listView->InvalidateRect();
  listView->SetVisible(FALSE);
  listView->SendToBack();
  listView->SetFocusable(FALSE);
  listView->SetPointerTarget(FALSE);
  // A parent without a layout is left alone; the two container messages go out in either case.
  if (CView *parent = view->GetParent(); parent != nullptr && parent->GetLayout() != nullptr) parent->Relayout();
  TellContainer(kMessageChildChanged);
  TellContainer(kMessageChildLookChanged);
}

// Pointer, keys and focus.

void CDropDown::OnClickedElsewhere(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput() || hit == nullptr || list_ == nullptr) return;
  // The button's own event toggles the list. Closing here first would let that event find open_
  // FALSE and open the list again.
  if (button_ != nullptr && hit == button_->GetView()) return;
  // A row takes its own click; anything else closes the list.
  if (hit->GetParent() != list_->GetListView() && open_) Close();
}

void CDropDown::OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  ApplyStateLook();
  if (open_) {
    Close();
  } else {
    Open();
  }
}

void CDropDown::OnPointerEnter(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput() || IsHovered()) return;
  CSetupItem::OnPointerEnter(x, y, flags, hit);
}

void CDropDown::OnPointerLeave(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  CSetupItem::OnPointerLeave(x, y, flags, hit);
}

BOOLEAN CDropDown::OnKey(UINT32 action) {
  if (list_ == nullptr) return CSetupItem::OnKey(action);
  const auto key = (EngineAction)action;
  // While open, Left and Right close the list and all other keys belong to it. While closed, Enter
  // opens it, and Increase or Decrease still reach the list, so the option can change without
  // opening it. Anything else falls to the base class.
  if (open_) {
    if (key == EngineAction::Left || key == EngineAction::Right) {
      Close();
      return TRUE;
    }
    return list_->OnKey(action);
  }
  if (key == EngineAction::Enter) {
    Open();
    return TRUE;
  }
  if (key == EngineAction::Increase || key == EngineAction::Decrease) return list_->OnKey(action);
  return CSetupItem::OnKey(action);
}

void CDropDown::OnFocusGained() { CSetupItem::OnFocusGained(); }

void CDropDown::OnFocusLost() {
  CSetupItem::OnFocusLost();
  if (open_) Close();
  ApplyStateLook();
}

void CDropDown::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  CView *labelView = GetContentView();
  if (labelView != nullptr && !labelView->IsAutoWidth()) labelView->SetWidth(GetContentWidth());
}

void CDropDown::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  CView *labelView = GetContentView();
  // Build gives the label automatic height, so the content height is written only after that has
  // been switched off.
  if (labelView != nullptr && !labelView->IsAutoHeight()) labelView->SetHeight(GetContentHeight());
}

}  // namespace vexo::widgets
