// Setup values as text: numbers in three bases, strings, booleans, dates and times.
#include "widgets/ValueFormat.h"

#include "engine/core/Memory.h"
#include "engine/format/WideFormat.h"
#include "widgets/ValueKinds.h"

#include <cstring>

namespace vexo::widgets {
namespace {

// Turns raw setup values into text according to their kind. FormatSetupValue looks up the kind's
// row, checks the size against its width and hands the value to the branch for its class. Numbers
// are first widened to 64 bits by ReadRawValue, which CountValueDigits uses too, so both see the
// same value. The text blocks come zero-filled, and several branches rely on that for their
// terminator.
CHAR16 *AllocText(UINTN chars) { return static_cast<CHAR16 *>(AllocateZeroPool(chars * sizeof(CHAR16))); }

// The digits of an unsigned value, least significant first, then reversed in place.
VOID FormatUnsignedText(UINT64 Value, CHAR16 *Buffer) {
  UINTN n = 0;
  // The loop body runs at least once, so 0 gives one digit. For 120 the buffer first holds 021 and
  // is then reversed.
  do {
    Buffer[n++] = (CHAR16)(u'0' + Value % 10);
    Value /= 10;
  } while (Value != 0);
  Buffer[n] = 0;
  for (UINTN i = 0; i < n / 2; ++i) {
    const CHAR16 c = Buffer[i];
    Buffer[i] = Buffer[n - 1 - i];
    Buffer[n - 1 - i] = c;
  }
}

// A copy of a string that ends inside the size, or null.
CHAR16 *CopyBoundedText(const VOID *Value, UINTN Size) {
  const CHAR16 *text = static_cast<const CHAR16 *>(Value);
  // An odd last byte is not part of any character: 7 bytes give 3 units. A size of 0 or 1 gives no
  // unit and therefore no text.
  const UINTN units = Size / sizeof(CHAR16);
  UINTN length = 0;
  while (length < units && text[length] != 0) ++length;
  if (length == units) return nullptr;  // no terminator inside the value
  CHAR16 *copy = AllocText(length + 1);
  // Only the characters are copied; the terminator is the zero already in the block.
  if (copy != nullptr) std::memcpy(copy, text, length * sizeof(CHAR16));
  return copy;
}

const UINT8 *Bytes(const VOID *Value) { return static_cast<const UINT8 *>(Value); }

}  // namespace

BOOLEAN ReadRawValue(const VOID *Value, UINTN Size, UINT64 *Out, UINT32 Kind) {
  const ValueKindRow *row = FindValueKind(Kind);
  // The order of the tests matters: row is null for an unknown kind and is read only after
  // IsNumericKind has accepted the kind.
  if (Value == nullptr || Out == nullptr || !IsNumericKind(Kind) || Size < row->Bytes) return FALSE;
  UINT64 raw = 0;
  // The bytes land in the low end of raw because UEFI platforms are little-endian, and the copy
  // works for a value at any alignment.
  std::memcpy(&raw, Value, row->Bytes);
  if (row->Class == ValueClass::Signed && row->Bytes < 8) {
    const UINT32 bits = row->Bytes * 8;
    // Fills the upper bits with the sign: the single byte 0xFE has bit 7 set and becomes
    // 0xFFFFFFFFFFFFFFFE, which is -2. Eight-byte values are kept out above because a shift by 64
    // is undefined.
    if ((raw >> (bits - 1)) & 1) raw |= ~0ULL << bits;
  }
  *Out = raw;
  return TRUE;
}

VOID FormatDecimalText(INT64 Value, CHAR16 *Buffer) {
  if (Buffer == nullptr) return;
  // The magnitude in unsigned arithmetic, so the most negative value has one too.
  const UINT64 magnitude = Value < 0 ? 0 - (UINT64)Value : (UINT64)Value;
  if (Value < 0) {
    Buffer[0] = u'-';
    FormatUnsignedText(magnitude, Buffer + 1);
  } else {
    FormatUnsignedText(magnitude, Buffer);
  }
}

VOID FormatNumericValue(const VOID *Value, UINTN Size, CHAR16 **Text, UINT32 Kind, UINT8 Base) {
  if (Text == nullptr) return;
  *Text = nullptr;
  UINT64 raw = 0;
  if (!ReadRawValue(Value, Size, &raw, Kind)) return;
  // Enough for each base: -9223372036854775808 and 18446744073709551615 both take 20 characters,
  // and 64 bits in hexadecimal take 16.
  CHAR16 *text = AllocText(kDecimalTextChars);
  if (text == nullptr) return;
  switch (Base) {
    case kBaseSignedDecimal: FormatDecimalText((INT64)raw, text); break;
    case kBaseUnsignedDecimal: FormatUnsignedText(raw, text); break;
    case kBaseHex: FormatWideTextN(text, kDecimalTextChars, u"%lX", raw); break;
    default: break;  // the empty text
  }
  *Text = text;
}

VOID FormatTimeValue(const VOID *Value, UINTN Size, CHAR16 **Text, UINT32 Kind, BOOLEAN WithoutSeconds) {
  if (Text == nullptr || (Kind != 109 && Kind != 116)) return;
  const UINTN needed = WithoutSeconds ? 6 : 7;  // EFI_TIME hour 4, minute 5, second 6
  if (Value == nullptr || Size < needed) {
    *Text = nullptr;
    return;
  }
  const UINT8 *b = Bytes(Value);
  // The size of the pattern literal counts its terminator, so it gives 6 or 9 characters to
  // allocate.
  const UINTN chars = (WithoutSeconds ? sizeof("HH:MM") : sizeof("HH:MM:SS"));
  CHAR16 *text = AllocText(chars);
  if (text != nullptr) {
    if (WithoutSeconds) {
      FormatWideTextN(text, chars, u"%02d:%02d", (UINT32)b[4], (UINT32)b[5]);
    } else {
      FormatWideTextN(text, chars, u"%02d:%02d:%02d", (UINT32)b[4], (UINT32)b[5], (UINT32)b[6]);
    }
  }
  *Text = text;
}

VOID FormatSetupValue(const VOID *Value, UINTN Size, CHAR16 **Text, UINT32 Kind, UINT8 Base) {
  if (Text == nullptr) return;
  *Text = nullptr;
  const ValueKindRow *row = FindValueKind(Kind);
  // Text kinds have a width of 0 and pass this test at any size; their bound is checked in
  // CopyBoundedText.
  if (Value == nullptr || row == nullptr || Size < row->Bytes) return;
  const UINT8 *b = Bytes(Value);
  switch (row->Class) {
    case ValueClass::Unsigned:
    case ValueClass::Signed: FormatNumericValue(Value, Size, Text, Kind, Base); return;
    case ValueClass::Text: *Text = CopyBoundedText(Value, Size); return;
    case ValueClass::Boolean:
      if ((*Text = AllocText(2)) != nullptr) (*Text)[0] = b[0] != 0 ? u'1' : u'0';
      return;
    case ValueClass::Date: {
      // Month first, whatever the template's letters suggest; at most 10 characters.
      const UINTN chars = sizeof("DD/MM/YYYY");
      UINT16 year = 0;
      // The year lies in the first two bytes and is copied out because the value may not be
      // aligned; month and day follow as single bytes.
      std::memcpy(&year, b, sizeof(year));
      if ((*Text = AllocText(chars)) != nullptr) {
        FormatWideTextN(*Text, chars, u"%02d/%02d/%04d", (UINT32)b[2], (UINT32)b[3], (UINT32)year);
      }
      return;
    }
    case ValueClass::Time: FormatTimeValue(Value, Size, Text, Kind, FALSE); return;
    case ValueClass::ShortTime: FormatTimeValue(Value, Size, Text, Kind, TRUE); return;
  }
}

UINT16 CountValueDigits(const VOID *Value, UINTN Size, UINT8 Base, UINT32 Kind) {
  UINT64 raw = 0;
  if (!ReadRawValue(Value, Size, &raw, Kind) || raw == 0) return 0;
  UINT16 count = 0;
  switch (Base) {
    case kBaseSignedDecimal: {
      INT64 v = (INT64)raw;
      // The minus sign counts as one. For -120 the count starts at 1 and three divisions, which
      // round toward zero, bring it to 4.
      if (v < 0) count = 1;
      for (; v != 0; v /= 10) ++count;
      return count;
    }
    case kBaseUnsignedDecimal:
      for (; raw != 0; raw /= 10) ++count;
      return count;
    case kBaseHex:
      // Each hexadecimal digit stands for 4 bits, so 0x1F4 gives 3. A negative value of a narrow
      // signed kind is already sign-extended and gives 16.
      for (; raw != 0; raw >>= 4) ++count;
      return count;
    default: return 0;
  }
}

}  // namespace vexo::widgets
