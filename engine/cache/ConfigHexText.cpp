/*
 * Converts between the hex digits of configuration strings and raw bytes, in both directions.
 * Reading counts the leading digits, checks the buffer size and then decodes; writing appends to
 * the caller's string. Values up to 8 bytes are treated as one number, longer ones as UTF-16 text
 * with 4 digits a character.
 */
#include "engine/cache/ConfigHexText.h"

#include <cstring>
#include <vector>

#include "lib/ConfigString.h"

namespace vexo {
namespace {

UINTN LeadingDigits(std::u16string_view Text) {
  UINTN n = 0;
  while (n < Text.size() && ConfigHexDigit(Text[n]) >= 0) ++n;
  return n;
}

// Writes back the needed size on success as well as on failure, so *Size can shrink. An odd digit
// count rounds up: 3 digits need 2 bytes.
EFI_STATUS CheckRoom(UINTN Digits, UINTN *Size, UINTN *DigitsOut) {
  if (DigitsOut) *DigitsOut = Digits;
  const UINTN needed = (Digits + 1) / 2;
  if (*Size < needed) {
    *Size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  *Size = needed;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS HexTextToBytes(std::u16string_view Text, UINT8 *Buffer, UINTN *Size, UINTN *Digits) {
  if (Size == nullptr) return EFI_INVALID_PARAMETER;
  const UINTN digits = LeadingDigits(Text);
  const EFI_STATUS status = CheckRoom(digits, Size, Digits);
  if (EFI_ERROR(status) || digits == 0) return status;
  if (Buffer == nullptr) return EFI_INVALID_PARAMETER;
  std::vector<UINT8> bytes;
  DecodeConfigNumber(Text.substr(0, digits), &bytes);
  std::memcpy(Buffer, bytes.data(), bytes.size());
  return EFI_SUCCESS;
}

EFI_STATUS HexTextToString(std::u16string_view Text, UINT8 *Buffer, UINTN *Size, UINTN *Digits) {
  if (Size == nullptr) return EFI_INVALID_PARAMETER;
  const UINTN digits = LeadingDigits(Text);
  const EFI_STATUS status = CheckRoom(digits, Size, Digits);
  if (EFI_ERROR(status) || digits == 0) return status;
  if (Buffer == nullptr) return EFI_INVALID_PARAMETER;
  std::memset(Buffer, 0, *Size);
  // The text 0041 is stored as 41 00. A short last group is read as a smaller number: 004142 needs
  // 3 bytes, the second group gives 0x42, and its zero high byte has no room and is left out.
  for (UINTN group = 0; group * 4 < digits; ++group) {
    UINT16 character = 0;
    for (UINTN k = group * 4; k < digits && k < group * 4 + 4; ++k) {
      character = (UINT16)(character << 4 | ConfigHexDigit(Text[k]));
    }
    const UINTN at = group * 2;
    Buffer[at] = (UINT8)character;
    if (at + 1 < *Size) Buffer[at + 1] = (UINT8)(character >> 8);
  }
  return EFI_SUCCESS;
}

EFI_STATUS HexTextToValue(UINT8 *Buffer, std::u16string_view Text, UINTN Width) {
  if (Buffer == nullptr) return EFI_INVALID_PARAMETER;
  // The size is a local copy, so the caller does not learn how much was written. Bytes past the
  // converted digits keep their content: 1F with Width 4 sets byte 0 only.
  UINTN size = Width;
  return Width <= 8 ? HexTextToBytes(Text, Buffer, &size, nullptr) : HexTextToString(Text, Buffer, &size, nullptr);
}

VOID BytesToHexText(std::u16string &Out, const VOID *Data, UINTN Size) {
  AppendConfigNumber(Out, Data, Size, HexCase::Upper);
}

VOID ValueToConfigText(std::u16string &Out, const VOID *Data, UINTN Size) {
  if (Size <= 8) {
    BytesToHexText(Out, Data, Size);
    return;
  }
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  const auto *bytes = static_cast<const UINT8 *>(Data);
  // Ten bytes 41 00 42 00 followed by zeros give 00410042. A value that starts with a 0 character
  // adds no digits, and an odd last byte is left out.
  for (UINTN at = 0; at + 2 <= Size; at += 2) {
    const UINT16 character = (UINT16)(bytes[at] | bytes[at + 1] << 8);
    if (character == 0) break;
    for (int shift = 12; shift >= 0; shift -= 4) Out.push_back(kDigits[(character >> shift) & 0xF]);
  }
}

VOID NameToConfigText(std::u16string &Out, std::u16string_view Name) { AppendConfigName(Out, Name); }

VOID BytesToConfigText(std::u16string &Out, const VOID *Data, UINTN Size) { AppendConfigBytes(Out, Data, Size); }

}  // namespace vexo
