// The hexadecimal texts of configuration strings, over the shared config-string writer.
#pragma once

#include <uefi/Uefi.h>

#include <string>
#include <string_view>

namespace vexo {

// The leading run of hex digits as one number (the last digit is the low nibble of byte 0)
// into Buffer of *Size bytes. EFI_BUFFER_TOO_SMALL with the needed size written back; text
// without a leading digit gives size 0. *Digits receives the digits read.
EFI_STATUS HexTextToBytes(std::u16string_view Text, UINT8 *Buffer, UINTN *Size, UINTN *Digits);
// The leading run in groups of 4 digits, each one UTF-16 character stored little-endian.
EFI_STATUS HexTextToString(std::u16string_view Text, UINT8 *Buffer, UINTN *Size, UINTN *Digits);
// Width 8 or less: HexTextToBytes, else HexTextToString; Buffer holds Width bytes.
EFI_STATUS HexTextToValue(UINT8 *Buffer, std::u16string_view Text, UINTN Width);

// 2 upper-case digits a byte, the last byte first.
VOID BytesToHexText(std::u16string &Out, const VOID *Data, UINTN Size);
// 8 bytes or less as BytesToHexText; more: the UTF-16 text up to its first 0, 4 upper-case
// digits a character.
VOID ValueToConfigText(std::u16string &Out, const VOID *Data, UINTN Size);
// 4 lower-case digits a character.
VOID NameToConfigText(std::u16string &Out, std::u16string_view Name);
// 2 lower-case digits a byte, the first byte first.
VOID BytesToConfigText(std::u16string &Out, const VOID *Data, UINTN Size);

}  // namespace vexo
