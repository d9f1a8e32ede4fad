// The firmware framework's key-code protocol: keys with their shift and toggle state in a
// 20-byte record, read from the console-input handle. Shared by the boot flow, the text-mode
// engine and the graphical setup, together with the shift-state match they all use.
#pragma once

#include <cstddef>

#include "SimpleText.h"

inline constexpr EFI_GUID KEY_CODE_PROTOCOL_GUID = {
    0x0adfb62d, 0xff74, 0x484c, {0x89, 0x44, 0xf8, 0x5c, 0x4b, 0xea, 0x87, 0xa8}};

#pragma pack(push, 1)
struct KeyRecord {
  UINT16 ScanCode;        // UEFI scan code, 0 for a character key
  CHAR16 UnicodeChar;     // UTF-16 character, 0 for a scan-code key
  UINT32 KeyShiftState;   // EFI_SHIFT_STATE_VALID and the *_PRESSED bits
  UINT8 KeyToggleState;   // EFI_TOGGLE_STATE_VALID, EFI_KEY_STATE_EXPOSED and the lock bits
  UINT8 Extra[11];        // further key data, carried whole and never interpreted
};
#pragma pack(pop)
static_assert(sizeof(KeyRecord) == 20);
static_assert(offsetof(KeyRecord, ScanCode) == 0);
static_assert(offsetof(KeyRecord, UnicodeChar) == 2);
static_assert(offsetof(KeyRecord, KeyShiftState) == 4);
static_assert(offsetof(KeyRecord, KeyToggleState) == 8);
static_assert(offsetof(KeyRecord, Extra) == 9);

struct KeyCodeProtocol;
typedef EFI_STATUS(EFIAPI *KEY_CODE_RESET)(KeyCodeProtocol *This, BOOLEAN ExtendedVerification);
typedef EFI_STATUS(EFIAPI *KEY_CODE_READ_KEY)(KeyCodeProtocol *This, KeyRecord *Key);
typedef EFI_STATUS(EFIAPI *KEY_CODE_SET_STATE)(KeyCodeProtocol *This, EFI_KEY_TOGGLE_STATE *KeyToggleState);
typedef EFI_STATUS(EFIAPI *KEY_CODE_NOTIFY_FUNCTION)(KeyRecord *Key);
typedef EFI_STATUS(EFIAPI *KEY_CODE_REGISTER_NOTIFY)(KeyCodeProtocol *This, KeyRecord *Key,
                                                     KEY_CODE_NOTIFY_FUNCTION Notify, VOID **NotifyHandle);
typedef EFI_STATUS(EFIAPI *KEY_CODE_UNREGISTER_NOTIFY)(KeyCodeProtocol *This, VOID *NotifyHandle);

struct KeyCodeProtocol {
  KEY_CODE_RESET Reset;
  KEY_CODE_READ_KEY ReadKey;  // one key into a KeyRecord; EFI_NOT_READY when none is queued
  EFI_EVENT WaitForKey;       // signalled while a key is queued
  KEY_CODE_SET_STATE SetState;
  KEY_CODE_REGISTER_NOTIFY RegisterKeyNotify;
  KEY_CODE_UNREGISTER_NOTIFY UnregisterKeyNotify;
};
static_assert(offsetof(KeyCodeProtocol, ReadKey) == 0x08);
static_assert(offsetof(KeyCodeProtocol, WaitForKey) == 0x10);

// A record that only reports a shift or toggle change (the key state is exposed and no key
// came): readers count it as no key.
constexpr bool IsKeyStateOnly(const KeyRecord &key) {
  return (key.KeyToggleState & EFI_KEY_STATE_EXPOSED) != 0 && key.ScanCode == 0 && key.UnicodeChar == 0;
}

// One key through the protocol; a state-only record reads as EFI_NOT_READY.
inline EFI_STATUS ReadKeyStroke(KeyCodeProtocol *keys, KeyRecord *key) {
  EFI_STATUS status = keys->ReadKey(keys, key);
  if (!EFI_ERROR(status) && IsKeyStateOnly(*key)) return EFI_NOT_READY;
  return status;
}

// One key through Simple Text Input Ex as a KeyRecord, for a console without the key-code
// protocol (a firmware that is not a board's own); a state-only report reads as EFI_NOT_READY.
inline EFI_STATUS ReadKeyStroke(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *textIn, KeyRecord *key) {
  EFI_KEY_DATA data{};
  EFI_STATUS status = textIn->ReadKeyStrokeEx(textIn, &data);
  if (EFI_ERROR(status)) return status;
  *key = KeyRecord{};
  key->ScanCode = data.Key.ScanCode;
  key->UnicodeChar = data.Key.UnicodeChar;
  key->KeyShiftState = data.KeyState.KeyShiftState;
  key->KeyToggleState = data.KeyState.KeyToggleState;
  return IsKeyStateOnly(*key) ? EFI_NOT_READY : EFI_SUCCESS;
}

// One key through Simple Text Input, the least a console offers (a shell's console wrapper may
// offer nothing more): no shift or toggle state is known.
inline EFI_STATUS ReadKeyStroke(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *textIn, KeyRecord *key) {
  EFI_INPUT_KEY input{};
  EFI_STATUS status = textIn->ReadKeyStroke(textIn, &input);
  if (EFI_ERROR(status)) return status;
  *key = KeyRecord{};
  key->ScanCode = input.ScanCode;
  key->UnicodeChar = input.UnicodeChar;
  return EFI_SUCCESS;
}

// Actual shift state against a required one: bit 31 (state valid) is ignored; a left/right
// modifier pair that the required state sets completely matches either key of the pair.
constexpr bool MatchKeyShiftState(UINT32 actual, UINT32 required) {
  actual &= ~EFI_SHIFT_STATE_VALID;
  required &= ~EFI_SHIFT_STATE_VALID;
  if (actual == required) {
    return true;
  }
  for (UINT32 pair = 0x3; pair <= 0xC0; pair <<= 2) {
    if ((required & pair) != pair) {
      continue;
    }
    if ((actual & pair) == 0) {
      return false;
    }
    actual &= ~pair;
    required &= ~pair;
  }
  return actual == required;
}
static_assert(MatchKeyShiftState(0x80000001, 0x80000003));
static_assert(!MatchKeyShiftState(0x80000004, 0x80000003));
static_assert(!MatchKeyShiftState(0x80000001, 0x80000002));
