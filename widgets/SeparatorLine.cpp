/*
 * Keeps a thin painted line fitted to the item's content view. GetContentView is overridden to
 * return the line's own view, while contentView_ is the parent it is measured against; the
 * geometry handlers read the size from the second and write to the first. When the line could not
 * be made, GetContentView gives null and the handlers leave it alone.
 */
#include "widgets/SeparatorLine.h"

#include <cstring>
#include <new>

namespace vexo::widgets {

using toolkit::CView;

toolkit::RefPtr<CSeparatorLine> CSeparatorLine::Make(CView *parent) {
  CSeparatorLine *separator = new (std::nothrow) CSeparatorLine();
  if (separator == nullptr) return nullptr;
  separator->Build(parent);
  return toolkit::RefPtr<CSeparatorLine>::Adopt(separator);
}

void CSeparatorLine::Build(CView *parent) {
  CSetupItem::Build(parent);
  if (contentView_ == nullptr) return;
  toolkit::RefPtr<toolkit::CLinePainter> line = toolkit::CLinePainter::Make(contentView_, 1, FALSE);
  line_ = line.Get();
  if (line_ != nullptr && line_->GetView() != nullptr) {
    line_->GetView()->SetHeight(kSeparatorThickness);
    line_->GetView()->SetForegroundColor(kSeparatorDefaultColor);
  }
}

// The line through the content's vertical middle; kept there when either the item's y or its
// height changes, so the order the style sets them in does not matter.
void CSeparatorLine::CentreLine() {
  if (CView *lineView = GetContentView(); lineView != nullptr && contentView_ != nullptr) {
    // This places the line's top edge: with a content height of 41 it lands at y 20, and the line
    // covers rows 20 and 21.
    lineView->SetY(contentView_->GetHeight() / 2);
  }
}

void CSeparatorLine::OnXChanged() {
  if (CView *lineView = GetContentView()) lineView->SetX(0);
}

void CSeparatorLine::OnYChanged() { CentreLine(); }

void CSeparatorLine::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  if (CView *lineView = GetContentView(); lineView != nullptr && contentView_ != nullptr) {
    lineView->SetWidth(contentView_->GetWidth());
  }
}

void CSeparatorLine::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  // Set again on each height change, so the line keeps its thickness however tall the item gets.
  if (CView *lineView = GetContentView()) lineView->SetHeight(kSeparatorThickness);
  CentreLine();
}

void CSeparatorLine::ApplyProperties(const toolkit::PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  // The record is only tested for presence; the colour itself comes from Colors, read after the
  // base class has had the list.
  const toolkit::PropertyRecord *color = toolkit::FindProperty(list, 305);
  if (CView *lineView = GetContentView()) {
    lineView->SetForegroundColor(color != nullptr ? Colors[toolkit::kTextNormal] : kSeparatorDefaultColor);
  }
}

}  // namespace vexo::widgets
