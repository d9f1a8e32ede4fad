/*
 * Copies, converts, compares, searches and parses text. The duplicating and converting helpers
 * return nullptr for null input or a failed allocation, otherwise a pool block that the caller
 * must free. The comparison, search and number parser work in place and allocate nothing.
 */
#include "engine/core/Strings.h"

#include <cstring>

#include "engine/core/Memory.h"
#include "engine/format/WideFormat.h"
#include "lib/Utf16.h"

namespace vexo {

CHAR16 *DuplicateWideString(const CHAR16 *Text) {
  if (Text == nullptr) return nullptr;
  const UINTN bytes = StrSize16(Text);
  auto *copy = static_cast<CHAR16 *>(AllocateZeroPool(bytes));
  if (copy != nullptr) std::memcpy(copy, Text, bytes);
  return copy;
}

CHAR8 *DuplicateAsciiString(const CHAR8 *Text) {
  if (Text == nullptr) return nullptr;
  const UINTN bytes = std::strlen(Text) + 1;
  auto *copy = static_cast<CHAR8 *>(AllocateZeroPool(bytes));
  if (copy != nullptr) std::memcpy(copy, Text, bytes);
  return copy;
}

CHAR16 *AsciiToWideAlloc(const CHAR8 *Text) {
  if (Text == nullptr) return nullptr;
  const UINTN length = std::strlen(Text);
  // The extra character is never written by the loop; the zero fill makes it the terminator.
  auto *wide = static_cast<CHAR16 *>(AllocateZeroPool((length + 1) * sizeof(CHAR16)));
  if (wide == nullptr) return nullptr;
  // Going through UINT8 prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9, where CHAR8
  // is signed.
  for (UINTN i = 0; i < length; ++i) wide[i] = (CHAR16)(UINT8)Text[i];
  return wide;
}

CHAR8 *WideToAsciiAlloc(const CHAR16 *Text) {
  if (Text == nullptr) return nullptr;
  const UINTN length = StrLen16(Text);
  auto *ascii = static_cast<CHAR8 *>(AllocateZeroPool(length + 1));
  if (ascii == nullptr) return nullptr;
  // The high byte is dropped, so 0x0141 turns into 0x41, the letter A.
  for (UINTN i = 0; i < length; ++i) ascii[i] = (CHAR8)(Text[i] & 0xFF);
  return ascii;
}

BOOLEAN AppendWideString(CHAR16 *Dest, UINTN DestChars, const CHAR16 *Source) {
  return StrCat16(Dest, DestChars, Source) ? TRUE : FALSE;
}

INTN CompareWideStringN(const CHAR16 *A, const CHAR16 *B, UINTN Count) {
  for (UINTN i = 0; i < Count; ++i) {
    if (A[i] != B[i]) return (INTN)(UINT16)A[i] - (INTN)(UINT16)B[i];
    // Both characters are equal here, so a zero means both strings ended; going on would read past
    // their terminators.
    if (A[i] == 0) break;
  }
  return 0;
}

const CHAR16 *FindWideSubstring(const CHAR16 *Haystack, const CHAR16 *Needle) {
  if (Haystack == nullptr || Needle == nullptr) return nullptr;
  if (*Needle == 0) return Haystack;
  for (const CHAR16 *start = Haystack; *start != 0; ++start) {
    UINTN i = 0;
    while (Needle[i] != 0 && start[i] == Needle[i]) ++i;
    // The inner loop also stops at the end of Haystack, because its zero differs from the
    // remaining needle character. For "ab" in "aab", the first start fails after one match and the
    // second is returned.
    if (Needle[i] == 0) return start;
  }
  return nullptr;
}

INT64 ParseWideNumber(const CHAR16 *Text, UINT32 Radix) {
  if (Text == nullptr) return 0;
  if (Radix == (UINT32)NumberRadix::Hexadecimal) {
    UINT64 value = 0;
    for (; *Text != 0; ++Text) {
      CHAR16 c = *Text;
      UINT32 digit;
      if (c >= u'0' && c <= u'9') digit = c - u'0';
      else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
      else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
      else break;
      // "1F" gives 1, then 1 * 16 + 15 = 31. Beyond 16 significant digits the highest ones are
      // shifted out.
      value = value * 16 + digit;
    }
    return (INT64)value;
  }
  if (Radix != (UINT32)NumberRadix::Decimal && Radix != (UINT32)NumberRadix::SignedDecimal) return 0;
  bool negative = false;
  // Only the signed selector accepts a minus sign: "-5" gives -5 with it, but 0 with plain
  // Decimal, which stops at the sign.
  if (Radix == (UINT32)NumberRadix::SignedDecimal && *Text == u'-') {
    negative = true;
    ++Text;
  }
  UINT64 value = 0;
  for (; *Text >= u'0' && *Text <= u'9'; ++Text) value = value * 10 + (*Text - u'0');
  // Negating as unsigned keeps the most negative 64-bit value free of signed overflow.
  return negative ? (INT64)(0 - value) : (INT64)value;
}

CHAR16 *FormatTwoDigits(UINTN Number, CHAR16 *Buffer) {
  // 7 becomes "07", while 42 and 123 are printed unpadded.
  FormatWideTextN(Buffer, 10, Number > 9 ? u"%ld" : u"0%ld", Number);
  return Buffer;
}

}  // namespace vexo
