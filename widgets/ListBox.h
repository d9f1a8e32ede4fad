// The list box (kind 1004): the options of a one-of question (an option list, format 202) as
// value rows in a vertical list inside a kinetic scroller, at most 10 rows high. It keeps the
// selected option (the bound kind-106 index) and a focused row; Enter, plus, minus or a click on
// a row choose it (owner event 9 with the index, or the running popup list's choice), Escape
// sends event 13.
#pragma once

#include "toolkit/items/SetupItem.h"
#include "widgets/CallbackHolder.h"
#include "widgets/KineticScroller.h"
#include "widgets/LinearLayout.h"
#include "widgets/OptionList.h"
#include "widgets/ValueLabel.h"

namespace vexo::widgets {

inline constexpr INT32 kListVisibleRows = 10;
inline constexpr INT32 kListRowIndent = 10;
inline constexpr UINT32 kListFillColor = 0xFF000000;
inline constexpr UINT32 kListBorderColor = 0xFFFFFFFF;

// The rows an option list gives: its count, or 2 when a three-entry list's third text is
// bracketed (that option is never shown). 0 for no list or no entries.
UINT16 CountOptionRows(const OptionList *list);
// The entry's text when it is a text entry (kind 105) with a value, else null.
const CHAR16 *OptionEntryText(const OptionEntry &entry);
// The bytes a value of the kind takes: a text kind's string with its terminator, a number's
// width; 0 for no value or a kind without a known size.
UINTN OptionValueSize(const VOID *value, UINT32 kind);

class CListBox : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CListBox"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CListBox> Make(toolkit::CView *parent);

  void OnClickedElsewhere(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnClick(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override {}
  BOOLEAN OnKey(UINT32 action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void SetData(VOID *data, UINT32 length) override;
  void SetValue(VOID *record) override;
  toolkit::CView *GetContentView() const override { return listView_; }

  // A row was activated (the rows' holder): the running popup list takes the index, else the
  // owner gets event 9 with it; nothing without a callback, a focusable view or such a row.
  void RowChosen(INT32 index);
  // One of the list's colour properties (1010-1023); false for another id.
  BOOLEAN ApplyListColour(UINT32 id, UINT32 value);

  INT16 GetSelectedIndex() const { return selected_; }
  INT16 GetFocusedRow() const { return focusedRow_; }
  INT16 GetVisibleRows() const { return visibleRows_; }
  UINT32 GetRowCount() const { return rowCount_; }
  BOOLEAN HasHiddenThird() const { return hiddenThird_; }
  CValueLabel *GetRow(UINT32 index) const { return index < rowCount_ ? rows_[index] : nullptr; }
  // The focus look to the row of the selected index, which becomes the focused row.
  void FocusSelectedRow();
  toolkit::CView *GetListView() const { return listView_; }
  CKineticScroller *GetScroller() const { return scroller_; }
  // The height of one row's text (the first row's), or 0 without rows.
  INT32 RowTextHeight() const;

 protected:
  CListBox() = default;
  ~CListBox() override;
  void Build(toolkit::CView *parent);

 private:
  // Keys.
  void MoveFocus(INT32 row);
  void ScrollToRow(INT32 row, BOOLEAN down);
  void StepRow(INT32 step);
  void ChooseNeighbour(INT32 step);
  void PageUp();
  void PageDown();
  void Cancel();
  // Rows.
  CValueLabel *MakeRow();
  void BindRow(CValueLabel *row, const OptionEntry &entry);

  INT16 selected_ = 0;
  INT16 focusedRow_ = 0;
  INT16 visibleRows_ = kListVisibleRows;
  UINT32 rowCount_ = 0;
  BOOLEAN hiddenThird_ = FALSE;
  toolkit::CView *listView_ = nullptr;    // owned by the scroller's viewport
  CKineticScroller *scroller_ = nullptr;  // owned by its viewport, a child of the content view
  CLinearLayout *layout_ = nullptr;       // owned by the list view
  CValueLabel **rows_ = nullptr;          // owned array; the rows are the list view's
  UINT32 rowTextColors_[4] = {};          // 1016, 1018, 1020, 1022
  UINT32 rowBackgrounds_[4] = {};         // 1017, 1019, 1021, 1023
  UINT8 cancelOnOutsideClick_ = 0;
  CallbackHolder *rowHolder_ = nullptr;
};

}  // namespace vexo::widgets
