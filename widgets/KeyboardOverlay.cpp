/*
 * Shows the on-screen keyboard's image in an item that can be dragged by its frame.
 * UpdateKeyboardOverlay asks the keyboard for its position and size and fits the item around them,
 * then sets the image from fetched or given pixels. A drag goes the other way: the release pulls
 * the item back onto the screen and tells the keyboard its new place. Both sides meet in
 * gToolkit.Keyboard.
 */
#include "widgets/KeyboardOverlay.h"

#include "engine/core/Memory.h"
#include "toolkit/ToolkitState.h"

#include <cstring>
#include <new>

namespace vexo::widgets {

using toolkit::CView;
using toolkit::gToolkit;

toolkit::RefPtr<CKeyboardOverlay> CKeyboardOverlay::Make(CView *parent) {
  CKeyboardOverlay *overlay = new (std::nothrow) CKeyboardOverlay();
  if (overlay == nullptr) return nullptr;
  overlay->Build(parent);
  return toolkit::RefPtr<CKeyboardOverlay>::Adopt(overlay);
}

void CKeyboardOverlay::Build(CView *parent) {
  CSetupItem::Build(parent);
  CView *view = GetView();
  if (view == nullptr || contentView_ == nullptr) return;
  toolkit::RefPtr<CView> keyboard = CView::Make(contentView_);
  keyboardView_ = keyboard.Get();
  if (keyboardView_ != nullptr) {
    keyboardView_->SetBackgroundColor(kKeyboardViewColor);
    keyboardView_->SetFocusable(TRUE);
    keyboardView_->SetPointerTarget(TRUE);
    keyboardView_->SetVisible(TRUE);
    PlaceKeyboardView();
  }
  view->SetBackgroundColor(kKeyboardOverlayColor);
  view->SetFocusable(TRUE);
  MoveMode = FALSE;
}

void CKeyboardOverlay::SetBarHeight(INT32 height) {
  barHeight_ = height;
  PlaceKeyboardView();
}

// The image lies kKeyboardFrame pixels in from the content view's left and right, below the bar.
void CKeyboardOverlay::PlaceKeyboardView() {
  if (keyboardView_ == nullptr || contentView_ == nullptr) return;
  keyboardView_->SetX(kKeyboardFrame);
  keyboardView_->SetY(barHeight_);
  keyboardView_->SetWidth(contentView_->GetWidth() - 2 * kKeyboardFrame);
  // The bar comes off the top and one frame width off the bottom. UpdateKeyboardOverlay adds the
  // same amounts when it sizes the item, so the two must change together.
  keyboardView_->SetHeight(contentView_->GetHeight() - barHeight_ - kKeyboardFrame);
}

void CKeyboardOverlay::OnPointerEnter(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  overFrame_ = hit != nullptr && hit == GetView();
}

// The dispatcher names the view the pointer went to: still the frame when that is the item's view.
void CKeyboardOverlay::OnPointerLeave(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  overFrame_ = hit != nullptr && hit == GetView();
}

void CKeyboardOverlay::OnPrimaryDown(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  // The press itself says where the pointer is: a press at a new point comes without a move.
  overFrame_ = hit != nullptr && hit == GetView();
  dragging_ = overFrame_;
  // ItemPrimaryDown picks its tracker by MoveMode, so the flag has to be set before the press is
  // passed on.
  MoveMode = overFrame_;
  CSetupItem::OnPrimaryDown(x, y, flags, hit);
  pressed_ = TRUE;
}

void CKeyboardOverlay::OnPrimaryUp(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  // The base gets the release while MoveMode is still set, so that the drag can be ended. The
  // position is corrected next, and only then reported to the keyboard; the flags are cleared
  // last.
  CSetupItem::OnPrimaryUp(x, y, flags, hit);
  pressed_ = FALSE;
  KeepOnScreen();
  ON_SCREEN_KEYBOARD_PROTOCOL *keyboard = gToolkit.Keyboard.Keyboard;
  if (keyboard != nullptr && keyboard->Move != nullptr && contentView_ != nullptr) {
    // The vertical position goes first, as in GetPosition. What is reported is the corner of the
    // keyboard image, below the bar and inside the frame, not the corner of the item.
    keyboard->Move(keyboard, 0, contentView_->GetAbsoluteY() + barHeight_, contentView_->GetAbsoluteX() + kKeyboardFrame);
  }
  overFrame_ = FALSE;
  dragging_ = FALSE;
  MoveMode = FALSE;
}

void CKeyboardOverlay::KeepOnScreen() {
  CView *view = GetView();
  const INT32 screenWidth = (INT32)gToolkit.ScreenWidth, screenHeight = (INT32)gToolkit.ScreenHeight;
  if (view == nullptr || screenWidth <= 0 || screenHeight <= 0) return;
  const INT32 x = view->GetAbsoluteX(), y = view->GetAbsoluteY();
  INT32 newX = x, newY = y;
  if (x < 0) {
    newX = 0;
  } else if (x + view->GetWidth() > screenWidth) {
    // On a screen 1024 wide, an item 300 wide at 900 would end at 1200, so it moves to 724.
    newX = screenWidth - view->GetWidth();
  }
  if (y < 0) {
    newY = 0;
  } else if (y + view->GetHeight() > screenHeight) {
    newY = screenHeight - view->GetHeight();
  }
  // Screen positions less the parent's origin.
  if (newX != x) view->SetX(view->GetX() + newX - x);
  // With a parent origin of 50, an item at 650 lies at 700 on screen; to bring it to 668 it is set
  // to 650 + 668 - 700 = 618.
  if (newY != y) view->SetY(view->GetY() + newY - y);
}

void CKeyboardOverlay::OnXChanged() {
  CSetupItem::OnXChanged();
  PlaceKeyboardView();
}

void CKeyboardOverlay::OnYChanged() {
  CSetupItem::OnYChanged();
  PlaceKeyboardView();
}

void CKeyboardOverlay::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  // The image is sized from the content view, so it is placed after the base has handled the new
  // width.
  PlaceKeyboardView();
}

void CKeyboardOverlay::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  PlaceKeyboardView();
}

namespace {

// The keyboard's answers come from another driver: a size of 0 or one larger than the screen
// is no keyboard to show.
BOOLEAN KeyboardSizeUsable(UINT32 width, UINT32 height) {
  if (width == 0 || height == 0) return FALSE;
  // A screen size of 0 counts as unknown and sets no limit.
  if (gToolkit.ScreenWidth != 0 && width > gToolkit.ScreenWidth) return FALSE;
  if (gToolkit.ScreenHeight != 0 && height > gToolkit.ScreenHeight) return FALSE;
  return TRUE;
}

VOID SetIfDifferent(CView *view, void (CView::*set)(INT32), INT32 current, INT32 value) {
  if (current != value) (view->*set)(value);
}

}  // namespace

VOID UpdateKeyboardOverlay(CKeyboardOverlay *Item, BOOLEAN Fetch, const VOID *Pixels, UINTN Size) {
  CKeyboardOverlay *overlay = gToolkit.Keyboard.Overlay;
  ON_SCREEN_KEYBOARD_PROTOCOL *keyboard = gToolkit.Keyboard.Keyboard;
  CView *view = overlay != nullptr ? overlay->GetView() : nullptr;
  CView *keyboardView = overlay != nullptr ? overlay->GetContentView() : nullptr;
  if (view == nullptr || keyboardView == nullptr || keyboard == nullptr) return;
  INT32 top = 0, left = 0;
  UINT32 width = 0, height = 0;
  if (keyboard->GetPosition == nullptr || EFI_ERROR(keyboard->GetPosition(keyboard, 0, &top, &left))) return;
  if (keyboard->GetSize == nullptr || EFI_ERROR(keyboard->GetSize(keyboard, &width, &height))) return;
  if (!KeyboardSizeUsable(width, height)) return;
  // A keyboard 300 high gets a bar of 60. This must come before the bar height is read for the
  // item's position and size below.
  overlay->SetBarHeight((INT32)height / 5);

  const INT32 ix = overlay->HorizontalInset, iy = overlay->VerticalInset, bar = overlay->GetBarHeight();
  // Screen positions less the parent's origin.
  const INT32 originX = view->GetAbsoluteX() - view->GetX(), originY = view->GetAbsoluteY() - view->GetY();
  SetIfDifferent(view, &CView::SetX, view->GetX(), left - ix - kKeyboardFrame - originX);
  SetIfDifferent(view, &CView::SetY, view->GetY(), top - iy - bar - originY);
  SetIfDifferent(view, &CView::SetWidth, view->GetWidth(), (INT32)width + 2 * ix + 2 * kKeyboardFrame);
  // With insets of 4, a keyboard 300 high and a bar of 60 make the item 60 + 8 + 300 = 368 high
  // plus one frame width.
  SetIfDifferent(view, &CView::SetHeight, view->GetHeight(), bar + 2 * iy + (INT32)height + kKeyboardFrame);

  // The image is taken into a block of its own whose fourth bytes are made opaque: in Blt
  // pixels that byte is reserved (commonly 0), not alpha.
  const UINTN bytes = (UINTN)width * height * sizeof(UINT32);
  // Too few given pixels leave the old image in place, though the item has already been moved and
  // sized.
  if (!Fetch && (Pixels == nullptr || Size < bytes)) return;
  UINT8 *image = static_cast<UINT8 *>(AllocateZeroPool(bytes));
  if (image == nullptr) return;
  if (Fetch) {
    VOID *block = image;
    // The keyboard receives the address of the pointer and could put another block there. The
    // pixels would then not be in this buffer, so that answer is treated as a failure.
    if (keyboard->GetImage == nullptr || EFI_ERROR(keyboard->GetImage(keyboard, &block)) || block != image) {
      FreeAndClear(&image);
      return;
    }
  } else {
    std::memcpy(image, Pixels, bytes);
  }
  for (UINTN i = 3; i < bytes; i += sizeof(UINT32)) image[i] = 0xFF;
  keyboardView->SetShowImage(TRUE);
  keyboardView->SetImageFromPixels(image, bytes, reinterpret_cast<const UINT8 *>(&ON_SCREEN_KEYBOARD_PROTOCOL_GUID));
  FreeAndClear(&image);
}

}  // namespace vexo::widgets
