// The simulated keyboard: one queue of keys behind Simple Text Input, Simple Text Input Ex and
// the framework key-code protocol, with shift and toggle state, key notifications and the
// console-control input lock.
#pragma once

#include <uefi/KeyCode.h>
#include <uefi/SimpleText.h>

#include <deque>
#include <list>
#include <string>

namespace vexo::host {

inline constexpr size_t kKeyQueueLimit = 64;  // a full queue drops new keys, as a keyboard buffer does

class KeyboardInput {
 public:
  KeyboardInput();
  KeyboardInput(const KeyboardInput &) = delete;
  KeyboardInput &operator=(const KeyboardInput &) = delete;

  // Creates the key event; the three protocols are then ready to install.
  EFI_STATUS Start(EFI_BOOT_SERVICES *bs);

  EFI_SIMPLE_TEXT_INPUT_PROTOCOL *TextIn() { return &in_.protocol; }
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *TextInEx() { return &inEx_.protocol; }
  KeyCodeProtocol *KeyCode() { return &keyCode_.protocol; }

  // A key pressed on the host: scan code or character, with the modifiers held. Returns false
  // when the key was dropped (queue full, or input locked).
  bool Press(UINT16 scanCode, CHAR16 unicodeChar, UINT32 shiftState = 0);
  // A modifier alone, reported only while the driver asked for partial keys.
  void PressModifierAlone(UINT32 shiftState);
  void SetToggleState(EFI_KEY_TOGGLE_STATE toggles) { toggles_ = toggles; }

  // LockStdIn: keys stop reaching the queue until the password followed by Enter is typed.
  EFI_STATUS Lock(const CHAR16 *password);
  bool Locked() const { return locked_; }

  size_t Pending() const { return queue_.size(); }

 private:
  template <class P>
  struct Instance {
    P protocol;  // first: This points here
    KeyboardInput *owner;
  };
  struct Notify {
    EFI_KEY_DATA key;
    EFI_KEY_NOTIFY_FUNCTION exFunction;
    KEY_CODE_NOTIFY_FUNCTION codeFunction;
  };

  template <class P>
  static KeyboardInput *From(P *This) {
    return This == nullptr ? nullptr : reinterpret_cast<Instance<P> *>(This)->owner;
  }
  static VOID EFIAPI WaitNotify(EFI_EVENT Event, VOID *Context);
  static EFI_STATUS EFIAPI ResetEntry(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *This, BOOLEAN ExtendedVerification);
  static EFI_STATUS EFIAPI ReadKeyEntry(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *This, EFI_INPUT_KEY *Key);
  static EFI_STATUS EFIAPI ResetExEntry(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *This, BOOLEAN ExtendedVerification);
  static EFI_STATUS EFIAPI ReadKeyExEntry(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *This, EFI_KEY_DATA *KeyData);
  static EFI_STATUS EFIAPI SetStateEntry(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *This, EFI_KEY_TOGGLE_STATE *State);
  static EFI_STATUS EFIAPI RegisterNotifyEntry(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *This, EFI_KEY_DATA *KeyData,
                                               EFI_KEY_NOTIFY_FUNCTION Function, VOID **Handle);
  static EFI_STATUS EFIAPI UnregisterNotifyEntry(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *This, VOID *Handle);
  static EFI_STATUS EFIAPI CodeResetEntry(KeyCodeProtocol *This, BOOLEAN ExtendedVerification);
  static EFI_STATUS EFIAPI CodeReadEntry(KeyCodeProtocol *This, KeyRecord *Key);
  static EFI_STATUS EFIAPI CodeSetStateEntry(KeyCodeProtocol *This, EFI_KEY_TOGGLE_STATE *State);
  static EFI_STATUS EFIAPI CodeRegisterNotifyEntry(KeyCodeProtocol *This, KeyRecord *Key,
                                                   KEY_CODE_NOTIFY_FUNCTION Function, VOID **Handle);
  static EFI_STATUS EFIAPI CodeUnregisterNotifyEntry(KeyCodeProtocol *This, VOID *Handle);

  EFI_STATUS Read(KeyRecord &out, bool skipPartial);
  EFI_STATUS SetState(const EFI_KEY_TOGGLE_STATE *state);
  EFI_STATUS AddNotify(const EFI_KEY_DATA &key, EFI_KEY_NOTIFY_FUNCTION ex, KEY_CODE_NOTIFY_FUNCTION code,
                       VOID **handle);
  EFI_STATUS RemoveNotify(VOID *handle);
  void Enqueue(const KeyRecord &record);
  bool FeedLock(const KeyRecord &record);
  void Signal();

  EFI_BOOT_SERVICES *bs_ = nullptr;
  EFI_EVENT waitEvent_ = nullptr;
  Instance<EFI_SIMPLE_TEXT_INPUT_PROTOCOL> in_{};
  Instance<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL> inEx_{};
  Instance<KeyCodeProtocol> keyCode_{};
  std::deque<KeyRecord> queue_;
  std::list<Notify> notifies_;  // list: a handle is the address of its entry and stays valid
  EFI_KEY_TOGGLE_STATE toggles_ = EFI_TOGGLE_STATE_VALID;
  bool locked_ = false;
  std::u16string lockPassword_;
  std::u16string lockTyped_;
};

}  // namespace vexo::host
