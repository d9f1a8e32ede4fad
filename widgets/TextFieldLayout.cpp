/*
 * Sizes an item and its text view against each other, and colours both. FitItemToTextView works
 * outward, from the text view to the item, while the two follow functions work inward, from the
 * item's content size to the text view. Their tests are complementary, so on one axis only one
 * direction takes effect and the two sizes don't chase each other.
 */
#include "widgets/TextFieldLayout.h"

namespace vexo::widgets {

using namespace toolkit;

VOID FitItemToTextView(CSetupItem *Item, CView *TextView) {
  CView *view = Item->GetView();
  if (view == nullptr || TextView == nullptr) return;
  // The inset counts for both edges: a text view 40 high with a VerticalInset of 6 makes the item
  // 52 high.
  if (TextView->IsAutoHeight() || TextView->IsAutoSize()) view->SetHeight(TextView->GetHeight() + 2 * Item->VerticalInset);
  if (TextView->IsAutoWidth() || TextView->IsAutoSize()) view->SetWidth(TextView->GetWidth() + 2 * Item->HorizontalInset);
}

VOID TextViewFollowsWidth(CSetupItem *Item, CView *TextView) {
  if (TextView != nullptr && !TextView->IsAutoWidth() && !TextView->IsAutoSize()) TextView->SetWidth(Item->GetContentWidth());
}

VOID TextViewFollowsHeight(CSetupItem *Item, CView *TextView) {
  if (TextView != nullptr && !TextView->IsAutoHeight() && !TextView->IsAutoSize()) {
    TextView->SetHeight(Item->GetContentHeight());
  }
}

VOID ApplyTextLookColors(CSetupItem *Item, CView *TextView, UINT8 Background, UINT8 Text) {
  CView *view = Item->GetView();
  if (view == nullptr || TextView == nullptr) return;
  const UINT32 background = Item->Colors[Background];
  if (background != view->GetBackgroundColor() && (Background == kBackgroundNormal || background != 0)) {
    view->SetBackgroundColor(background);
  }
  const UINT32 text = Item->Colors[Text];
  if (text != 0 && text != TextView->GetForegroundColor()) TextView->SetForegroundColor(text);
}

}  // namespace vexo::widgets
