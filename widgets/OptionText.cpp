/*
 * Picks the colours and the shown characters out of specially marked option texts. Each parser
 * first makes sure the fixed header is there, then reads its fields at set positions and lets
 * TextFrom bound the part. The part points into the caller's text, which must outlive it;
 * CopyTextPart makes a separate copy.
 */
#include "widgets/OptionText.h"

#include "engine/core/Memory.h"

#include <cstring>

namespace vexo::widgets {
namespace {

// The text's length, counted no further than Limit.
UINTN LengthUpTo(const CHAR16 *Text, UINTN Limit) {
  UINTN length = 0;
  while (length < Limit && Text[length] != 0) ++length;
  return length;
}

UINT32 HexDigit(CHAR16 c) {
  if (c >= u'0' && c <= u'9') return (UINT32)(c - u'0');
  if (c >= u'A' && c <= u'F') return (UINT32)(c - u'A' + 10);
  return 0;
}

// Digits characters from First, which the caller has checked lie inside the text.
UINT32 HexField(const CHAR16 *Text, UINTN First, UINTN Digits) {
  UINT32 value = 0;
  for (UINTN i = 0; i < Digits; ++i) value = (value << 4) | HexDigit(Text[First + i]);
  return value;
}

// The n characters from Start, cut to the text's end and to Maximum.
OptionTextPart TextFrom(const CHAR16 *Text, UINTN Start, UINTN Length, UINTN Maximum) {
  // The length written in the text is not relied on: 0x20 with five characters left gives 5.
  const UINTN wanted = Length < Maximum ? Length : Maximum;
  return {Text + Start, LengthUpTo(Text + Start, wanted), 0, 0};
}

}  // namespace

BOOLEAN ParseColouredText(const CHAR16 *Text, OptionTextPart *Out) {
  // This comes first, since the fields below are read by index without further checks.
  if (Text == nullptr || LengthUpTo(Text, kColouredTextStart) < kColouredTextStart) return FALSE;
  if (Text[0] != u'[' || Text[1] != u':' || Text[2] != u'C') return FALSE;
  *Out = TextFrom(Text, kColouredTextStart, HexField(Text, 4, 2), 0xFF);
  // Set after TextFrom, which puts 0 in both colours.
  Out->TextColor = HexField(Text, 7, 8);
  Out->Background = HexField(Text, 16, 8);
  return TRUE;
}

BOOLEAN IsBracketedText(const CHAR16 *Text) {
  if (Text == nullptr || LengthUpTo(Text, kBracketedTextLength) < kBracketedTextLength) return FALSE;
  return Text[0] == u'[' && Text[1] == u':' && Text[12] == u']';
}

BOOLEAN ParseStatusText(const CHAR16 *Text, OptionTextPart *Out) {
  if (!IsBracketedText(Text) || Text[2] == u'N') return FALSE;
  *Out = TextFrom(Text, kBracketedTextLength, HexField(Text, 4, 2), kStatusTextMaximum);
  Out->TextColor = Text[7] == u'R' ? kStatusRed : kStatusWhite;
  return TRUE;
}

CHAR16 *CopyTextPart(const OptionTextPart &Part) {
  // The extra zeroed character ends the string; the caller owns the copy.
  auto *copy = static_cast<CHAR16 *>(AllocateZeroPool((Part.Length + 1) * sizeof(CHAR16)));
  if (copy != nullptr) std::memcpy(copy, Part.Text, Part.Length * sizeof(CHAR16));
  return copy;
}

}  // namespace vexo::widgets
