// CTitledImage: an image box with a short title over its image, the bound value as text, placed
// where properties 403 and 404 say or centred.
#include "widgets/ImageBox.h"

#include "toolkit/ToolkitState.h"
#include "widgets/PropertyValues.h"

#include <new>

namespace vexo::widgets {

using namespace toolkit;

namespace {

constexpr UINT32 kTitleColor = 0xFFFFFFFF;

// True when the block holds a terminated UTF-16 text inside its size.
BOOLEAN EndsInside(const VOID *data, UINT32 length) {
  const auto *text = static_cast<const CHAR16 *>(data);
  // The size is in bytes and the text in 16-bit units, so an odd last byte is ignored: 5 bytes are
  // searched as 2 units.
  for (UINT32 i = 0; i < length / sizeof(CHAR16); ++i) {
    if (text[i] == 0) return TRUE;
  }
  return FALSE;
}

}  // namespace

RefPtr<CTitledImage> CTitledImage::Make(CView *parent) {
  CTitledImage *item = new (std::nothrow) CTitledImage();
  if (item == nullptr) return nullptr;
  item->Build(parent);
  return RefPtr<CTitledImage>::Adopt(item);
}

void CTitledImage::Build(CView *parent) {
  CImageBox::Build(parent);
  if (GetMainView() == nullptr) return;
  RefPtr<CTextWidget> title = CTextWidget::Make(GetMainView());
  if (!title || title->GetView() == nullptr) return;
  // Only a pointer is kept here. It stays null when the main view, the widget or its view is
  // missing, and the overrides below then do just the work of CImageBox.
  title_ = title.Get();
}

void CTitledImage::ApplyProperties(const PropertyRecord *list) {
  CImageBox::ApplyProperties(list);
  if (title_ == nullptr) return;
  CView *titleView = title_->GetView();
  for (const PropertyRecord *record = list; record != nullptr; record = record->Next) {
    // The cast to a signed value lets a title start left of or above the image. Positions are only
    // stored here; PlaceTitle applies them when SetData brings a text.
    if (record->Id == 403) titleX_ = (INT32)PropertyU32(record);
    if (record->Id == 404) titleY_ = (INT32)PropertyU32(record);
  }
  if (Colors[kBackgroundNormal] != 0) titleView->SetBackgroundColor(Colors[kBackgroundNormal]);
  if (Colors[kTextNormal] != 0) titleView->SetForegroundColor(Colors[kTextNormal]);
  // A size from property 310 is taken unscaled; the default is multiplied by ScaleY.
  title_->FontSize = FindProperty(list, 310) != nullptr && FontSize != 0
                         ? (INT32)FontSize
                         : (INT32)((float)kTitledImageFontSize * gToolkit.ScaleY);
  title_->VerticalPlacement = 1;
  titleView->SetAutoSize(TRUE);
  titleView->SetWidth(kTitledImageTitleWidth);
  titleView->SetForegroundColor(kTitleColor);
}

void CTitledImage::SetData(VOID *data, UINT32 length) {
  CImageBox::SetData(data, length);
  if (title_ == nullptr) return;
  // SetText gets no length, so a block without a terminator would be read past its end. Such a
  // block, like a null or empty one, clears the title instead.
  if (data == nullptr || length == 0 || !EndsInside(data, length)) {
    title_->SetText(u"");
    return;
  }
  title_->SetText(static_cast<const CHAR16 *>(data));
  // Placed after SetText because centring uses the title's width and height, which depend on the
  // text.
  PlaceTitle();
}

void CTitledImage::PlaceTitle() {
  CView *titleView = title_->GetView();
  if (titleX_ != kTitleNotPlaced || titleY_ != kTitleNotPlaced) {
    titleView->SetX(titleX_);
    titleView->SetY(titleY_);
    return;
  }
  // Centres the middle of the title on the middle of the content, less 3 units of width. With a
  // content width of 203 and a title 60 wide, X is 100 - 30 = 70.
  titleView->SetX((GetContentWidth() - 3) / 2 - titleView->GetWidth() / 2);
  titleView->SetY(GetContentHeight() / 2 - titleView->GetHeight() / 2);
}

void CTitledImage::SetState(UINT32 state) {
  CImageBox::SetState(state);
  // The title is a view of its own, so it is hidden and shown along with the item here.
  if (title_ != nullptr) title_->GetView()->SetVisible(state != kItemHidden);
}

}  // namespace vexo::widgets
