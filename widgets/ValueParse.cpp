// Edited text back to setup values: decimal and hexadecimal numbers, and text copies.
#include "widgets/ValueFormat.h"

#include "engine/core/Memory.h"
#include "lib/Utf16.h"
#include "widgets/ValueKinds.h"

#include <cstring>
#include <limits>

namespace vexo::widgets {
namespace {

UINT64 *AllocNumber(UINT64 value) {
  auto *block = static_cast<UINT64 *>(AllocateZeroPool(sizeof(UINT64)));
  if (block != nullptr) *block = value;
  return block;
}

// A UTF-16 unit as an 8-bit character; a unit above 0x7F becomes a character that is no digit,
// sign or blank (its low byte alone could read as one).
char Narrow(CHAR16 unit) { return unit <= 0x7F ? (char)unit : '\x7F'; }

BOOLEAN IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The decimal reading of the edit: blanks, one sign, blanks and leading zeros, then digits up to
// the first other character. Beyond 64 bits the magnitude saturates.
UINT64 ParseDecimal(const CHAR16 *text, BOOLEAN isSigned) {
  const CHAR16 *p = text;
  while (IsBlank(Narrow(*p))) ++p;
  BOOLEAN negative = FALSE;
  if (Narrow(*p) == '+' || Narrow(*p) == '-') negative = Narrow(*p++) == '-';
  while (Narrow(*p) == ' ' || Narrow(*p) == '\t' || Narrow(*p) == '0') ++p;
  UINT64 magnitude = 0;
  BOOLEAN overflow = FALSE;
  for (; Narrow(*p) >= '0' && Narrow(*p) <= '9'; ++p) {
    const UINT64 digit = (UINT64)(Narrow(*p) - '0');
    if (magnitude > (std::numeric_limits<UINT64>::max() - digit) / 10) {
      overflow = TRUE;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (!isSigned) {
    if (overflow) return std::numeric_limits<UINT64>::max();
    return negative ? 0 - magnitude : magnitude;
  }
  // Signed kinds stop at INT64's limits, by sign.
  const UINT64 limit = negative ? (UINT64)std::numeric_limits<INT64>::max() + 1 : (UINT64)std::numeric_limits<INT64>::max();
  if (overflow || magnitude > limit) magnitude = limit;
  return negative ? 0 - magnitude : magnitude;
}

}  // namespace

BOOLEAN ParseHexText(const CHAR16 *Text, VOID **Value) {
  if (Text == nullptr || Value == nullptr) return FALSE;
  UINT64 value = 0;
  UINTN significant = 0;
  for (const CHAR16 *p = Text; *p != 0; ++p) {
    const char c = Narrow(*p);
    UINT64 digit;
    if (c >= '0' && c <= '9') {
      digit = (UINT64)(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = (UINT64)(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = (UINT64)(c - 'a' + 10);
    } else {
      return FALSE;
    }
    if (significant != 0 || digit != 0) ++significant;
    if (significant > 16) return FALSE;  // would not fit 64 bits
    value = (value << 4) | digit;
  }
  UINT64 *block = AllocNumber(value);
  if (block == nullptr) return FALSE;
  *Value = block;
  return TRUE;
}

VOID ParseSetupValue(const CHAR16 *Text, VOID **Value, UINT32 Kind, UINT8 Base) {
  if (Value == nullptr) return;
  const ValueKindRow *row = FindValueKind(Kind);
  if (row != nullptr && (row->Class == ValueClass::Boolean || Kind == 108 || Kind == 109)) return;
  *Value = nullptr;
  if (Text == nullptr || row == nullptr) return;
  if (IsNumericKind(Kind)) {
    if (Base == kBaseHex) {
      if (!ParseHexText(Text, Value)) *Value = nullptr;
      return;
    }
    if (Base != kBaseSignedDecimal && Base != kBaseUnsignedDecimal) return;
    *Value = AllocNumber(ParseDecimal(Text, row->Class == ValueClass::Signed));
    return;
  }
  if (Kind == 105 || Kind == 106 || Kind == 114) {
    const UINTN length = StrLen16(Text);
    auto *copy = static_cast<CHAR16 *>(AllocateZeroPool((length + 1) * sizeof(CHAR16)));
    if (copy != nullptr) std::memcpy(copy, Text, length * sizeof(CHAR16));
    *Value = copy;
  }
}

}  // namespace vexo::widgets
