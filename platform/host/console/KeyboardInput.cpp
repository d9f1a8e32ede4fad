/*
 * Queues key presses and serves them through three protocols that share one queue, toggle state,
 * notification list and wait event. Press runs the matching notifications and fills the queue;
 * Read empties it, and the entries convert each record to their protocol's form where needed.
 * Start has to run before the protocols are used for waiting, since it creates the event they
 * expose. While locked, presses feed a password comparison instead of the queue and reads report
 * that no key is ready.
 */
#include "console/KeyboardInput.h"

#include <algorithm>

#include <lib/Utf16.h>

namespace vexo::host {
namespace {

// Caps the stored password and the typed text alike. A password of 70 characters is kept as its
// first 64, and typing all 70 still matches because the last 6 are dropped.
constexpr size_t kLockTypedLimit = 64;

// Neither a scan code nor a character: the kind of record PressModifierAlone queues.
bool IsPartial(const KeyRecord &r) { return r.ScanCode == SCAN_NULL && r.UnicodeChar == CHAR_NULL; }

EFI_KEY_DATA ToKeyData(const KeyRecord &r) {
  EFI_KEY_DATA data{};
  data.Key = {r.ScanCode, r.UnicodeChar};
  data.KeyState = {r.KeyShiftState, r.KeyToggleState};
  return data;
}

// A registration matches on the key; shift and toggle state only when the registration marks
// them valid.
bool NotifyMatches(const EFI_KEY_DATA &want, const KeyRecord &r) {
  if (want.Key.ScanCode != r.ScanCode || want.Key.UnicodeChar != r.UnicodeChar) return false;
  // The whole state must be equal, so a registration for left Shift does not match left Shift with
  // left Ctrl. Without the valid bit the shift state is ignored.
  if ((want.KeyState.KeyShiftState & EFI_SHIFT_STATE_VALID) && want.KeyState.KeyShiftState != r.KeyShiftState) {
    return false;
  }
  if ((want.KeyState.KeyToggleState & EFI_TOGGLE_STATE_VALID) &&
      want.KeyState.KeyToggleState != r.KeyToggleState) {
    return false;
  }
  return true;
}

}  // namespace

KeyboardInput::KeyboardInput() {
  // The null slots are the wait events, which Start fills in.
  in_.protocol = {ResetEntry, ReadKeyEntry, nullptr};
  in_.owner = this;
  inEx_.protocol = {ResetExEntry, ReadKeyExEntry, nullptr, SetStateEntry, RegisterNotifyEntry, UnregisterNotifyEntry};
  inEx_.owner = this;
  keyCode_.protocol = {CodeResetEntry, CodeReadEntry, nullptr, CodeSetStateEntry, CodeRegisterNotifyEntry,
                       CodeUnregisterNotifyEntry};
  keyCode_.owner = this;
}

EFI_STATUS KeyboardInput::Start(EFI_BOOT_SERVICES *bs) {
  bs_ = bs;
  // With EVT_NOTIFY_WAIT the firmware calls WaitNotify when someone checks or waits on the
  // unsignaled event, so keys still queued after an earlier read signal it again.
  EFI_STATUS status = bs->CreateEvent(EVT_NOTIFY_WAIT, TPL_NOTIFY, WaitNotify, this, &waitEvent_);
  if (EFI_ERROR(status)) return status;
  in_.protocol.WaitForKey = waitEvent_;
  inEx_.protocol.WaitForKeyEx = waitEvent_;
  keyCode_.protocol.WaitForKey = waitEvent_;
  return EFI_SUCCESS;
}

VOID EFIAPI KeyboardInput::WaitNotify(EFI_EVENT, VOID *Context) { static_cast<KeyboardInput *>(Context)->Signal(); }

void KeyboardInput::Signal() {
  // Stays quiet while locked, because a woken reader would only get EFI_NOT_READY from Read.
  if (bs_ != nullptr && waitEvent_ != nullptr && !queue_.empty() && !locked_) bs_->SignalEvent(waitEvent_);
}

// Returns true only when the key was queued; a locked keyboard or a full queue gives false.
bool KeyboardInput::Press(UINT16 scanCode, CHAR16 unicodeChar, UINT32 shiftState) {
  KeyRecord record{};
  record.ScanCode = scanCode;
  record.UnicodeChar = unicodeChar;
  record.KeyShiftState = shiftState | EFI_SHIFT_STATE_VALID;
  record.KeyToggleState = toggles_;
  // Comes before the notifications, so that what is typed at the lock reaches neither the
  // callbacks nor the queue.
  if (locked_) return FeedLock(record);
  // Notifications run as the key is pressed, before it is read.
  for (const Notify &n : notifies_) {
    if (!NotifyMatches(n.key, record)) continue;
    if (n.exFunction != nullptr) {
      // Each callback gets its own copy, so changes it makes reach neither the queue nor the next
      // callback.
      EFI_KEY_DATA data = ToKeyData(record);
      n.exFunction(&data);
    } else if (n.codeFunction != nullptr) {
      KeyRecord copy = record;
      n.codeFunction(&copy);
    }
  }
  // A full queue drops the new key and keeps the old ones, although the notifications for the new
  // key have already run.
  if (queue_.size() >= kKeyQueueLimit) return false;
  Enqueue(record);
  return true;
}

void KeyboardInput::PressModifierAlone(UINT32 shiftState) {
  // A modifier on its own is queued only after SetState has stored a toggle state with the exposed
  // bit; otherwise the press is dropped.
  if ((toggles_ & EFI_KEY_STATE_EXPOSED) == 0 || locked_ || queue_.size() >= kKeyQueueLimit) return;
  KeyRecord record{};
  record.KeyShiftState = shiftState | EFI_SHIFT_STATE_VALID;
  record.KeyToggleState = toggles_;
  Enqueue(record);
}

void KeyboardInput::Enqueue(const KeyRecord &record) {
  queue_.push_back(record);
  Signal();
}

EFI_STATUS KeyboardInput::Lock(const CHAR16 *password) {
  if (password == nullptr || *password == 0) return EFI_INVALID_PARAMETER;
  // Copies the password, so the caller's buffer is not needed after the call.
  lockPassword_.assign(password, StrnLen16(password, kLockTypedLimit));
  lockTyped_.clear();
  // Drops keys pressed before the lock, which would otherwise be read after the unlock.
  queue_.clear();
  locked_ = true;
  return EFI_SUCCESS;
}

// Collects a line and compares it on Enter. With the password "ab", typing a, x, Backspace, b,
// Enter unlocks. The result is false in every case, the unlocking Enter included, because no key
// given here is queued.
bool KeyboardInput::FeedLock(const KeyRecord &record) {
  if (record.UnicodeChar == CHAR_CARRIAGE_RETURN) {
    if (lockTyped_ == lockPassword_) {
      locked_ = false;
      // Overwritten first because clear() only sets the length and can leave the characters in
      // memory.
      std::fill(lockPassword_.begin(), lockPassword_.end(), u'\0');
      lockPassword_.clear();
    }
    // Runs after a match and a mismatch alike, so each attempt starts from an empty line.
    std::fill(lockTyped_.begin(), lockTyped_.end(), u'\0');
    lockTyped_.clear();
  } else if (record.UnicodeChar == CHAR_BACKSPACE) {
    if (!lockTyped_.empty()) lockTyped_.pop_back();
  } else if (record.UnicodeChar != CHAR_NULL && lockTyped_.size() < kLockTypedLimit) {
    lockTyped_.push_back(record.UnicodeChar);
  }
  return false;
}

EFI_STATUS KeyboardInput::Read(KeyRecord &out, bool skipPartial) {
  if (locked_) return EFI_NOT_READY;
  while (!queue_.empty()) {
    KeyRecord r = queue_.front();
    queue_.pop_front();
    // Simple text input passes true, so a lone modifier ahead of an 'a' is removed for good and
    // the 'a' is returned. Readers through the other two protocols get the modifier record.
    if (skipPartial && IsPartial(r)) continue;
    out = r;
    return EFI_SUCCESS;
  }
  return EFI_NOT_READY;
}

EFI_STATUS KeyboardInput::SetState(const EFI_KEY_TOGGLE_STATE *state) {
  if (state == nullptr) return EFI_INVALID_PARAMETER;
  // A state without the valid bit is refused and the current toggles stay.
  if ((*state & EFI_TOGGLE_STATE_VALID) == 0) return EFI_UNSUPPORTED;
  toggles_ = *state;
  return EFI_SUCCESS;
}

// The entries pass exactly one of ex and code and null for the other, which later tells Press
// which form of the key to hand over.
EFI_STATUS KeyboardInput::AddNotify(const EFI_KEY_DATA &key, EFI_KEY_NOTIFY_FUNCTION ex,
                                    KEY_CODE_NOTIFY_FUNCTION code, VOID **handle) {
  if (handle == nullptr || (ex == nullptr && code == nullptr)) return EFI_INVALID_PARAMETER;
  // A second registration of the same key and function returns the first one's handle.
  for (Notify &n : notifies_) {
    if (n.exFunction == ex && n.codeFunction == code && n.key.Key.ScanCode == key.Key.ScanCode &&
        n.key.Key.UnicodeChar == key.Key.UnicodeChar && n.key.KeyState.KeyShiftState == key.KeyState.KeyShiftState &&
        n.key.KeyState.KeyToggleState == key.KeyState.KeyToggleState) {
      *handle = &n;
      return EFI_SUCCESS;
    }
  }
  // The handle is the address of the stored entry, so the container must not move its elements
  // when others are added or removed.
  notifies_.push_back(Notify{key, ex, code});
  *handle = &notifies_.back();
  return EFI_SUCCESS;
}

EFI_STATUS KeyboardInput::RemoveNotify(VOID *handle) {
  // Compares addresses without reading through the handle, so an unknown one is simply not found.
  auto it = std::find_if(notifies_.begin(), notifies_.end(), [handle](const Notify &n) { return &n == handle; });
  if (handle == nullptr || it == notifies_.end()) return EFI_INVALID_PARAMETER;
  notifies_.erase(it);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI KeyboardInput::ResetEntry(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *This, BOOLEAN) {
  KeyboardInput *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  // Discards pending keys only; the toggles, notifications and lock stay as they are. The BOOLEAN
  // argument has no effect.
  self->queue_.clear();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI KeyboardInput::ReadKeyEntry(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *This, EFI_INPUT_KEY *Key) {
  KeyboardInput *self = From(This);
  if (self == nullptr || Key == nullptr) return EFI_INVALID_PARAMETER;
  KeyRecord r{};
  EFI_STATUS status = self->Read(r, true);
  // Written only on success, so the caller's key is unchanged when nothing is ready.
  if (!EFI_ERROR(status)) *Key = {r.ScanCode, r.UnicodeChar};
  return status;
}

EFI_STATUS EFIAPI KeyboardInput::ResetExEntry(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *This, BOOLEAN) {
  KeyboardInput *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  self->queue_.clear();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI KeyboardInput::ReadKeyExEntry(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *This, EFI_KEY_DATA *KeyData) {
  KeyboardInput *self = From(This);
  if (self == nullptr || KeyData == nullptr) return EFI_INVALID_PARAMETER;
  KeyRecord r{};
  // Passes false because this form carries the shift state and can therefore report a modifier
  // pressed alone.
  EFI_STATUS status = self->Read(r, false);
  if (!EFI_ERROR(status)) *KeyData = ToKeyData(r);
  return status;
}

EFI_STATUS EFIAPI KeyboardInput::SetStateEntry(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *This, EFI_KEY_TOGGLE_STATE *State) {
  KeyboardInput *self = From(This);
  return self ? self->SetState(State) : EFI_INVALID_PARAMETER;
}

EFI_STATUS EFIAPI KeyboardInput::RegisterNotifyEntry(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *This, EFI_KEY_DATA *KeyData,
                                                     EFI_KEY_NOTIFY_FUNCTION Function, VOID **Handle) {
  KeyboardInput *self = From(This);
  if (self == nullptr || KeyData == nullptr) return EFI_INVALID_PARAMETER;
  return self->AddNotify(*KeyData, Function, nullptr, Handle);
}

EFI_STATUS EFIAPI KeyboardInput::UnregisterNotifyEntry(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *This, VOID *Handle) {
  KeyboardInput *self = From(This);
  return self ? self->RemoveNotify(Handle) : EFI_INVALID_PARAMETER;
}

EFI_STATUS EFIAPI KeyboardInput::CodeResetEntry(KeyCodeProtocol *This, BOOLEAN) {
  KeyboardInput *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  self->queue_.clear();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI KeyboardInput::CodeReadEntry(KeyCodeProtocol *This, KeyRecord *Key) {
  KeyboardInput *self = From(This);
  if (self == nullptr || Key == nullptr) return EFI_INVALID_PARAMETER;
  // Needs no conversion or local copy, since the queue holds KeyRecord itself and Read writes it
  // only on success.
  return self->Read(*Key, false);
}

EFI_STATUS EFIAPI KeyboardInput::CodeSetStateEntry(KeyCodeProtocol *This, EFI_KEY_TOGGLE_STATE *State) {
  KeyboardInput *self = From(This);
  return self ? self->SetState(State) : EFI_INVALID_PARAMETER;
}

EFI_STATUS EFIAPI KeyboardInput::CodeRegisterNotifyEntry(KeyCodeProtocol *This, KeyRecord *Key,
                                                         KEY_CODE_NOTIFY_FUNCTION Function, VOID **Handle) {
  KeyboardInput *self = From(This);
  if (self == nullptr || Key == nullptr) return EFI_INVALID_PARAMETER;
  // Stored in the same form as Ex registrations, so NotifyMatches serves both kinds.
  return self->AddNotify(ToKeyData(*Key), nullptr, Function, Handle);
}

EFI_STATUS EFIAPI KeyboardInput::CodeUnregisterNotifyEntry(KeyCodeProtocol *This, VOID *Handle) {
  KeyboardInput *self = From(This);
  return self ? self->RemoveNotify(Handle) : EFI_INVALID_PARAMETER;
}

}  // namespace vexo::host
