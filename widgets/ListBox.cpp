// CListBox: construction, the rows built from an option list, the selected index, focus,
// properties and the chosen row. Its keys are in ListBoxKeys.cpp.
#include "widgets/ListBox.h"

#include "engine/core/Memory.h"
#include "lib/Utf16.h"
#include "pages/popup/PopupListChoice.h"
#include "toolkit/ToolkitState.h"
#include "widgets/OptionText.h"
#include "widgets/OwnerEvent.h"
#include "widgets/PropertyValues.h"
#include "widgets/ValueKinds.h"

#include <cstring>
#include <new>

namespace vexo::widgets {

using namespace toolkit;

namespace {

constexpr UINT32 kKindText = 105;
// The kind under which SetData reads the list box's own bound value as a row index.
constexpr UINT32 kKindOptionIndex = 106;

// A pool copy of an entry's value as a row binds it, with its size; null when the kind has no
// known size or memory ran out.
VOID *CopyEntryValue(const OptionEntry &entry, UINT32 *size) {
  const UINTN bytes = OptionValueSize(entry.Value, entry.ValueKind);
  // The size must fit the 32-bit length that SetData takes. On a null return the caller's size is
  // left untouched.
  if (bytes == 0 || bytes > 0xFFFFFFFF) return nullptr;
  VOID *copy = AllocateZeroPool(bytes);
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, entry.Value, bytes);
  *size = (UINT32)bytes;
  return copy;
}

}  // namespace

UINTN OptionValueSize(const VOID *value, UINT32 kind) {
  const ValueKindRow *row = FindValueKind(kind);
  if (value == nullptr || row == nullptr) return 0;
  // The terminator is counted: a text of 3 characters takes (3 + 1) * 2 = 8 bytes.
  if (row->Class == ValueClass::Text) return (StrLen16(static_cast<const CHAR16 *>(value)) + 1) * sizeof(CHAR16);
  return row->Bytes;
}

const CHAR16 *OptionEntryText(const OptionEntry &entry) {
  // A value of another kind must not be read as a string, so it gives null here.
  return entry.ValueKind == kKindText ? static_cast<const CHAR16 *>(entry.Value) : nullptr;
}

UINT16 CountOptionRows(const OptionList *list) {
  if (list == nullptr || list->Format != kFormatOptionList || list->Count == 0 || list->Entries == nullptr) return 0;
  // Only the last entry can be dropped, so the row numbers stay equal to the entry indexes that
  // are reported on a choice.
  if (list->Count == 3 && IsBracketedText(OptionEntryText(list->Entries[2]))) return 2;
  return list->Count;
}

RefPtr<CListBox> CListBox::Make(CView *parent) {
  CListBox *box = new (std::nothrow) CListBox();
  if (box == nullptr) return nullptr;
  box->Build(parent);
  return RefPtr<CListBox>::Adopt(box);
}

// Builds from the outside in: frame, scroller, list view, layout. A step that fails ends the build
// and leaves the later members null, which is why the other methods test them.
void CListBox::Build(CView *parent) {
  CSetupItem::Build(parent);
  FillColor = kListFillColor;
  BorderColor = kListBorderColor;
  FillLooks[kLookNormal] = FillLooks[kLookFocused] = FillLooks[kLookHovered] = kListFillColor;
  // Made before any row exists, because SetValue hands this one holder to each row it binds.
  rowHolder_ = CMethodHolder<CListBox, &CListBox::RowChosen>::Make(this);
  CView *view = GetView();
  if (view == nullptr || contentView_ == nullptr) return;
  view->SetFrameShadow(TRUE);
  view->SetFrameBorder(TRUE);
  view->SetFrameFill(TRUE);
  RefPtr<CKineticScroller> scroller = CKineticScroller::Make(contentView_, kScrollVertical);
  scroller_ = scroller.Get();
  if (scroller_ == nullptr || scroller_->GetView() == nullptr) {
    // Cleared so that a non-null scroller_ means it also has a view; the geometry methods use that
    // view without testing it.
    scroller_ = nullptr;
    return;
  }
  RefPtr<CView> list = CView::Make(scroller_->GetView());
  listView_ = list.Get();
  if (listView_ == nullptr) return;
  // The list grows with its rows, and the scroller's size listener then renews the scroll limits
  // and the bar.
  listView_->SetAutoHeight(TRUE);
  scroller_->AttachContent(listView_);
  RefPtr<CLinearLayout> layout = CLinearLayout::Make(TRUE);
  layout_ = layout.Get();
  if (layout_ != nullptr) listView_->SetLayout(layout_);
}

CListBox::~CListBox() {
  // Frees only the array of pointers; the rows themselves belong to the list view.
  FreeAndClear(reinterpret_cast<VOID **>(&rows_));
  if (rowHolder_ != nullptr) rowHolder_->Release();
}

INT32 CListBox::RowTextHeight() const {
  CValueLabel *row = GetRow(0);
  return row != nullptr && row->GetContentView() != nullptr ? row->GetContentView()->GetHeight() : 0;
}

// Geometry.

void CListBox::OnXChanged() {
  if (contentView_ == nullptr || scroller_ == nullptr || listView_ == nullptr) return;
  scroller_->GetView()->SetX(contentView_->GetX() + 1);
  listView_->SetX(contentView_->GetX() + 1);
}

void CListBox::OnYChanged() {
  if (contentView_ == nullptr || scroller_ == nullptr || listView_ == nullptr) return;
  scroller_->GetView()->SetY(contentView_->GetY() + ShadowMargin);
  // This replaces the list's y, and with it any scroll offset it held.
  listView_->SetY(contentView_->GetY());
}

void CListBox::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  if (scroller_ == nullptr || listView_ == nullptr) return;
  // List and viewport share this width: a content width of 300 gives 296. MakeRow uses the same 4
  // when the list has no width yet.
  const INT32 width = GetContentWidth() - 4;
  if (!listView_->IsAutoSize() && !listView_->IsAutoWidth()) listView_->SetWidth(width);
  scroller_->GetView()->SetWidth(width);
}

void CListBox::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  if (scroller_ == nullptr || listView_ == nullptr) return;
  if (!listView_->IsAutoSize() && !listView_->IsAutoHeight()) listView_->SetHeight(GetContentHeight());
  // Shorter by a margin at the top and one at the bottom, matching the ShadowMargin by which
  // OnYChanged moves the viewport down.
  scroller_->GetView()->SetHeight(GetContentHeight() - 2 * ShadowMargin);
}

// Properties, value and data.

void CListBox::ApplyProperties(const PropertyRecord *list) {
  // The base class sees the whole list first; the loop then picks out the ids that belong to the
  // list box.
  CSetupItem::ApplyProperties(list);
  for (const PropertyRecord *record = list; record != nullptr; record = record->Next) {
    const UINT32 value = PropertyU32(record);
    const UINT32 id = record->Id;
    if (id == 390 && listView_ != nullptr) {
      listView_->SetAutoHeight(value != 0);
      listView_->SetAutoSize(value != 0);
    } else if (id == 408) {
      cancelOnOutsideClick_ = (UINT8)value;
    } else {
      ApplyListColour(id, value);
    }
  }
}

BOOLEAN CListBox::ApplyListColour(UINT32 id, UINT32 value) {
  // 1010-1015: the list's own colours of 305, 306, 314, 336, 316 and 337, the rows' defaults.
  static constexpr UINT8 kOwnColours[] = {kTextNormal,  kBackgroundNormal, kTextFocused,
                                          kBackgroundFocused, kTextHovered, kBackgroundHovered};
  if (id >= 1010 && id <= 1015) {
    Colors[kOwnColours[id - 1010]] = value;
    return TRUE;
  }
  if (id >= 1016 && id <= 1023) {
    // Even ids are text colours and odd ones backgrounds: 1019 gives look 1 and the background, so
    // the focused row's. MakeRow reads these arrays, so rows already made keep their colours.
    const UINT32 look = (id - 1016) / 2;
    ((id - 1016) % 2 == 0 ? rowTextColors_ : rowBackgrounds_)[look] = value;
    return TRUE;
  }
  return FALSE;
}

CValueLabel *CListBox::MakeRow() {
  const INT32 width = listView_->GetWidth() > 0 ? listView_->GetWidth() : GetContentWidth() - 4;
  RefPtr<CValueLabel> made = CValueLabel::Make(listView_, width);
  CValueLabel *row = made.Get();
  if (row == nullptr || row->GetView() == nullptr) return nullptr;
  // Each look: the row colour when set, else the list's own colour of that look.
  static constexpr UINT8 kTexts[] = {kTextNormal, kTextFocused, kTextHovered, kTextHoveredFocused};
  static constexpr UINT8 kBackgrounds[] = {kBackgroundNormal, kBackgroundFocused, kBackgroundHovered,
                                           kBackgroundHoveredFocused};
  // Zero means not set, so a row colour of 0 falls back to the list's own colour for that look.
  for (UINTN look = 0; look < 4; ++look) {
    row->Colors[kTexts[look]] = rowTextColors_[look] != 0 ? rowTextColors_[look] : Colors[kTexts[look]];
    row->Colors[kBackgrounds[look]] =
        rowBackgrounds_[look] != 0 ? rowBackgrounds_[look] : Colors[kBackgrounds[look]];
  }
  if (Colors[kTextDisabled] != 0) row->Colors[kTextDisabled] = Colors[kTextDisabled];
  if (CTextWidget *text = row->GetTextWidget()) {
    if (FontSize != 0) text->FontSize = (INT32)FontSize;
    if (FontGuid.Present) text->SetFontGuid(&FontGuid.Key);
  }
  return row;
}

void CListBox::BindRow(CValueLabel *row, const OptionEntry &entry) {
  // The kind is set before the data, here and for coloured text below, so that the new data is
  // taken under its own kind.
  row->SetValueKind(entry.ValueKind);
  CView *textView = row->GetContentView();
  if (textView != nullptr) {
    textView->SetAutoHeight(TRUE);
    // Narrowed by the indent so that the text ends at the list's right edge: 296 gives 286,
    // starting at 10.
    textView->SetWidth(listView_->GetWidth() - kListRowIndent);
    textView->SetX(kListRowIndent);
  }
  OptionTextPart part;
  if (ParseColouredText(OptionEntryText(entry), &part)) {
    if (part.Length == 0) return;
    CHAR16 *text = CopyTextPart(part);
    if (text == nullptr) return;
    row->SetValueKind(kKindText);
    row->SetData(text, (UINT32)((part.Length + 1) * sizeof(CHAR16)));
    row->Colors[kTextNormal] = part.TextColor;
    row->Colors[kBackgroundNormal] = part.Background;
    // The colours were written straight into the row's array, so the look has to be applied again
    // to show them.
    row->ApplyStateLook();
    return;
  }
  UINT32 size = 0;
  VOID *value = CopyEntryValue(entry, &size);
  // An entry whose value could not be copied is bound as null with size 0; its row still takes its
  // place in the list.
  row->SetData(value, size);
}

void CListBox::SetValue(VOID *record) {
  CSetupItem::SetValue(record);
  const auto *list = static_cast<const OptionList *>(record);
  const UINT16 count = CountOptionRows(list);
  // A record that gives no rows leaves the earlier rows, array and focus as they were.
  if (count == 0 || listView_ == nullptr) return;
  // The new array is allocated before the old one is freed, so running out of memory keeps the old
  // rows usable.
  auto **rows = static_cast<CValueLabel **>(AllocateZeroPool(count * sizeof(CValueLabel *)));
  if (rows == nullptr) return;
  FreeAndClear(reinterpret_cast<VOID **>(&rows_));
  rows_ = rows;
  hiddenThird_ = count != list->Count;
  // The count restarts at 0 and rises only after a slot is filled, so GetRow never hands out an
  // empty slot, even when a row cannot be made and the loop stops early.
  rowCount_ = 0;
  visibleRows_ = (INT16)(count < kListVisibleRows ? count : kListVisibleRows);
  CView *child = listView_->GetFirstChild();
  for (UINT16 j = 0; j < count; ++j) {
    CValueLabel *row = nullptr;
    if (child != nullptr) {
      // The rows of an earlier list are taken again as they are.
      row = static_cast<CValueLabel *>(child->GetDelegate());
      if (row != nullptr && row->GetState() == kItemHidden) row->SetState(kItemNormal);
      child = child->GetNextSibling();
    } else {
      row = MakeRow();
    }
    if (row == nullptr) break;
    // The row's number travels with the callback and comes back as the index in RowChosen.
    row->SetRowCallback(rowHolder_, j);
    rows_[j] = row;
    rowCount_ = j + 1U;
    BindRow(row, list->Entries[j]);
  }
  // Rows past the new count stay out of sight and out of reach.
  for (; child != nullptr; child = child->GetNextSibling()) {
    // After a list of 8, a list of 5 binds rows 0 to 4 again and hides 5 to 7. A later, longer
    // list brings them back through the kItemHidden test above.
    if (auto *extra = static_cast<CValueLabel *>(child->GetDelegate())) extra->SetState(kItemHidden);
  }
  if (focusedRow_ >= (INT16)rowCount_) focusedRow_ = 0;
  INT32 sum = 0;
  // Both bounds are needed: visibleRows_ comes from the list's count, while rowCount_ can be lower
  // if making a row failed.
  for (INT32 j = 0; j < visibleRows_ && j < (INT32)rowCount_; ++j) {
    if (CView *textView = rows_[j]->GetContentView()) sum += textView->GetHeight();
  }
  CView *view = GetView();
  if (listView_->IsAutoHeight()) {
    // The box fits its visible rows: three texts of 20 give 60 + 8 = 68. With more than 10 rows
    // only the first 10 count and the rest are reached by scrolling.
    if (sum > 0) view->SetHeight(sum + 8);
  } else {
    view->SetHeight(GetContentHeight() + 8);
  }
}

void CListBox::SetData(VOID *data, UINT32 length) {
  CSetupItem::SetData(data, length);
  if (GetValueKind() != kKindOptionIndex || data == nullptr) return;
  // The low 16 bits of the 8-byte index; a shorter value selects 0.
  UINT16 index = 0;
  if (length >= sizeof(index)) std::memcpy(&index, data, sizeof(index));
  // Kept even when no such row exists yet, so an index bound before the options still counts once
  // FocusSelectedRow runs.
  selected_ = (INT16)index;
  if (index >= rowCount_) return;
  // Only the old row's look is removed here; the new row gets its look from OnFocusGained or
  // FocusSelectedRow.
  if (CValueLabel *old = GetRow((UINT32)focusedRow_)) old->OnFocusLost();
  focusedRow_ = selected_;
}

void CListBox::FocusSelectedRow() {
  if (rowCount_ == 0) return;
  if (CValueLabel *old = GetRow((UINT32)focusedRow_)) old->OnFocusLost();
  // The cast turns a negative index into a large one, so it fails the test too. The focused row
  // then stays and gets the look back.
  if ((UINT16)selected_ < rowCount_) focusedRow_ = selected_;
  if (CValueLabel *row = GetRow((UINT32)focusedRow_)) row->OnFocusGained();
}

// Focus and choice.

void CListBox::OnFocusGained() {
  CSetupItem::OnFocusGained();
  if (CValueLabel *row = GetRow((UINT32)focusedRow_)) row->OnFocusGained();
}

void CListBox::OnFocusLost() {
  CSetupItem::OnFocusLost();
  if (CValueLabel *row = GetRow((UINT32)focusedRow_)) row->OnFocusLost();
}

void CListBox::OnClickedElsewhere(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (cancelOnOutsideClick_ != 0) SendOwnerEvent(this, kEventCancel);
}

void CListBox::RowChosen(INT32 index) {
  if (index < 0 || (UINT32)index >= rowCount_) return;
  if (GetCallback() == nullptr || !HasDescriptor(GetEngineHandle())) return;
  // ChooseNeighbour makes the view focusable around its call because of this test.
  if (GetView() == nullptr || !GetView()->IsFocusable()) return;
  // While a popup list runs it takes the index itself, and the owner gets no activate event.
  if (pages::IsPopupListRunning()) {
    pages::TakePopupListChoice(index);
    return;
  }
  UINT32 detail = (UINT32)index;
  SendOwnerEvent(this, kEventActivate, &detail);
}

}  // namespace vexo::widgets
