// The simulated mouse behind Simple Pointer and the board's pointer protocol. Host events are
// queued as samples; each Update of the board protocol takes the next one, so a press and its
// release are both seen even when they arrive between two readings.
#pragma once

#include <uefi/BoardPointer.h>
#include <uefi/SimplePointer.h>

#include <deque>

namespace vexo::host {

enum class PointerButton : UINT32 { Primary = 1, Secondary = 2, Third = 4 };

inline constexpr size_t kPointerQueueLimit = 256;

class PointerInput {
 public:
  PointerInput(INT32 width, INT32 height);
  PointerInput(const PointerInput &) = delete;
  PointerInput &operator=(const PointerInput &) = delete;

  EFI_STATUS Start(EFI_BOOT_SERVICES *bs);
  EFI_SIMPLE_POINTER_PROTOCOL *SimplePointer() { return &simple_.protocol; }
  BOARD_POINTER_PROTOCOL *BoardPointer() { return &board_.protocol; }

  void MoveTo(INT32 x, INT32 y);
  void Press(PointerButton button);
  void Release(PointerButton button);
  // A button change reported together with a new position (one reading, no move before it).
  void PressAt(INT32 x, INT32 y, PointerButton button);
  void ReleaseAt(INT32 x, INT32 y, PointerButton button);
  void Click(INT32 x, INT32 y, PointerButton button = PointerButton::Primary);
  // Positive notches roll up, negative ones down.
  void Wheel(int notches);

  INT32 X() const { return current_.x; }
  INT32 Y() const { return current_.y; }
  UINTN CursorMode() const { return cursorMode_; }
  size_t Pending() const { return queue_.size(); }

 private:
  struct Sample {
    INT32 x = 0;
    INT32 y = 0;
    UINT32 buttons = 0;
    int wheel = 0;
  };
  template <class P>
  struct Instance {
    P protocol;  // first: This points here
    PointerInput *owner;
  };
  template <class P>
  static PointerInput *From(P *This) {
    return This == nullptr ? nullptr : reinterpret_cast<Instance<P> *>(This)->owner;
  }

  void Push(const Sample &sample);
  Sample Last() const { return queue_.empty() ? latest_ : queue_.back(); }
  Sample Clamp(Sample s) const;
  INT32 ButtonCode() const;

  static VOID EFIAPI SimpleWaitNotify(EFI_EVENT Event, VOID *Context);
  static EFI_STATUS EFIAPI SimpleResetEntry(EFI_SIMPLE_POINTER_PROTOCOL *This, BOOLEAN ExtendedVerification);
  static EFI_STATUS EFIAPI SimpleGetStateEntry(EFI_SIMPLE_POINTER_PROTOCOL *This, EFI_SIMPLE_POINTER_STATE *State);

  static EFI_STATUS EFIAPI ResetEntry(BOARD_POINTER_PROTOCOL *This);
  static EFI_STATUS EFIAPI UpdateEntry(BOARD_POINTER_PROTOCOL *This);
  static EFI_STATUS EFIAPI SetRangeEntry(BOARD_POINTER_PROTOCOL *This, INT32 X0, INT32 Y0, INT32 X1, INT32 Y1);
  static EFI_STATUS EFIAPI ResumeEntry(BOARD_POINTER_PROTOCOL *This);
  static EFI_STATUS EFIAPI PauseEntry(BOARD_POINTER_PROTOCOL *This);
  static EFI_STATUS EFIAPI SetPositionEntry(BOARD_POINTER_PROTOCOL *This, INT32 X, INT32 Y);
  static EFI_STATUS EFIAPI GetPositionEntry(BOARD_POINTER_PROTOCOL *This, INT32 *X, INT32 *Y, INT32 *Z);
  static EFI_STATUS EFIAPI GetButtonsEntry(BOARD_POINTER_PROTOCOL *This, INT32 *Code);
  static EFI_STATUS EFIAPI SetAccelerationEntry(BOARD_POINTER_PROTOCOL *This, UINTN Value);
  static EFI_STATUS EFIAPI GetButtonStateEntry(BOARD_POINTER_PROTOCOL *This, INT32 *Code);
  static EFI_STATUS EFIAPI StopEntry(BOARD_POINTER_PROTOCOL *This);
  static EFI_STATUS EFIAPI StartEntry(BOARD_POINTER_PROTOCOL *This);
  static EFI_STATUS EFIAPI SetCursorModeEntry(BOARD_POINTER_PROTOCOL *This, UINTN Mode);
  static EFI_STATUS EFIAPI ReservedEntry(BOARD_POINTER_PROTOCOL *This);
  static BOOLEAN EFIAPI IsBusyEntry(VOID *Device);
  static EFI_STATUS EFIAPI TickEntry(VOID *Device);

  EFI_BOOT_SERVICES *bs_ = nullptr;
  EFI_EVENT simpleWait_ = nullptr;
  Instance<EFI_SIMPLE_POINTER_PROTOCOL> simple_{};
  Instance<BOARD_POINTER_PROTOCOL> board_{};
  EFI_SIMPLE_POINTER_MODE simpleMode_{};
  std::deque<Sample> queue_;
  Sample latest_;    // the newest host state, queued or not
  Sample current_;   // what the board protocol reports since its last Update
  INT32 simpleX_ = 0, simpleY_ = 0;  // position at the last Simple Pointer reading
  UINT32 simpleButtons_ = 0;
  INT32 x0_ = 0, y0_ = 0, x1_, y1_;
  bool paused_ = false;
  UINTN cursorMode_ = BOARD_POINTER_CURSOR_SHOWN;
  UINTN acceleration_ = 0;
};

}  // namespace vexo::host
