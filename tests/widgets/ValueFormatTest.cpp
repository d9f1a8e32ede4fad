// Setup values as text and back: the numeric bases, dates and times, strings and booleans,
// values that do not fit the size given, the parse's saturation and rejections, digit counts
// and freeing the value records an item owns.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gui/GuiHarness.h"
#include "engine/core/Memory.h"
#include "lib/Utf16.h"
#include "toolkit/nodes/OwnedValue.h"
#include "widgets/OptionList.h"
#include "widgets/ValueFormat.h"

using namespace vexo;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

using ValueFormatting = GuiHarness;

// Copies the low bytes of the number in memory order, so on a little-endian machine Bytes(300, 4)
// is 2C 01 00 00. The copy stops at eight bytes, the size of the number, and a longer value keeps
// zeros after them.
std::vector<UINT8> Bytes(UINT64 value, UINTN size) {
  std::vector<UINT8> bytes(size);
  std::memcpy(bytes.data(), &value, size < 8 ? size : 8);
  return bytes;
}

// EFI_TIME bytes: year, month, day, hour, minute, second.
std::vector<UINT8> Time(UINT16 year, UINT8 month, UINT8 day, UINT8 hour, UINT8 minute, UINT8 second) {
  // Sixteen bytes are a whole EFI_TIME; the fields after the second stay zero.
  std::vector<UINT8> t(16, 0);
  std::memcpy(t.data(), &year, 2);
  t[2] = month, t[3] = day, t[4] = hour, t[5] = minute, t[6] = second;
  return t;
}

// The terminator is the zero fill left behind the copied units: "Auto" takes ten bytes with it and
// eight without.
std::vector<UINT8> Text(std::u16string_view text, bool terminated = true) {
  std::vector<UINT8> bytes((text.size() + (terminated ? 1 : 0)) * 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

// The text FormatSetupValue makes, or "(null)".
std::string Format(const std::vector<UINT8> &value, UINT32 kind, UINT8 base, UINTN size = ~(UINTN)0) {
  // Starting from 1 tells "set to null" apart from "not touched": a call that left the pointer
  // alone would fail on the bad address instead of passing as "(null)".
  CHAR16 *text = reinterpret_cast<CHAR16 *>(1);  // set to null or a text
  // The all-ones default stands for the vector's own size, which leaves 0 free to be tested as a
  // real size.
  FormatSetupValue(value.data(), size == ~(UINTN)0 ? value.size() : size, &text, kind, base);
  if (text == nullptr) return "(null)";
  std::string result = Utf16ToUtf8(text);
  FreeAndClear(&text);
  return result;
}

TEST_F(ValueFormatting, ValuesBecomeTextByKindAndBase) {
  struct Case {
    std::vector<UINT8> value;
    UINT32 kind;
    UINT8 base;
    const char *text;
  };
  const INT64 most = std::numeric_limits<INT64>::min();
  // Base 0 shows signed decimal, 16 unsigned decimal and 32 hexadecimal. The kind sets the width
  // and the sign extension: the byte FF is -1 as kind 110 but 255 as kind 101. For kind 111,
  // 0x8000 widens to 0xFFFFFFFFFFFF8000, which is 2^64 - 32768 in base 16.
  const Case cases[] = {
      {Bytes(0xFF, 1), 110, 0, "-1"},
      {Bytes(0xFF, 1), 101, 0, "255"},
      {Bytes(~0ULL, 8), 104, 16, "18446744073709551615"},
      {Bytes(~0ULL, 8), 104, 32, "FFFFFFFFFFFFFFFF"},
      {Bytes(~0ULL, 8), 104, 0, "-1"},
      {Bytes((UINT64)most, 8), 113, 0, "-9223372036854775808"},
      {Bytes(0xBEEF, 2), 102, 32, "BEEF"},
      {Bytes(0x8000, 2), 111, 16, "18446744073709518848"},  // sign-extended, shown unsigned
      {Bytes(0, 4), 103, 0, "0"},
      {Bytes(0, 4), 103, 16, "0"},
      {Bytes(0, 4), 103, 32, "0"},
      {Bytes(7, 4), 103, 5, ""},  // an unknown base: the empty text
      {Time(2024, 3, 7, 0, 0, 0), 108, 0, "03/07/2024"},
      {Time(12345, 12, 31, 0, 0, 0), 108, 0, "12/31/1234"},  // cut to 10 characters
      {Time(0, 0, 0, 9, 5, 7), 109, 0, "09:05:07"},
      {Time(0, 0, 0, 9, 5, 7), 116, 0, "09:05"},
      {Bytes(0x5A, 1), 107, 0, "1"},
      {Bytes(0, 1), 107, 0, "0"},
      {Text(u"Auto"), 105, 0, "Auto"},
      {Text(u"[Enabled]"), 106, 0, "[Enabled]"},
      {Text(u""), 114, 0, ""},
      {Bytes(1, 8), 0, 0, "(null)"},  // a kind without a text form
      {Bytes(1, 8), 117, 0, "(null)"},
  };
  for (const Case &c : cases) {
    // The base is cast because a UINT8 would be streamed as a character.
    EXPECT_EQ(Format(c.value, c.kind, c.base), c.text) << "kind " << c.kind << " base " << (int)c.base;
  }
}

TEST_F(ValueFormatting, AValueIsReadOnlyInsideTheSizeGiven) {
  // Kind 103 needs four bytes. With two given the value is refused, although 300 would fit in
  // them.
  EXPECT_EQ(Format(Bytes(300, 4), 103, 0, 2), "(null)");
  EXPECT_EQ(Format(Bytes(1, 1), 107, 0, 0), "(null)");
  // The day is the byte at offset 3, so a date needs at least four bytes.
  EXPECT_EQ(Format(Time(2024, 3, 7, 9, 5, 7), 108, 0, 3), "(null)");
  // The second is the byte at offset 6, so six bytes are too few for kind 109 but enough for kind
  // 116, which shows only hour and minute.
  EXPECT_EQ(Format(Time(2024, 3, 7, 9, 5, 7), 109, 0, 6), "(null)");
  EXPECT_EQ(Format(Time(2024, 3, 7, 9, 5, 7), 116, 0, 6), "09:05");
  EXPECT_EQ(Format(Text(u"Auto", false), 105, 0), "(null)");  // no terminator inside the value
  // The 77 shows that a refused read leaves the output as it was, both for a short value and for a
  // text kind.
  UINT64 raw = 77;
  const std::vector<UINT8> value = Bytes(5, 8);
  EXPECT_FALSE(ReadRawValue(value.data(), 3, &raw, 103));
  EXPECT_FALSE(ReadRawValue(value.data(), 8, &raw, 105));
  EXPECT_EQ(raw, 77u);
  // 0xFE is -2 as a signed byte, and sign extension makes it 2^64 - 2.
  EXPECT_TRUE(ReadRawValue(Bytes(0xFE, 1).data(), 1, &raw, 110));
  EXPECT_EQ(raw, ~0ULL - 1);
}

TEST_F(ValueFormatting, DecimalTextCoversTheWholeSignedRange) {
  CHAR16 buffer[kDecimalTextChars];
  // The minimum has no positive counterpart in INT64, so a conversion that simply negated it would
  // overflow.
  FormatDecimalText(std::numeric_limits<INT64>::min(), buffer);
  EXPECT_EQ(Utf16ToUtf8(buffer), "-9223372036854775808");
  // The buffer still holds the longer text, so a missing terminator would show up as leftover
  // digits.
  FormatDecimalText(0, buffer);
  EXPECT_EQ(Utf16ToUtf8(buffer), "0");
  FormatDecimalText(1234, buffer);
  EXPECT_EQ(Utf16ToUtf8(buffer), "1234");
}

// The 64-bit value ParseSetupValue makes, or nullopt for null.
std::optional<UINT64> Parse(const char16_t *text, UINT32 kind, UINT8 base) {
  VOID *value = reinterpret_cast<VOID *>(1);
  ParseSetupValue(text, &value, kind, base);
  if (value == nullptr) return std::nullopt;
  UINT64 result = 0;
  // Eight bytes are read whatever the kind, so even a one-byte kind such as 101 has to yield a
  // block of at least eight bytes.
  std::memcpy(&result, value, sizeof(result));
  FreeAndClear(&value);
  return result;
}

TEST_F(ValueFormatting, EditedTextBecomesANumberOrIsRejected) {
  const UINT64 all = ~0ULL;
  // The signed limits are kept as bit patterns, 0x7FFFFFFFFFFFFFFF and 0x8000000000000000, because
  // results are compared unsigned.
  const UINT64 maxSigned = (UINT64)std::numeric_limits<INT64>::max();
  const UINT64 minSigned = (UINT64)std::numeric_limits<INT64>::min();
  struct Case {
    const char16_t *text;
    UINT32 kind;
    UINT8 base;
    std::optional<UINT64> value;
  };
  // The two notations treat bad input differently. Hexadecimal rejects the whole text at a wrong
  // character, so "1G" gives null. Decimal skips blanks before and after the sign and stops at the
  // first non-digit, so "-12abc" gives -12 and "abc" gives 0. Empty text is 0 in both.
  const Case cases[] = {
      {u"1A", 103, 32, 26},
      {u"ff", 101, 32, 255},
      {u"1G", 103, 32, std::nullopt},
      {u"", 103, 32, 0},
      {u" \t-12abc", 112, 0, (UINT64)-12},
      {u"+  007", 103, 16, 7},
      {u"", 103, 16, 0},
      {u"abc", 103, 0, 0},
      {u"18446744073709551615", 104, 16, all},
      // Beyond 64 bits: signed kinds stop at their limits, unsigned ones at all bits set.
      {u"99999999999999999999", 113, 0, maxSigned},
      {u"-99999999999999999999", 113, 0, minSigned},
      {u"9223372036854775808", 113, 0, maxSigned},
      {u"-9223372036854775808", 113, 0, minSigned},
      {u"99999999999999999999", 104, 16, all},
      {u"-99999999999999999999", 104, 16, all},
      // Hexadecimal: more than 16 significant digits would lose the high ones.
      {u"FFFFFFFFFFFFFFFF", 104, 32, all},
      {u"1FFFFFFFFFFFFFFFF", 104, 32, std::nullopt},
      {u"0000FFFFFFFFFFFFFFFF", 104, 32, all},
      // Units above 0x7F are no digits, whatever their low byte reads as.
      {u"\u0131", 103, 0, 0},
      {u"1\u0132", 103, 0, 1},
      {u"\u0141", 103, 32, std::nullopt},
      {u"12", 103, 7, std::nullopt},  // an unknown base
      {u"12", 115, 0, std::nullopt},
      {u"12", 116, 0, std::nullopt},
  };
  for (const Case &c : cases) {
    // Comparing optionals keeps a rejected text apart from one that parsed to 0.
    EXPECT_EQ(Parse(c.text, c.kind, c.base), c.value) << Utf16ToUtf8(c.text) << " kind " << c.kind;
  }
}

TEST_F(ValueFormatting, TextKindsCopyAndBooleanDateAndTimeLeaveTheOutPointer) {
  VOID *value = nullptr;
  // A text kind yields a terminated pool copy, which the caller frees.
  ParseSetupValue(u"Asset 7", &value, 105, 0);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(Utf16ToUtf8(static_cast<CHAR16 *>(value)), "Asset 7");
  FreeAndClear(&value);
  UINT64 marker = 0;
  for (UINT32 kind : {107u, 108u, 109u}) {
    // The pointer is set again for each kind, so one that wrote to it can't hide behind the next.
    // It names a local variable here and must not be freed.
    value = &marker;
    ParseSetupValue(u"1", &value, kind, 0);
    EXPECT_EQ(value, &marker) << kind;
  }
  value = &marker;
  // On bad digits ParseHexText returns FALSE and leaves the pointer alone, whereas ParseSetupValue
  // sets it to null for a text like "1G".
  EXPECT_FALSE(ParseHexText(u"xyz", &value));
  EXPECT_EQ(value, &marker);
}

TEST_F(ValueFormatting, DigitCountsByBase) {
  struct Case {
    INT64 value;
    UINT32 kind;
    UINT8 base;
    UINT16 digits;
  };
  // Zero counts as no digits, although it is shown as "0", and so does an unknown base. A minus
  // sign counts: -120 gives 4. In the unsigned bases -1 is all bits set, which takes 20 decimal or
  // 16 hexadecimal digits.
  const Case cases[] = {
      {0, 112, 0, 0},      {0, 103, 16, 0},      {0, 103, 32, 0},     {-120, 112, 0, 4},
      {255, 101, 16, 3},   {0x1F0, 103, 32, 3},  {-1, 110, 16, 20},   {-1, 113, 32, 16},
      {99, 103, 9, 0},
  };
  for (const Case &c : cases) {
    // Each value is stored in eight bytes; a narrower kind finds its own in the first of them.
    const std::vector<UINT8> value = Bytes((UINT64)c.value, 8);
    EXPECT_EQ(CountValueDigits(value.data(), value.size(), c.base, c.kind), c.digits) << c.value;
  }
}

// FreeOwnedValue gives texts back to the pool, so a literal can't be handed to it directly. The
// size includes the terminator: "Auto" takes ten bytes.
CHAR16 *PoolText(const char16_t *text) {
  const UINTN bytes = (StrLen16(text) + 1) * sizeof(CHAR16);
  auto *copy = static_cast<CHAR16 *>(AllocateZeroPool(bytes));
  std::memcpy(copy, text, bytes);
  return copy;
}

// The leak check of the sanitizer build fails the suite when anything stays behind.
TEST_F(ValueFormatting, FreeingARecordFreesWhatItOwns) {
  auto *list = static_cast<OptionList *>(AllocateZeroPool(sizeof(OptionList)));
  list->Format = kFormatOptionList;
  list->Count = 2;
  list->Entries = static_cast<OptionEntry *>(AllocateZeroPool(2 * sizeof(OptionEntry)));
  list->Entries[0] = {kFormatOptionEntry, 0, 105, PoolText(u"Enabled")};
  // An entry without a text checks that a null inside a record is accepted.
  list->Entries[1] = {kFormatOptionEntry, 0, 105, nullptr};
  list->DisplayValue = PoolText(u"Auto");
  // This one call has to release four blocks besides none twice: the list, its entry array, the
  // one entry text and the display value. The list must not be touched afterwards.
  toolkit::FreeOwnedValue(kFormatOptionList, list);

  toolkit::FreeOwnedValue(201, PoolText(u"text"));
  toolkit::FreeOwnedValue(205, AllocateZeroPool(16));
  toolkit::FreeOwnedValue(204, AllocateZeroPool(8));  // every record is one pool block the item owns
  // An item may own no value yet, so null has to be accepted.
  toolkit::FreeOwnedValue(201, nullptr);
}

}  // namespace
