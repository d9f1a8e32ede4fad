/*
 * Feeds one simulated mouse to two protocols. Host calls such as MoveTo and Press build a full
 * sample from the last one and push it: the board protocol reads the queue one sample per Update
 * into current_, while the simple pointer compares latest_ with what it last reported and skips
 * the steps between. Both share the clamping range, whose upper ends are exclusive. Start has to
 * run before the simple pointer has an event to wait on.
 */
#include "console/PointerInput.h"

#include <algorithm>

namespace vexo::host {

// The simple pointer's last report starts equal to the middle position, so its first GetState
// finds no change until something moves.
PointerInput::PointerInput(INT32 width, INT32 height) : x1_(width), y1_(height) {
  latest_.x = width / 2;
  latest_.y = height / 2;
  current_ = latest_;
  simpleX_ = latest_.x;
  simpleY_ = latest_.y;
  simpleMode_ = {1, 1, 0, TRUE, TRUE};
  simple_.protocol = {SimpleResetEntry, SimpleGetStateEntry, nullptr, &simpleMode_};
  simple_.owner = this;
  // Filled by position: the entries must stay in the order of the protocol's fields.
  board_.protocol = {ResetEntry,       UpdateEntry,          SetRangeEntry,   ResumeEntry,         PauseEntry,
                     SetPositionEntry, GetPositionEntry,     GetButtonsEntry, SetAccelerationEntry,
                     GetButtonStateEntry, ReservedEntry,     ReservedEntry,   StopEntry,           StartEntry,
                     ReservedEntry,    ReservedEntry,        SetCursorModeEntry, ReservedEntry,    ReservedEntry,
                     IsBusyEntry,      TickEntry};
  board_.owner = this;
}

EFI_STATUS PointerInput::Start(EFI_BOOT_SERVICES *bs) {
  bs_ = bs;
  EFI_STATUS status = bs->CreateEvent(EVT_NOTIFY_WAIT, TPL_NOTIFY, SimpleWaitNotify, this, &simpleWait_);
  // On failure WaitForInput stays null and Push signals nothing; the board side works without the
  // event.
  if (EFI_ERROR(status)) return status;
  simple_.protocol.WaitForInput = simpleWait_;
  return EFI_SUCCESS;
}

// With a range of 0 to 800 the largest x is 799. The inner max keeps the upper bound from falling
// below the lower one, which std::clamp does not allow.
PointerInput::Sample PointerInput::Clamp(Sample s) const {
  s.x = std::clamp(s.x, x0_, std::max(x0_, x1_ - 1));
  s.y = std::clamp(s.y, y0_, std::max(y0_, y1_ - 1));
  return s;
}

void PointerInput::Push(const Sample &sample) {
  // Moves with the same buttons merge into the last queued sample.
  if (!queue_.empty() && sample.wheel == 0 && queue_.back().wheel == 0 && queue_.back().buttons == sample.buttons) {
    // Moves to 10, 20 and 30 with no button change leave one sample at 30, so a long drag does not
    // fill the queue. Wheel samples and button changes are kept apart, or the reader would miss
    // them.
    queue_.back() = sample;
  } else if (queue_.size() < kPointerQueueLimit) {
    queue_.push_back(sample);
  }
  latest_ = sample;
  if (bs_ != nullptr && simpleWait_ != nullptr) bs_->SignalEvent(simpleWait_);
}

void PointerInput::MoveTo(INT32 x, INT32 y) {
  // Starting from the last sample keeps held buttons down during the move; the wheel is cleared so
  // that an old notch is not repeated.
  Sample s = Last();
  s.x = x;
  s.y = y;
  s.wheel = 0;
  Push(Clamp(s));
}

void PointerInput::Press(PointerButton button) {
  Sample s = Last();
  s.buttons |= static_cast<UINT32>(button);
  s.wheel = 0;
  Push(s);
}

void PointerInput::Release(PointerButton button) {
  Sample s = Last();
  s.buttons &= ~static_cast<UINT32>(button);
  s.wheel = 0;
  Push(s);
}

// Place and button change in one sample, so one Update shows both.
void PointerInput::PressAt(INT32 x, INT32 y, PointerButton button) {
  Sample s = Last();
  s.x = x;
  s.y = y;
  s.buttons |= static_cast<UINT32>(button);
  s.wheel = 0;
  Push(Clamp(s));
}

void PointerInput::ReleaseAt(INT32 x, INT32 y, PointerButton button) {
  Sample s = Last();
  s.x = x;
  s.y = y;
  s.buttons &= ~static_cast<UINT32>(button);
  s.wheel = 0;
  Push(Clamp(s));
}

// With the button up beforehand, the press and the release are separate samples, so the reader
// needs an Update for each to see the click.
void PointerInput::Click(INT32 x, INT32 y, PointerButton button) {
  MoveTo(x, y);
  Press(button);
  Release(button);
}

void PointerInput::Wheel(int notches) {
  // Each notch takes two slots and is queued only if both fit, so a pair is not split; notches
  // beyond that are dropped. Wheel(-2) queues -1, 0, -1, 0.
  for (int i = 0; i < std::abs(notches) && queue_.size() + 2 <= kPointerQueueLimit; ++i) {
    Sample s = Last();
    s.wheel = notches > 0 ? 1 : -1;
    queue_.push_back(s);
    // A plain sample after each notch, so that two notches in a row read as two changes.
    s.wheel = 0;
    queue_.push_back(s);
    latest_ = s;
  }
}

// Gives one code for the whole state: the wheel hides the buttons for its sample, and of several
// held buttons the primary wins.
INT32 PointerInput::ButtonCode() const {
  if (current_.wheel > 0) return BOARD_POINTER_WHEEL_UP;
  if (current_.wheel < 0) return BOARD_POINTER_WHEEL_DOWN;
  if (current_.buttons & static_cast<UINT32>(PointerButton::Primary)) return BOARD_POINTER_PRIMARY;
  if (current_.buttons & static_cast<UINT32>(PointerButton::Secondary)) return BOARD_POINTER_SECONDARY;
  if (current_.buttons & static_cast<UINT32>(PointerButton::Third)) return BOARD_POINTER_THIRD;
  return BOARD_POINTER_NO_BUTTON;
}

// Runs when the event is waited on or checked, and signals it again as long as there is a change
// not yet read.
VOID EFIAPI PointerInput::SimpleWaitNotify(EFI_EVENT, VOID *Context) {
  auto *self = static_cast<PointerInput *>(Context);
  if (self->latest_.x != self->simpleX_ || self->latest_.y != self->simpleY_ ||
      self->latest_.buttons != self->simpleButtons_) {
    self->bs_->SignalEvent(self->simpleWait_);
  }
}

EFI_STATUS EFIAPI PointerInput::SimpleResetEntry(EFI_SIMPLE_POINTER_PROTOCOL *This, BOOLEAN) {
  PointerInput *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  // Makes the present state the new baseline, so earlier movement is not reported.
  self->simpleX_ = self->latest_.x;
  self->simpleY_ = self->latest_.y;
  self->simpleButtons_ = self->latest_.buttons;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PointerInput::SimpleGetStateEntry(EFI_SIMPLE_POINTER_PROTOCOL *This,
                                                    EFI_SIMPLE_POINTER_STATE *State) {
  PointerInput *self = From(This);
  if (self == nullptr || State == nullptr) return EFI_INVALID_PARAMETER;
  const Sample &s = self->latest_;
  // Movement is the difference from the last report: 100 then 130 gives 30, however many samples
  // lay between.
  if (s.x == self->simpleX_ && s.y == self->simpleY_ && s.buttons == self->simpleButtons_) return EFI_NOT_READY;
  *State = {s.x - self->simpleX_, s.y - self->simpleY_, 0,
            static_cast<BOOLEAN>((s.buttons & static_cast<UINT32>(PointerButton::Primary)) != 0),
            static_cast<BOOLEAN>((s.buttons & static_cast<UINT32>(PointerButton::Secondary)) != 0)};
  self->simpleX_ = s.x;
  self->simpleY_ = s.y;
  self->simpleButtons_ = s.buttons;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PointerInput::ResetEntry(BOARD_POINTER_PROTOCOL *This) {
  PointerInput *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  self->queue_.clear();
  // Back to the middle of the range with no buttons, 400 for 0 to 800; latest_ follows so that the
  // next host event builds on it.
  self->current_ = self->Clamp(Sample{(self->x0_ + self->x1_) / 2, (self->y0_ + self->y1_) / 2, 0, 0});
  self->latest_ = self->current_;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PointerInput::UpdateEntry(BOARD_POINTER_PROTOCOL *This) {
  PointerInput *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  // While paused the queue is kept, and reading goes on from there after Resume.
  if (self->paused_) return EFI_SUCCESS;
  if (self->queue_.empty()) {
    // A notch is read once; place and buttons hold until the next sample.
    self->current_.wheel = 0;
  } else {
    // The range may have changed since the sample was queued, so it is clamped again here.
    self->current_ = self->Clamp(self->queue_.front());
    self->queue_.pop_front();
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PointerInput::SetRangeEntry(BOARD_POINTER_PROTOCOL *This, INT32 X0, INT32 Y0, INT32 X1, INT32 Y1) {
  PointerInput *self = From(This);
  if (self == nullptr || X1 <= X0 || Y1 <= Y0) return EFI_INVALID_PARAMETER;
  self->x0_ = X0;
  self->y0_ = Y0;
  self->x1_ = X1;
  self->y1_ = Y1;
  self->current_ = self->Clamp(self->current_);
  self->latest_ = self->Clamp(self->latest_);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PointerInput::ResumeEntry(BOARD_POINTER_PROTOCOL *This) {
  PointerInput *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  self->paused_ = false;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PointerInput::PauseEntry(BOARD_POINTER_PROTOCOL *This) {
  PointerInput *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  self->paused_ = true;
  return EFI_SUCCESS;
}

// Moves just the board's reading. latest_ is untouched, so the simple pointer reports no movement,
// and the next queued sample replaces this place.
EFI_STATUS EFIAPI PointerInput::SetPositionEntry(BOARD_POINTER_PROTOCOL *This, INT32 X, INT32 Y) {
  PointerInput *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  self->current_.x = X;
  self->current_.y = Y;
  self->current_ = self->Clamp(self->current_);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PointerInput::GetPositionEntry(BOARD_POINTER_PROTOCOL *This, INT32 *X, INT32 *Y, INT32 *Z) {
  PointerInput *self = From(This);
  if (self == nullptr || X == nullptr || Y == nullptr) return EFI_INVALID_PARAMETER;
  *X = self->current_.x;
  *Y = self->current_.y;
  if (Z != nullptr) *Z = 0;
  return EFI_SUCCESS;
}

// Gives the raw mask with all held buttons, where GetButtonState reduces the state to one code.
EFI_STATUS EFIAPI PointerInput::GetButtonsEntry(BOARD_POINTER_PROTOCOL *This, INT32 *Code) {
  PointerInput *self = From(This);
  if (self == nullptr || Code == nullptr) return EFI_INVALID_PARAMETER;
  *Code = static_cast<INT32>(self->current_.buttons);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PointerInput::SetAccelerationEntry(BOARD_POINTER_PROTOCOL *This, UINTN Value) {
  PointerInput *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  // Stored only; samples are not scaled by it.
  self->acceleration_ = Value;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PointerInput::GetButtonStateEntry(BOARD_POINTER_PROTOCOL *This, INT32 *Code) {
  PointerInput *self = From(This);
  if (self == nullptr || Code == nullptr) return EFI_INVALID_PARAMETER;
  *Code = self->ButtonCode();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PointerInput::StopEntry(BOARD_POINTER_PROTOCOL *This) { return PauseEntry(This); }
EFI_STATUS EFIAPI PointerInput::StartEntry(BOARD_POINTER_PROTOCOL *This) { return ResumeEntry(This); }

EFI_STATUS EFIAPI PointerInput::SetCursorModeEntry(BOARD_POINTER_PROTOCOL *This, UINTN Mode) {
  PointerInput *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  self->cursorMode_ = Mode;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PointerInput::ReservedEntry(BOARD_POINTER_PROTOCOL *This) {
  return This == nullptr ? EFI_INVALID_PARAMETER : EFI_UNSUPPORTED;
}

// The caller's device object holds its operation table first and this protocol's interface next.
BOOLEAN EFIAPI PointerInput::IsBusyEntry(VOID *Device) {
  if (Device == nullptr) return FALSE;
  // Reads the second pointer-sized slot of the object, so a device with another layout would yield
  // a wrong interface.
  auto *iface = static_cast<BOARD_POINTER_PROTOCOL **>(Device)[1];
  PointerInput *self = From(iface);
  // Busy means samples are still waiting for Update, paused or not.
  return self != nullptr && !self->queue_.empty() ? TRUE : FALSE;
}

// Samples advance in Update, so a tick has no work beyond the null check.
EFI_STATUS EFIAPI PointerInput::TickEntry(VOID *Device) {
  return Device == nullptr ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
}

}  // namespace vexo::host
