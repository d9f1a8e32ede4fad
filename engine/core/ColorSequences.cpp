/*
 * Scans strings for colour sequences by their opening characters and then removes, copies or
 * parses what follows. Stripping also accepts the spelled-out escape; copying and parsing accept
 * only the real ESC character.
 */
#include "engine/core/ColorSequences.h"

#include "engine/core/Memory.h"
#include "lib/Utf16.h"

namespace vexo {
namespace {

constexpr CHAR16 kEsc = 0x1B;
constexpr CHAR16 kVisibleEsc[] = u"\\x1b[";
constexpr UINTN kVisibleEscChars = 5;
// With the closing 'm' at index 10 at the latest, a parsed sequence has at most 11 characters and
// fits kColorSequenceChars with its terminator.
constexpr UINTN kLastClosingIndex = 10;

bool StartsSequence(const CHAR16 *p) { return p[0] == kEsc && p[1] == u'['; }

bool StartsVisibleSequence(const CHAR16 *p) {
  for (UINTN i = 0; i < kVisibleEscChars; ++i) {
    if (p[i] != kVisibleEsc[i]) return false;
  }
  return true;
}

}  // namespace

CHAR16 *StripColorSequences(const CHAR16 *Text) {
  if (Text == nullptr) return nullptr;
  // Stripping only removes characters, so the size of the source is enough; the caller owns the
  // block.
  auto *copy = static_cast<CHAR16 *>(AllocateZeroPool(StrSize16(Text)));
  if (copy == nullptr) return nullptr;
  UINTN out = 0;
  for (const CHAR16 *p = Text; *p != 0;) {
    // A sequence without a closing 'm' swallows the rest of the text.
    if (StartsSequence(p) || StartsVisibleSequence(p)) {
      while (*p != 0 && *p != u'm') ++p;
      if (*p == u'm') ++p;
      continue;
    }
    copy[out++] = *p++;
  }
  copy[out] = 0;
  return copy;
}

VOID CopyColorSequence(const CHAR16 *Text, CHAR16 *Buffer) {
  if (Text == nullptr || Buffer == nullptr) return;
  for (const CHAR16 *p = Text; *p != 0; ++p) {
    if (!StartsSequence(p)) continue;
    // Clearing for each sequence keeps the tail of a longer earlier one out of the result.
    for (UINTN i = 0; i < kColorSequenceChars; ++i) Buffer[i] = 0;
    // One place stays for the terminator.
    for (UINTN i = 0; i + 1 < kColorSequenceChars && p[i] != 0; ++i) {
      Buffer[i] = p[i];
      if (i > 0 && p[i] == u'm') break;
    }
  }
}

// For ESC "[1;37;40m" the fields give First 1, Second 37 and Last 40, and the result is 9; ESC
// "[m" returns 2 and stores nothing.
UINTN ParseColorSequence(const CHAR16 *Text, UINT8 *First, UINT8 *Second, UINT8 *Last) {
  if (Text == nullptr || !StartsSequence(Text)) return 0;
  if (Text[2] == u'm') return 2;
  UINT8 number = 255;
  UINT8 fields[2] = {0, 0};
  UINTN separators = 0;
  for (UINTN i = 2; i <= kLastClosingIndex; ++i) {
    const CHAR16 c = Text[i];
    if (c >= u'0' && c <= u'9') {
      number = (UINT8)((number == 255 ? 0 : number) * 10 + (c - u'0'));
    } else if (c == u';') {
      if (separators < 2) fields[separators] = number;
      ++separators;
      number = 255;
    } else if (c == u'm') {
      if (separators >= 1 && First) *First = fields[0];
      if (separators >= 2 && Second) *Second = fields[1];
      if (Last) *Last = number;
      return i;
    } else {
      return 0;  // the terminator or a character no sequence holds
    }
  }
  return 0;
}

}  // namespace vexo
