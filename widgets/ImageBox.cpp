// CImageBox and CImageButton: the main and overlay views, hover, the image of each look and the
// button's activation. The titled image's title is in TitledImage.cpp.
#include "widgets/ImageBox.h"

#include "engine/text/EngineAction.h"
#include "widgets/Button.h"
#include "widgets/OwnerEvent.h"

#include <new>

namespace vexo::widgets {

using namespace toolkit;

namespace {

// The base's image slots: normal (313; 367 + 372), focused (373), hovered (326; 375),
// hovered and focused (376).
enum : UINTN { kSlotNormal, kSlotFocused, kSlotHovered, kSlotHoveredFocused };

constexpr UINT32 kHoverWhite = 0xFFFFFFFF;

}  // namespace

RefPtr<CImageBox> CImageBox::Make(CView *parent) {
  CImageBox *box = new (std::nothrow) CImageBox();
  if (box == nullptr) return nullptr;
  box->Build(parent);
  return RefPtr<CImageBox>::Adopt(box);
}

void CImageBox::Build(CView *parent) {
  CSetupItem::Build(parent);
  if (contentView_ == nullptr) return;
  RefPtr<CView> main = CView::Make(contentView_);
  main_ = main.Get();
  RefPtr<CView> overlay = CView::Make(contentView_);
  overlay_ = overlay.Get();
}

void CImageBox::OnPointerEnter(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput() || IsHovered()) return;
  // The base sets the hovered flag and applies the look.
  CSetupItem::OnPointerEnter(x, y, flags, hit);
}

void CImageBox::OnPointerLeave(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  CSetupItem::OnPointerLeave(x, y, flags, hit);
}

void CImageBox::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  for (CView *view : {main_, overlay_}) {
    if (view != nullptr) view->SetWidth(GetContentWidth());
  }
}

void CImageBox::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  for (CView *view : {main_, overlay_}) {
    if (view != nullptr) view->SetHeight(GetContentHeight());
  }
}

void CImageBox::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  hoverImage_ = FindProperty(list, 326) != nullptr || FindProperty(list, 375) != nullptr;
  // Without a hover image the overlay is see-through: the white of the hover look never shows.
  if (!hoverImage_ && overlay_ != nullptr) overlay_->SetAlpha(0);
  if (main_ != nullptr && Colors[kBackgroundNormal] != 0) main_->SetBackgroundColor(Colors[kBackgroundNormal]);
}

void CImageBox::ApplyStateLook() {
  CSetupItem::ApplyStateLook();
  if (GetState() == kItemDisabled || main_ == nullptr || overlay_ == nullptr) return;
  if (!IsHovered()) {
    ShowSlotImage(this, main_, kSlotNormal);
    // The hover image goes with the pointer.
    if (hoverImage_) overlay_->SetShowImage(FALSE);
    return;
  }
  if (hoverImage_) {
    ShowSlotImage(this, overlay_, kSlotHovered);
  } else if (overlay_->GetBackgroundColor() != kHoverWhite) {
    overlay_->SetBackgroundColor(kHoverWhite);
  }
}

// The image button.

RefPtr<CImageButton> CImageButton::Make(CView *parent) {
  CImageButton *button = new (std::nothrow) CImageButton();
  if (button == nullptr) return nullptr;
  button->Build(parent);
  return RefPtr<CImageButton>::Adopt(button);
}

void CImageButton::Build(CView *parent) {
  CImageBox::Build(parent);
  activation_ = COwnerEventHolder::Make(this);
}

CImageButton::~CImageButton() {
  if (activation_ != nullptr) activation_->Release();
}

void CImageButton::OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  Activate();
}

BOOLEAN CImageButton::OnKey(UINT32 action) {
  if (action == (UINT32)EngineAction::Enter) {
    Activate();
    return TRUE;
  }
  return CSetupItem::OnKey(action);
}

void CImageButton::OnFocusGained() {
  CSetupItem::OnFocusGained();
  ApplyStateLook();
}

void CImageButton::OnFocusLost() {
  CSetupItem::OnFocusLost();
  ApplyStateLook();
}

void CImageButton::Activate() {
  if (activation_ != nullptr) activation_->Invoke(0);
  ApplyStateLook();
}

void CImageButton::ShowMain(UINT16 id) {
  CView *main = GetMainView();
  if (main == nullptr) return;
  main->SetShowImage(TRUE);
  main->SetImageById(&ImagePackages[kSlotNormal], id);
}

// Every look takes its images from the package of property 367; toggled swaps 372 and 373 for
// 375 and 376.
void CImageButton::ApplyStateLook() {
  CSetupItem::ApplyStateLook();
  CView *overlay = GetOverlayView();
  if (GetMainView() == nullptr || overlay == nullptr) return;
  const BOOLEAN toggled = Toggled != 0;
  const UINT16 rest = toggled ? ImageIds[kSlotHovered] : ImageIds[kSlotNormal];
  const BOOLEAN greyed = GetState() == kItemDisabled || Inactive != 0;
  if (!greyed && IsHovered()) {
    if (!HasHoverImage()) return;
    ShowMain(toggled ? ImageIds[kSlotHoveredFocused] : ImageIds[kSlotFocused]);
    overlay->SetShowImage(FALSE);
    return;
  }
  if (!greyed && IsFocused()) {
    ShowMain(toggled ? ImageIds[kSlotHovered] : ImageIds[kSlotFocused]);
    overlay->SetShowImage(toggled);
    // A toggled button with the focus shows the focused image over its toggled one.
    if (toggled) overlay->SetImageById(&ImagePackages[kSlotNormal], ImageIds[kSlotFocused]);
    return;
  }
  ShowMain(rest);
  overlay->SetShowImage(FALSE);
}

}  // namespace vexo::widgets
