/*
 * Turns setting values into what the change lists show: trimmed text, the position of the chosen
 * option, or a number as text. The routines are independent of each other and keep no state.
 * FindOptionIndex reads the working copy of the variables, while the other two work only on their
 * arguments.
 */
#include "pages/changes/ChangeText.h"

#include <cstring>

#include "engine/cache/VariableCache.h"
#include "engine/core/Memory.h"
#include "engine/format/WideFormat.h"
#include "engine/forms/IfrAccessors.h"

namespace vexo::pages {

UINTN TrimLeadingSpaces(CHAR16 *Text, UINTN Length) {
  if (Text == nullptr) return Length;
  UINTN blanks = 0;
  while (blanks < Length && Text[blanks] == u' ') ++blanks;
  if (blanks == 0) return Length;
  // The ranges overlap, hence memmove. Two blanks before "ab" with Length 4: two characters move
  // down and the terminator goes to index 2.
  std::memmove(Text, Text + blanks, (Length - blanks) * sizeof(CHAR16));
  Text[Length - blanks] = 0;
  return Length;
}

UINTN FindOptionIndex(const SetupControl *Control, const UINT64 *OptionValues, UINTN Count) {
  if (Control == nullptr || OptionValues == nullptr) return 0;
  constexpr UINTN kValueBytes = 16;
  auto *value = static_cast<UINT8 *>(AllocateZeroPool(kValueBytes));
  if (value == nullptr) return 0;
  const UINT8 *op = QuestionOpcodeOf(Control);
  UINTN width = GetQuestionWidth(op);
  // Keeps the read inside the 16-byte buffer.
  if (width > kValueBytes) width = kValueBytes;
  UINTN found = 0;
  if (width != 0 &&
      ReadCachedValue(Control->VariableIndex, GetQuestionOffset(op, Control->HiiHandle), width, value, FALSE) ==
          EFI_SUCCESS) {
    UINT64 current = 0;
    // The buffer was zeroed, so a one-byte value 5 compares as the 64-bit 5.
    std::memcpy(&current, value, sizeof(current));
    for (UINTN i = 0; i < Count; ++i) {
      if (OptionValues[i] == current) {
        found = i;
        break;
      }
    }
  }
  FreeAndClear(&value);
  return found;
}

CHAR16 *FormatNumber(UINTN Base, UINT64 Value, UINTN SignedWidth) {
  constexpr UINTN kChars = 21;  // 20 digits of the largest unsigned value, or a sign and 19
  auto *text = static_cast<CHAR16 *>(AllocateZeroPool(kChars * sizeof(CHAR16)));
  if (text == nullptr) return nullptr;
  if (Base == 16) {
    FormatWideTextN(text, kChars, u"%lx", Value);
    return text;
  }
  BOOLEAN negative = FALSE;
  UINT64 magnitude = Value;
  if (SignedWidth >= 1 && SignedWidth <= 8) {
    const UINTN bits = SignedWidth * 8;
    const UINT64 value = bits == 64 ? Value : Value & ((1ull << bits) - 1);
    const UINT64 sign = 1ull << (bits - 1);
    // With SignedWidth 1, 0xFE has its sign bit set: 0x100 - 0xFE = 2, shown as "-2".
    if ((value & sign) != 0) {
      negative = TRUE;
      magnitude = (bits == 64 ? 0 : (1ull << bits)) - value;  // two's complement, wraps for 64
    } else {
      magnitude = value;
    }
  }
  CHAR16 digits[kChars] = {};
  UINTN count = 0;
  // The body runs once even for 0, which gives "0". Digits come out lowest first and are reversed
  // below.
  do {
    digits[count++] = static_cast<CHAR16>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 && count < kChars - 1);
  UINTN at = 0;
  if (negative) text[at++] = u'-';
  while (count > 0 && at < kChars - 1) text[at++] = digits[--count];
  text[at] = 0;
  return text;
}

}  // namespace vexo::pages
