// The board's on-screen keyboard: a keypad of digits in mode 1 and a full text layout otherwise,
// drawn through the drawing target's Blt (the whole keyboard when shown, one key when pressed
// or released) and worked through the pointer source it is given. A click on a key queues that
// key on the console keyboard, so it reaches the setup as ordinary input.
#pragma once

#include <uefi/OnScreenKeyboard.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/KeyboardInput.h"
#include "console/OnScreenKeyLayouts.h"

namespace vexo::host {

// Grid of the drawn keys, in pixels.
inline constexpr INT32 kOnScreenKeyUnit = 20;
inline constexpr INT32 kOnScreenKeyHeight = 40;
inline constexpr INT32 kOnScreenKeyMargin = 8;
// The gap between the keyboard and the bottom of the screen where it first appears.
inline constexpr INT32 kOnScreenKeyboardBottomGap = 24;

class OnScreenKeyboard {
 public:
  explicit OnScreenKeyboard(KeyboardInput &keys);
  OnScreenKeyboard(const OnScreenKeyboard &) = delete;
  OnScreenKeyboard &operator=(const OnScreenKeyboard &) = delete;

  ON_SCREEN_KEYBOARD_PROTOCOL *Protocol() { return &instance_.protocol; }

  bool Shown() const { return instance_.protocol.Shown != FALSE; }
  UINTN Mode() const { return mode_; }
  INT32 Left() const { return left_; }
  INT32 Top() const { return top_; }
  UINT32 Width() const { return width_; }
  UINT32 Height() const { return height_; }
  // The screen point at the centre of the key with the label, in the present layout.
  bool KeyCentre(std::string_view label, INT32 *x, INT32 *y) const;
  // The keyboard's own pixels (Blt pixels, reserved byte 0), rows packed.
  const std::vector<UINT32> &Image() const { return image_; }

 private:
  struct Instance {
    ON_SCREEN_KEYBOARD_PROTOCOL protocol;  // first: This points here
    OnScreenKeyboard *owner;
  };
  struct Cell {
    INT32 x, y, width, height;  // inside the keyboard
    const OnScreenKey *key;
  };

  static OnScreenKeyboard *From(ON_SCREEN_KEYBOARD_PROTOCOL *This);
  static EFI_STATUS EFIAPI StartEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This);
  static EFI_STATUS EFIAPI ReservedEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This);
  static EFI_STATUS EFIAPI ShowEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This);
  static EFI_STATUS EFIAPI HideEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This);
  static EFI_STATUS EFIAPI SetModeEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This, UINTN Mode);
  static EFI_STATUS EFIAPI GetSizeEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This, UINT32 *Width, UINT32 *Height);
  static EFI_STATUS EFIAPI MoveEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This, UINTN Reserved, INT32 Top, INT32 Left);
  static EFI_STATUS EFIAPI GetPositionEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This, UINTN Reserved, INT32 *Top,
                                            INT32 *Left);
  static EFI_STATUS EFIAPI SetPointerSourceEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This, BOARD_POINTER_PROTOCOL *Pointer);
  static EFI_STATUS EFIAPI StopEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This);
  static EFI_STATUS EFIAPI SetDrawingTargetEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This,
                                                 EFI_GRAPHICS_OUTPUT_PROTOCOL *Target, UINTN Enable);
  static EFI_STATUS EFIAPI GetImageEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This, VOID **Pixels);

  const OnScreenKeyLayout &Layout() const;
  // Cells, size and pixels of the present layout; the place kept on the screen.
  void Build();
  void Place();
  void DrawAll();
  void DrawKey(size_t index);
  void BltAll();
  void BltKey(size_t index);
  // The pointer source's reading: a press marks a key, the release on it types it.
  void ReadPointer();
  void Release(bool typeKey, size_t cell);
  void Type(const OnScreenKey &key);
  // The cell under a screen point, or cells_.size().
  size_t CellAt(INT32 x, INT32 y) const;
  bool ScreenSize(INT32 *width, INT32 *height) const;

  KeyboardInput &keys_;
  Instance instance_{};
  bool started_ = false;
  bool placed_ = false;  // moved by the setup: the place is kept across modes
  bool capsOn_ = true;
  UINTN mode_ = ON_SCREEN_KEYBOARD_MODE_OFF;
  INT32 left_ = 0, top_ = 0;
  UINT32 width_ = 0, height_ = 0;
  std::vector<Cell> cells_;
  std::vector<UINT32> image_;
  size_t pressed_ = SIZE_MAX;  // the cell held down
  EFI_GRAPHICS_OUTPUT_PROTOCOL *target_ = nullptr;
  BOARD_POINTER_PROTOCOL *pointer_ = nullptr;
};

}  // namespace vexo::host
