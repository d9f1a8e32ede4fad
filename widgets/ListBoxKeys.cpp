// The list box's keys: focus steps without wrap, page moves by the visible rows, the ends,
// plus and minus choosing the neighbouring option with wrap, Escape and Tab. The focused row
// is kept in sight by the 100-ms scroll.
#include "widgets/ListBox.h"

#include "engine/text/EngineAction.h"
#include "widgets/ScreenEdges.h"
#include "toolkit/ToolkitState.h"
#include "widgets/OwnerEvent.h"

namespace vexo::widgets {

using namespace toolkit;

BOOLEAN CListBox::OnKey(UINT32 action) {
  const auto key = (EngineAction)action;
  if (key == EngineAction::Escape) {
    Cancel();
    return TRUE;
  }
  if (key == EngineAction::NextField) return CSetupItem::OnKey(action);
  const INT32 last = (INT32)rowCount_ - 1;
  switch (key) {
    case EngineAction::Enter: RowChosen(focusedRow_); return TRUE;
    case EngineAction::Up: StepRow(-1); return TRUE;
    case EngineAction::Down: StepRow(1); return TRUE;
    case EngineAction::PageUp: PageUp(); return TRUE;
    case EngineAction::PageDown: PageDown(); return TRUE;
    case EngineAction::Home:
      if (rowCount_ != 0) {
        MoveFocus(0);
        ScrollToRow(0, FALSE);
      }
      return TRUE;
    case EngineAction::End:
      if (rowCount_ != 0) {
        MoveFocus(last);
        ScrollToRow(last, TRUE);
      }
      return TRUE;
    case EngineAction::Increase: ChooseNeighbour(1); return TRUE;
    case EngineAction::Decrease: ChooseNeighbour(-1); return TRUE;
    default: return FALSE;
  }
}

void CListBox::MoveFocus(INT32 row) {
  if (row < 0 || (UINT32)row >= rowCount_) return;
  if (CValueLabel *old = GetRow((UINT32)focusedRow_)) old->OnFocusLost();
  focusedRow_ = (INT16)row;
  if (CValueLabel *now = GetRow((UINT32)row)) now->OnFocusGained();
}

// A row partly out of the content view is scrolled in: its top to the top plus the margin, or
// its bottom to the bottom less it.
void CListBox::ScrollToRow(INT32 row, BOOLEAN down) {
  CValueLabel *label = GetRow((UINT32)row);
  CView *textView = label != nullptr ? label->GetContentView() : nullptr;
  if (textView == nullptr || contentView_ == nullptr || listView_ == nullptr) return;
  const INT32 margin = (INT32)(ShadowMargin * gToolkit.ScaleY);
  if (!down && ScreenTop(textView) < ScreenTop(contentView_)) {
    PlaceBeside(listView_, textView, contentView_, margin, Axis::Y, kPlaceAtStart);
  } else if (down && ScreenBottom(textView) > ScreenBottom(contentView_)) {
    PlaceBeside(listView_, textView, contentView_, margin, Axis::Y, kPlaceAtEnd);
  }
}

void CListBox::StepRow(INT32 step) {
  if (rowCount_ == 0) return;
  const INT32 target = focusedRow_ + step;
  if (target >= 0 && (UINT32)target < rowCount_) MoveFocus(target);
  ScrollToRow(focusedRow_, step > 0);
}

void CListBox::PageUp() {
  if (rowCount_ == 0 || hiddenThird_ || focusedRow_ <= 0 || contentView_ == nullptr) return;
  for (INT32 j = focusedRow_; j >= 0; --j) {
    CView *view = rows_[j]->GetView();
    if (view == nullptr || ScreenTop(view) >= ScreenTop(contentView_)) continue;
    const INT32 target = j - (visibleRows_ - 1);
    MoveFocus(target > 0 ? target : 0);
    ScrollToRow(focusedRow_, FALSE);
    return;
  }
}

void CListBox::PageDown() {
  if (rowCount_ == 0 || hiddenThird_ || contentView_ == nullptr) return;
  const INT32 last = (INT32)rowCount_ - 1;
  for (INT32 j = focusedRow_; j <= last; ++j) {
    CView *view = rows_[j]->GetView();
    if (view == nullptr || ScreenBottom(view) <= ScreenBottom(contentView_)) continue;
    const INT32 target = j + visibleRows_ - 1;
    MoveFocus(target < last ? target : last);
    ScrollToRow(focusedRow_, TRUE);
    return;
  }
}

// The neighbouring row, with wrap, becomes focused and selected and is chosen at once. The
// list box takes the choice as focusable for that moment and is left as it was.
void CListBox::ChooseNeighbour(INT32 step) {
  if (rowCount_ == 0) return;
  const INT32 count = (INT32)rowCount_;
  const INT32 target = ((focusedRow_ + step) % count + count) % count;
  MoveFocus(target);
  selected_ = (INT16)target;
  // The owner may drop its references while it handles the choice.
  RefPtr<CListBox> keep(this);
  const BOOLEAN wasFocusable = GetView() != nullptr && GetView()->IsFocusable();
  if (GetView() != nullptr) GetView()->SetFocusable(TRUE);
  RowChosen(target);
  if (GetView() != nullptr) GetView()->SetFocusable(wasFocusable);
}

void CListBox::Cancel() {
  SendOwnerEvent(this, kEventCancel);
  if (rowCount_ == 0) return;
  // The focus look goes back to the selected row; the focused row index stays.
  if (CValueLabel *old = GetRow((UINT32)focusedRow_)) old->OnFocusLost();
  if (CValueLabel *row = GetRow((UINT32)selected_)) row->OnFocusGained();
}

}  // namespace vexo::widgets
