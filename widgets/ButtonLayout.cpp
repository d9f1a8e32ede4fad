// CButton's title layout by mode: the icon beside the title (1, 2), above it (3) or none (0).
// The title area is "auto" when it sizes itself on both axes.
#include "widgets/Button.h"

namespace vexo::widgets {

using namespace toolkit;

// One nonzero id is enough, whichever slot holds it; the icon layouts below ask this before they
// make room for an icon.
BOOLEAN CButton::HasIcons() const {
  for (UINT16 id : ExtraValues) {
    if (id != 0) return TRUE;
  }
  return FALSE;
}

void CButton::LayOut(BOOLEAN fromData) {
  if (GetView() == nullptr || TextView() == nullptr || titleArea_ == nullptr || iconView_ == nullptr) return;
  switch (layoutMode_) {
    case kButtonIconLeft:
    case kButtonIconRight: LayOutBeside(); return;
    case kButtonIconAbove:
      // Without fromData this mode leaves the switch and is laid out as a title alone, so the icon
      // is not moved.
      if (fromData) {
        LayOutAbove();
        return;
      }
      break;
    default: break;
  }
  LayOutTitleOnly(fromData);
}

void CButton::LayOutBeside() {
  CView *view = GetView();
  CView *textView = TextView();
  const BOOLEAN autoArea = titleArea_->IsAutoSize();
  const INT32 iconWidth = iconView_->GetWidth();
  if (autoArea) {
    textView->SetWidth(titleWidth_);
  } else {
    // The icon and 5 px come off the view's width: a 200 px view with a 24 px icon leaves 171 px
    // for the title.
    titleArea_->SetWidth(view->GetWidth() - iconWidth - 5);
    textView->SetWidth(view->GetWidth() - iconWidth - 5);
  }
  textWidget_->SetText(title_);
  if (!HasIcons()) {
    view->SetWidth(textView->GetWidth());
    return;
  }
  // The 9 px are 2 before the first part, 3 between the two and 4 after: a 24 px icon on the left
  // of an 80 px title gives a view of 113, the icon at 2-26 and the title at 29-109.
  if (autoArea) view->SetWidth(iconWidth + textView->GetWidth() + 9);
  titleArea_->SetWidth(textView->GetWidth());
  if (layoutMode_ == kButtonIconLeft) {
    iconView_->SetX(2);
    titleArea_->SetX(iconWidth + 5);
  } else {
    titleArea_->SetX(2);
    iconView_->SetX(titleArea_->GetWidth() + 5);
  }
  const INT32 height = view->GetHeight();
  textView->SetY(height / 2 - textView->GetHeight() / 2);
  // An icon as tall as the view or taller keeps its y, as centring would give 0 or less.
  if (iconView_->GetHeight() < height) iconView_->SetY(height / 2 - iconView_->GetHeight() / 2);
}

void CButton::LayOutAbove() {
  CView *view = GetView();
  CView *textView = TextView();
  textView->SetWidth(titleWidth_);
  textWidget_->SetText(title_);
  if (!HasIcons()) return;
  const INT32 iconWidth = iconView_->GetWidth(), iconHeight = iconView_->GetHeight();
  const INT32 textHeight = textView->GetHeight();
  view->SetWidth(titleWidth_);
  // With a 48 px icon and a 20 px text the view becomes 68 tall and the title area starts at 48.
  view->SetHeight(iconHeight + textHeight);
  iconView_->SetX(titleWidth_ / 2 - iconWidth / 2);
  iconView_->SetY(0);
  titleArea_->SetX(0);
  titleArea_->SetY(iconHeight);
  titleArea_->SetWidth(titleWidth_);
  titleArea_->SetHeight(textHeight);
  textView->SetX(titleWidth_ / 2 - textView->GetWidth() / 2);
  textView->SetY(0);
}

void CButton::LayOutTitleOnly(BOOLEAN fromData) {
  CView *view = GetView();
  CView *textView = TextView();
  if (!titleArea_->IsAutoSize()) {
    textWidget_->SetText(title_);
    const INT32 textHeight = textView->GetHeight();
    // The view only grows here: a 30 px text in a 20 px view makes both 34, while a tall enough
    // view is left alone.
    if (fromData && view->IsAutoHeight() && view->GetHeight() < textHeight) {
      titleArea_->SetHeight(textHeight + 4);
      view->SetHeight(textHeight + 4);
    }
    return;
  }
  textView->SetWidth(titleWidth_);
  textWidget_->SetText(title_);
  titleArea_->SetWidth(textView->GetWidth());
  view->SetWidth(titleArea_->GetWidth());
}

}  // namespace vexo::widgets
