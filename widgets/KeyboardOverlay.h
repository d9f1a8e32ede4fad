// The item that shows the board's on-screen keyboard: an orange frame with a drag bar above the
// keyboard's pixel image. Dragging the frame or bar moves it; the release puts it back on the
// screen and tells the keyboard its new place. Made once by the keyboard bridge, not by the
// factory; it always works on the bridge's keyboard interface.
#pragma once

#include "toolkit/items/SetupItem.h"

namespace vexo::widgets {

inline constexpr UINT32 kKeyboardOverlayColor = 0xFFF08040;
inline constexpr UINT32 kKeyboardViewColor = 0xFFEFEFEF;
inline constexpr INT32 kKeyboardBarDefault = 15;
// The keyboard image sits 2 pixels in from the frame's sides and bottom.
inline constexpr INT32 kKeyboardFrame = 2;

class CKeyboardOverlay final : public toolkit::CSetupItem {
 public:
  static toolkit::RefPtr<CKeyboardOverlay> Make(toolkit::CView *parent);

  void OnPointerEnter(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPrimaryDown(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPrimaryUp(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  // The keyboard view: the bridge reads and writes the keyboard pixels there.
  toolkit::CView *GetContentView() const override { return keyboardView_; }

  INT32 GetBarHeight() const { return barHeight_; }
  void SetBarHeight(INT32 height);
  BOOLEAN IsPressed() const { return pressed_; }
  BOOLEAN IsOverFrame() const { return overFrame_; }
  // A press on the overlay's own view (frame or bar) is dragging it, until the release.
  BOOLEAN IsDragging() const { return dragging_; }

 private:
  CKeyboardOverlay() = default;
  void Build(toolkit::CView *parent);
  void PlaceKeyboardView();
  // With the screen size known: the item view moved back inside the screen.
  void KeepOnScreen();

  toolkit::CView *keyboardView_ = nullptr;  // owned by the content view
  INT32 barHeight_ = kKeyboardBarDefault;
  BOOLEAN pressed_ = FALSE;
  BOOLEAN overFrame_ = FALSE;
  BOOLEAN dragging_ = FALSE;
};

// Places and sizes the overlay around the keyboard (its position and size read from the
// keyboard) and shows the keyboard image: fetched from the keyboard with the fetch flag, else
// the given pixels when they cover the whole keyboard. The item argument is not used: the
// bridge's one overlay is. A keyboard of size 0 or larger than the screen changes nothing.
VOID UpdateKeyboardOverlay(CKeyboardOverlay *Item, BOOLEAN Fetch, const VOID *Pixels, UINTN Size);

}  // namespace vexo::widgets
