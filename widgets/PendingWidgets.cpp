// TODO(fans): the item the node factory makes for a kind whose class has not landed (the fan
// chart 1016 and the fan-curve editor 2009).
#include "widgets/PendingWidgets.h"

#include "engine/format/WideFormat.h"
#include "engine/text/EngineAction.h"
#include "toolkit/input/FocusManager.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/loop/TimerManager.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/ValueRecord.h"
#include "toolkit/view/LayoutManager.h"
#include "toolkit/view/View.h"

#include <cstring>
#include <iterator>
#include <new>

namespace vexo::toolkit {
namespace {

constexpr INT32 kPageTickTicks = 10;  // one second of 100 ms ticks

// Children top to bottom in their order; the item grows to hold them.
class CStackLayout : public CLayoutManager {
 public:
  void Relayout(CView *view) override {
    // Setting a child's position or the item's height may bring control back here, so a nested
    // call returns at once while busy_ is set.
    if (view == nullptr || busy_) return;
    busy_ = TRUE;
    INT32 y = 0;
    for (CView *child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
      // Hidden children take no room: heights 20, 30 (hidden) and 10 put the visible ones at 0 and
      // 20 and give a total of 30.
      if (!child->IsVisible()) continue;
      if (child->GetY() != y) child->SetY(y);
      y += child->GetHeight();
    }
    CView *item = view->GetParent();
    // The layout sits on the content view, but the height goes to its parent, the item. It only
    // grows: removing a child moves the others up and leaves the height as it was.
    if (item != nullptr && y > item->GetHeight()) item->SetHeight(y);
    busy_ = FALSE;
  }
  void OnChildAdded(CView *view, CView *) override { Relayout(view); }
  void OnChildRemoved(CView *view, CView *) override { Relayout(view); }
  void OnAttached(CView *view) override { Relayout(view); }
  void OnDetached(CView *) override {}

 private:
  BOOLEAN busy_ = FALSE;
};

template <class T>
T ReadValue(const VOID *Data, UINT32 Length) {
  // A null or too short buffer reads as zero, and a longer one gives its first bytes. The copy
  // also lets the data lie at any alignment.
  T value{};
  if (Data != nullptr && Length >= sizeof(T)) std::memcpy(&value, Data, sizeof(T));
  return value;
}

}  // namespace

RefPtr<CPendingItem> CPendingItem::Make(CView *parent) {
  CPendingItem *item = new (std::nothrow) CPendingItem();
  if (item == nullptr) return nullptr;
  item->Build(parent);
  return RefPtr<CPendingItem>::Adopt(item);
}

void CPendingItem::Build(CView *parent) {
  CSetupItem::Build(parent);
  CView *view = GetView();
  if (view == nullptr || contentView_ == nullptr) return;
  if (parent != nullptr) view->SetWidth(parent->GetWidth());
  // The item starts with no height, so the first Relayout with a visible child of some height sets
  // it.
  view->SetHeight(0);
  text_ = CTextWidget::Make(contentView_);
  if (text_ && text_->GetView() != nullptr) {
    text_->GetView()->SetAutoSize(TRUE);
    text_->MultiLine = FALSE;
  }
  auto *layout = new (std::nothrow) CStackLayout();
  if (layout != nullptr) {
    contentView_->SetLayout(layout);
    // Drops the reference held here since the allocation; later code reaches the layout through
    // contentView_->GetLayout().
    layout->Release();
  }
}

CPendingItem::~CPendingItem() {
  // The timer is tied to this item's view, so it has to go before the item does.
  if (ownTimer_ != kNoTimer) RemoveTimer(GetTimerManager(), ownTimer_);
}

void CPendingItem::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  if (text_) {
    text_->FontSize = FontSize > 0 ? (INT32)FontSize : text_->FontSize;
    if (FontGuid.Present) text_->SetFontGuid(&FontGuid.Key);
  }
  // A page container whose root carries 354 times itself.
  const PropertyRecord *own = FindProperty(list, kOwnPageTimerProperty);
  // Only the first byte counts, as an on/off switch; the period stays one second whatever its
  // value. The kNoTimer test keeps a second property list from adding another timer.
  if (own != nullptr && own->Size >= 1 && own->Value()[0] != 0 && ownTimer_ == kNoTimer) {
    ownTimer_ = AddViewTimer(GetTimerManager(), GetView(), kPageTickTicks, 0);
  }
  ShowValue();
}

void CPendingItem::SetData(VOID *data, UINT32 length) {
  CSetupItem::SetData(data, length);
  ShowValue();
}

void CPendingItem::SetValue(VOID *record) {
  CSetupItem::SetValue(record);
  ShowValue();
}

// Rebuilds the text from the current kind, data and value record. ApplyProperties, SetData and
// SetValue each end here, so the text follows whichever of them ran last. Without a text widget,
// as when Build stopped early, there is nothing to do.
void CPendingItem::ShowValue() {
  if (!text_) return;
  const VOID *data = GetData();
  const UINT32 length = data != nullptr ? GetDataLength() : 0;
  CHAR16 text[96] = {};
  switch ((ValueKind)GetValueKind()) {
    case ValueKind::Text:
    case ValueKind::StaticText:
    case ValueKind::Readout:
      text_->SetText((const CHAR16 *)data);
      break;
    case ValueKind::OptionIndex: {
      const auto *list = (const OptionListRecord *)GetValue();
      const UINT16 index = ReadValue<UINT16>(data, length);
      // The index comes from the data, so it is checked against the list first: with a Count of 3,
      // index 2 shows the last entry and index 3 an empty text.
      const bool listed = list != nullptr && GetDisplayFormat() == Code(DisplayFormat::OptionList) &&
                          index < list->Count && list->Entries != nullptr;
      text_->SetText(listed ? (const CHAR16 *)list->Entries[index].Value : u"");
      break;
    }
    case ValueKind::Boolean:
      text_->SetText(ReadValue<UINT8>(data, length) != 0 ? u"1" : u"0");
      break;
    case ValueKind::Date: {
      // The data must hold a whole EFI_TIME; anything shorter reads as zeros and shows 00/00/0000.
      // The order is month, day, year: 7 March 2024 shows as 03/07/2024.
      const EFI_TIME t = ReadValue<EFI_TIME>(data, length);
      FormatWideText(text, u"%02d/%02d/%04d", t.Month, t.Day, t.Year);
      text_->SetText(text);
      break;
    }
    case ValueKind::Time:
    case ValueKind::TimeNoSeconds: {
      const EFI_TIME t = ReadValue<EFI_TIME>(data, length);
      if ((ValueKind)GetValueKind() == ValueKind::Time) {
        FormatWideText(text, u"%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
      } else {
        FormatWideText(text, u"%02d:%02d", t.Hour, t.Minute);
      }
      text_->SetText(text);
      break;
    }
    // The numeric kinds read their own width and widen to 64 bits, so one %ld format serves them
    // all.
    case ValueKind::Unsigned8: FormatWideText(text, u"%ld", (UINT64)ReadValue<UINT8>(data, length)); text_->SetText(text); break;
    case ValueKind::Unsigned16: FormatWideText(text, u"%ld", (UINT64)ReadValue<UINT16>(data, length)); text_->SetText(text); break;
    case ValueKind::Unsigned32: FormatWideText(text, u"%ld", (UINT64)ReadValue<UINT32>(data, length)); text_->SetText(text); break;
    case ValueKind::Unsigned64: FormatWideText(text, u"%ld", (UINT64)ReadValue<UINT64>(data, length)); text_->SetText(text); break;
    // Reading through the signed type keeps the sign: the byte 0xFF shows as -1 here and as 255
    // under Unsigned8.
    case ValueKind::Signed8: FormatWideText(text, u"%ld", (INT64)ReadValue<INT8>(data, length)); text_->SetText(text); break;
    case ValueKind::Signed16: FormatWideText(text, u"%ld", (INT64)ReadValue<INT16>(data, length)); text_->SetText(text); break;
    case ValueKind::Signed32: FormatWideText(text, u"%ld", (INT64)ReadValue<INT32>(data, length)); text_->SetText(text); break;
    case ValueKind::Signed64: FormatWideText(text, u"%ld", ReadValue<INT64>(data, length)); text_->SetText(text); break;
    default:
      text_->SetText(u"");
      break;
  }
  if (CView *textView = text_->GetView()) {
    // A colour whose top byte is 0 counts as not set, and the text falls back to opaque white.
    textView->SetForegroundColor(Colors[kTextNormal] >> 24 != 0 ? Colors[kTextNormal] : 0xFFFFFFFF);
    // The new text may have changed the height of the auto-sized text view, so the children below
    // it are stacked again.
    if (contentView_ != nullptr && contentView_->GetLayout() != nullptr) contentView_->GetLayout()->Relayout(contentView_);
  }
}

void CPendingItem::ApplyStateLook() {
  CSetupItem::ApplyStateLook();
  CView *view = GetView();
  if (view == nullptr) return;
  UINT8 look = kLookNormal;
  // The order decides: any state but normal wins over focus and hover, and the combined look is
  // tested before either single one, which would otherwise hide it.
  if (GetState() != kItemNormal) look = kLookDisabled;
  else if (IsFocused() && IsHovered()) look = kLookHoveredFocused;
  else if (IsFocused()) look = kLookFocused;
  else if (IsHovered()) look = kLookHovered;
  // A fill of 0 means none is given for this look, and the background keeps its present colour.
  if (FillLooks[look] != 0) view->SetBackgroundColor(FillLooks[look]);
}

void CPendingItem::Report(UINT32 event) {
  ItemCallback callback = GetCallback();
  if (callback == nullptr) return;
  // The event code goes in the first word and the rest stay zero. The record lives on the stack,
  // so it is valid only during the callback.
  UINT32 record[4] = {event, 0, 0, 0};
  callback(GetEngineHandle(), record, GetData());
}

// Enter and Esc count as handled even when no callback is set, so the base class does not see
// them.
BOOLEAN CPendingItem::OnKey(UINT32 action) {
  if (action == (UINT32)EngineAction::Enter) {
    Report(kEventSelect);
    return TRUE;
  }
  if (action == (UINT32)EngineAction::Escape) {
    Report(kEventCancel);
    return TRUE;
  }
  return CSetupItem::OnKey(action);
}

void CPendingItem::OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit) { Report(kEventSelect); }

// Reached through the view timer that ApplyProperties adds.
void CPendingItem::OnTimer(UINTN parameter) { Report(kEventPageTick); }

void CPendingItem::OnMessage(UINT32 message) {
  UINT32 direction = 0;
  if (message == kMessageNavigateDown || message == kMessageNavigateRight || message == kMessageNavigateTab) {
    direction = kFocusNext;
  } else if (message == kMessageNavigateUp || message == kMessageNavigateLeft) {
    direction = kFocusPrevious;
  }
  if (direction == 0) return;
  // There is no wrap: when the chain has no target in that direction, the focus stays where it is.
  if (CView *target = FindFocusTarget(direction)) FocusViewInListeners(GetGuiManager(), target);
}

}  // namespace vexo::toolkit
