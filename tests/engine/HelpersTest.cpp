/*
 * Checks the engine's core helpers, from pool memory and strings to timers, status codes and the
 * board bus. Tests that need firmware services run on EngineWorld, with the host platform
 * underneath; plain comparisons and number parsing do without it. Helpers that return a new string
 * or block pass its ownership to the caller. The tests therefore free the results, and several
 * then compare OutstandingBlocks with its expected value to catch a leak.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BoardModel.h"
#include "EngineWorld.h"
#include "engine/core/BoardBusAccess.h"
#include "engine/core/ColorSequences.h"
#include "engine/core/DisplayWidth.h"
#include "engine/core/Events.h"
#include "engine/core/Memory.h"
#include "engine/core/Strings.h"
#include "engine/core/SystemServices.h"

namespace vexo::test {
namespace {

using Helpers = EngineWorld;

// Copies the text and frees the original, so a result can be checked in one expression. Null
// becomes a visible marker and fails the comparison instead of crashing. The caller's own pointer
// is not cleared and must not be used again.
std::u16string TakeWide(CHAR16 *text) {
  std::u16string copy = text ? std::u16string(text) : u"<null>";
  FreeAndClear(&text);
  return copy;
}

TEST_F(Helpers, FreeAndClearReleasesOnceAndToleratesNull) {
  // Here the address of the pointer is itself null. The type is spelled out because it cannot be
  // deduced from nullptr.
  EXPECT_EQ(FreeAndClear<VOID>(nullptr), EFI_SUCCESS);
  VOID *block = AllocateZeroPool(8);
  ASSERT_NE(block, nullptr);
  // This count includes the block, so exactly one release leaves before - 1, even after the second
  // call.
  const UINTN before = OutstandingBlocks();
  EXPECT_EQ(FreeAndClear(&block), EFI_SUCCESS);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(FreeAndClear(&block), EFI_SUCCESS);  // already cleared: nothing happens
  EXPECT_EQ(OutstandingBlocks(), before - 1);
}

TEST_F(Helpers, ReadVariableAllocAddsATerminatingByte) {
  const EFI_GUID guid = kEngineListGuid;
  UINT32 value = 0xA1B2C3D4;
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"Four"), const_cast<EFI_GUID *>(&guid),
                              EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(value), &value),
            EFI_SUCCESS);
  UINT32 attributes = 0;
  UINTN size = 0;
  auto *block = static_cast<UINT8 *>(ReadVariableAlloc(u"Four", &guid, &attributes, &size));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(attributes, EFI_VARIABLE_BOOTSERVICE_ACCESS);
  // The block holds the 4 data bytes plus one zero byte, while the reported size stays 4. Narrow
  // text stored without a terminator can thus be read as a string.
  EXPECT_EQ(platform().GetPool().BlockSize(block), 5u);
  EXPECT_EQ(std::memcmp(block, &value, 4), 0);
  EXPECT_EQ(block[4], 0);
  FreeAndClear(&block);

  size = 0;
  EXPECT_EQ(ReadVariableAlloc(u"Missing", &guid, nullptr, &size), nullptr);
  EXPECT_EQ(OutstandingBlocks(), 0u);
}

// The arguments are old size, then new size. Shrinking from 16 to 8 keeps 8 bytes; growing back
// keeps those 8 and zeroes the other 8. Success frees the old block, so the returned pointer must
// replace it.
TEST_F(Helpers, ReallocateCopyKeepsThePrefixAndZeroFillsTheRest) {
  auto *block = static_cast<UINT8 *>(AllocateZeroPool(16));
  for (UINT8 i = 0; i < 16; ++i) block[i] = (UINT8)(i + 1);
  block = static_cast<UINT8 *>(ReallocateCopy(block, 16, 8));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(platform().GetPool().BlockSize(block), 8u);
  for (UINT8 i = 0; i < 8; ++i) EXPECT_EQ(block[i], i + 1);
  block = static_cast<UINT8 *>(ReallocateCopy(block, 8, 16));
  for (UINT8 i = 0; i < 8; ++i) EXPECT_EQ(block[i], i + 1);
  for (UINT8 i = 8; i < 16; ++i) EXPECT_EQ(block[i], 0);
  FreeAndClear(&block);
  EXPECT_EQ(OutstandingBlocks(), 0u);  // every old block was freed on the way

  // A refused allocation leaves the old block as it was.
  auto *kept = static_cast<UINT8 *>(AllocateZeroPool(4));
  kept[0] = 9;
  // One byte over the pool's limit forces the refusal. The caller still owns the old block then,
  // so the result must not overwrite the sole pointer to it.
  EXPECT_EQ(ReallocateCopy(kept, 4, host::Pool::kMaxAllocation + 1), nullptr);
  EXPECT_EQ(kept[0], 9);
  EXPECT_TRUE(platform().GetPool().Owns(kept));
  FreeAndClear(&kept);
}

TEST_F(Helpers, StringCopiesAndConversions) {
  EXPECT_EQ(TakeWide(DuplicateWideString(u"Boot")), u"Boot");
  EXPECT_EQ(DuplicateWideString(nullptr), nullptr);
  CHAR8 *ascii = DuplicateAsciiString("en-US");
  EXPECT_STREQ(ascii, "en-US");
  FreeAndClear(&ascii);
  EXPECT_EQ(TakeWide(AsciiToWideAlloc("F2")), u"F2");
  ascii = WideToAsciiAlloc(u"A\u0142B");  // the low byte of every character
  // U+0142 is reduced to 0x42, the letter B, so the result reads ABB. The literal is split because
  // the hex escape would otherwise take the next B as another digit.
  EXPECT_EQ(std::string(ascii), std::string("A\x42" "B"));
  FreeAndClear(&ascii);

  // The capacity of 6 counts the terminator. After abcd there is room for one more character, so
  // efgh is cut to e and the call returns false.
  CHAR16 dest[6] = u"ab";
  EXPECT_TRUE(AppendWideString(dest, 6, u"cd"));
  EXPECT_FALSE(AppendWideString(dest, 6, u"efgh"));  // cut to what fits
  EXPECT_EQ(std::u16string(dest), u"abcde");
  EXPECT_EQ(OutstandingBlocks(), 0u);
}

TEST(EngineStrings, CompareFindAndNumbers) {
  EXPECT_EQ(CompareWideStringN(u"abc", u"abd", 2), 0);
  EXPECT_LT(CompareWideStringN(u"abc", u"abd", 3), 0);
  // The comparison ends at the terminators, so a limit beyond the text does not read past it.
  EXPECT_EQ(CompareWideStringN(u"ab", u"ab", 10), 0);
  EXPECT_EQ(CompareWideStringN(u"x", u"y", 0), 0);
  // As a signed value 0xFFFF would be -1 and sort before the letter a.
  EXPECT_GT(CompareWideStringN(u"\uFFFF", u"a", 1), 0);  // unsigned 16-bit values

  const CHAR16 *hay = u"Boot Option #2";
  // The result points into the searched text and is not a copy, so it must not be freed.
  EXPECT_EQ(FindWideSubstring(hay, u"Option"), hay + 5);
  EXPECT_EQ(FindWideSubstring(hay, u""), hay);
  EXPECT_EQ(FindWideSubstring(hay, u"#3"), nullptr);
  EXPECT_EQ(FindWideSubstring(u"aa", u"aaa"), nullptr);

  struct Case {
    const CHAR16 *text;
    UINT32 radix;
    INT64 value;
  };
  // Radix 32 reads signed decimal, so -42x gives -42, while a minus sign at radix 10 gives 0. Hex
  // 1fZ ends at the Z: 1 * 16 + 15 = 31. Radix 8 gives 0 although 1 is an octal digit.
  for (const Case &c : {Case{u"-42x", 32, -42}, Case{u"1fZ", 16, 31}, Case{u"1fZ", 8, 0}, Case{u"123abc", 10, 123},
                        Case{u"-5", 10, 0}, Case{u"", 10, 0}, Case{u"FFff", 16, 0xFFFF}, Case{u"x1", 32, 0}}) {
    EXPECT_EQ(ParseWideNumber(c.text, c.radix), c.value) << (int)c.radix;
  }

  // Two digits are a minimum and not a limit: 7 is padded to 07, but 123 stays whole. The buffer
  // is reused, so each result is copied before the next call.
  CHAR16 buffer[10];
  EXPECT_EQ(std::u16string(FormatTwoDigits(0, buffer)), u"00");
  EXPECT_EQ(std::u16string(FormatTwoDigits(7, buffer)), u"07");
  EXPECT_EQ(std::u16string(FormatTwoDigits(10, buffer)), u"10");
  EXPECT_EQ(std::u16string(FormatTwoDigits(123, buffer)), u"123");
}

TEST_F(Helpers, ColorSequencesAreFoundCopiedParsedAndStripped) {
  EXPECT_EQ(TakeWide(StripColorSequences(u"\x1b[1;37;40mOK")), u"OK");
  EXPECT_EQ(TakeWide(StripColorSequences(u"\x1b[1m\x1b[31mA")), u"A");
  // Here the escape is spelled out as a backslash, x, 1 and b, and it is stripped like the real
  // character.
  EXPECT_EQ(TakeWide(StripColorSequences(u"\\x1b[31mRed")), u"Red");
  EXPECT_EQ(TakeWide(StripColorSequences(u"A\x1b[12")), u"A");  // unclosed: dropped to the end
  EXPECT_EQ(StripColorSequences(nullptr), nullptr);

  CHAR16 seq[kColorSequenceChars] = u"keep";
  // Without a sequence in the text the buffer keeps its old content, so a caller can preset a
  // default.
  CopyColorSequence(u"plain", seq);
  EXPECT_EQ(std::u16string(seq), u"keep");
  // With two sequences in the text, the last one is the one copied.
  CopyColorSequence(u"\x1b[1mX\x1b[37;40mY", seq);
  EXPECT_EQ(std::u16string(seq), u"\x1b[37;40m");
  CopyColorSequence(u"\x1b[1111111111111m", seq);  // longer than the buffer: cut, terminated
  EXPECT_EQ(std::u16string(seq).size(), kColorSequenceChars - 1);

  struct Case {
    const CHAR16 *text;
    // Position of the closing m, or 0 when the text is refused: no escape at the start, no closing
    // m, or five numbers.
    UINTN index;
    UINT8 first, second, last;
  };
  for (const Case &c : {Case{u"\x1b[1;37;40m", 9, 1, 37, 40}, Case{u"\x1b[37m", 4, 7, 7, 37},
                        Case{u"\x1b[m", 2, 7, 7, 7}, Case{u"\x1b[;m", 3, 255, 7, 255},
                        Case{u"\x1b[1;2;3;4;5m", 0, 7, 7, 7}, Case{u"\x1b[1;37", 0, 7, 7, 7},
                        Case{u"[1m", 0, 7, 7, 7}}) {
    // The preset 7 reveals which outputs were written. A single number goes to last alone, so 37
    // leaves first and second at 7. Two empty fields set first and last to 255, while one empty
    // field changes nothing.
    UINT8 first = 7, second = 7, last = 7;
    EXPECT_EQ(ParseColorSequence(c.text, &first, &second, &last), c.index);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    EXPECT_EQ(last, c.last);
  }
}

TEST_F(Helpers, DisplayWidthCountsCellsFromTheFont) {
  // A cell counts as 19 units: three narrow letters make 57, and one wide character takes two
  // cells, 38.
  EXPECT_EQ(GetStringDisplayWidth(u"abc"), 57u);
  EXPECT_EQ(GetStringDisplayWidth(u"\u4e2d"), 38u);
  EXPECT_EQ(GetStringDisplayWidth(u""), 0u);
  EXPECT_EQ(GetStringDisplayWidth(nullptr), 0u);
  ASSERT_NE(gDisplayWidth.GlyphWidths, nullptr);
  EXPECT_EQ(gDisplayWidth.GlyphWidths[u'a'], 8);
  EXPECT_TRUE(IsWideCharacter(u'\u4e2d'));
  EXPECT_FALSE(IsWideCharacter(u'a'));
  // The letters a and b fill two cells and the wide character needs two more. With 3 cells it does
  // not fit, so 2 characters count; with 4 it does, so 3 count.
  EXPECT_EQ(CountCharsInCells(u"ab\u4e2dc", 3), 2u);
  EXPECT_EQ(CountCharsInCells(u"ab\u4e2dc", 4), 3u);
  EXPECT_EQ(ShutdownSetupEngine(EFI_SUCCESS), EFI_SUCCESS);  // frees the cache
  EXPECT_EQ(gDisplayWidth.GlyphWidths, nullptr);
  EXPECT_EQ(OutstandingBlocks(), 0u);
}

// Global because the notify function is a plain function pointer, and this one ignores its context
// argument.
int gTicks = 0;
VOID EFIAPI CountTick(EFI_EVENT, VOID *) { ++gTicks; }

TEST_F(Helpers, TimerEventsRunTheirNotifyAndFailuresCloseThem) {
  gTicks = 0;
  EFI_EVENT event = nullptr;
  // UEFI timers count in units of 100 ns, so 100 * 10000 is a period of 100 ms.
  ASSERT_EQ(CreateTimerEvent(&event, CountTick, nullptr, TimerPeriodic, 100 * 10000, TPL_CALLBACK),
            EFI_SUCCESS);
  ASSERT_NE(event, nullptr);
  EXPECT_TRUE(RunUntil([] { return gTicks >= 3; }, 1'000'000));
  CloseEventAndClear(&event);
  EXPECT_EQ(event, nullptr);
  CloseEventAndClear(&event);

  // 7 is not a valid timer type, so the call fails. The event stays null, which leaves the caller
  // nothing to close.
  EXPECT_EQ(CreateTimerEvent(&event, nullptr, nullptr, (EFI_TIMER_DELAY)7, 1, TPL_CALLBACK), EFI_INVALID_PARAMETER);
  EXPECT_EQ(event, nullptr);
}

TEST_F(Helpers, StatusCodesAndDebugLinesReachTheLog) {
  // Start-up may have logged codes already; they would spoil the count of one below.
  platform().StatusCodes().Clear();
  EXPECT_EQ(SendStatusCode(EFI_PROGRESS_CODE, 0x03051001), EFI_SUCCESS);
  ASSERT_EQ(platform().StatusCodes().Records().size(), 1u);
  EXPECT_EQ(platform().StatusCodes().Records()[0].value, 0x03051001u);

  // The format %r prints a status by name, and the accented letter, which is not ASCII, arrives as
  // a question mark.
  EXPECT_EQ(DebugPrint(0x40, u"Boot %r after %d ms \u00e9", EFI_NOT_FOUND, 5), EFI_SUCCESS);
  EXPECT_TRUE(platform().StatusCodes().Contains("Boot EFI_NOT_FOUND after 5 ms ?"));
}

TEST_F(Helpers, ConfigurationTablesAreFoundByGuid) {
  // The table is registered by address and compared by address; its content plays no part.
  static UINT8 table = 0;
  ASSERT_EQ(bs()->InstallConfigurationTable(const_cast<EFI_GUID *>(&kEngineListGuid), &table), EFI_SUCCESS);
  EXPECT_EQ(GetSystemConfigTable(&kEngineListGuid), &table);
  EXPECT_EQ(GetSystemConfigTable(&kImageMarkerGuid), nullptr);
}

TEST_F(Helpers, BoardBusReachesTheSimulatedBoard) {
  // Port 0x70 selects a CMOS register and port 0x71 carries its data, so the index has to be
  // written first.
  IoWrite8(0x70, 0x40);
  IoWrite8(0x71, 0x5A);
  EXPECT_EQ(platform().Board().Cmos(0x40), 0x5A);
  // Selects the register again, so the read does not depend on the index outlasting the write.
  IoWrite8(0x70, 0x40);
  EXPECT_EQ(IoRead8(0x71), 0x5A);

  AsmWriteMsr(0xC0010015, 0x1234);
  EXPECT_EQ(AsmReadMsr(0xC0010015), 0x1234u);
  platform().Board().SetCpuid(1, 0, 0x00800F12, 2, 3, 4);
  UINT32 eax = 0, edx = 0;
  // Outputs the caller does not want may be null. EDX comes from the last argument of SetCpuid.
  AsmCpuid(1, &eax, nullptr, nullptr, &edx);
  EXPECT_EQ(eax, 0x00800F12u);
  EXPECT_EQ(edx, 4u);

  const UINT64 tsc = ReadTsc();
  // The time stamp counter follows the simulated clock, so the test moves that clock instead of
  // waiting.
  platform().GetClock().Advance(1000);
  EXPECT_GT(ReadTsc(), tsc);

  // Without a bus every read is 0 and writes go nowhere.
  ResetBoardBusState();
  IoWrite8(0x70, 0x40);
  EXPECT_EQ(IoRead8(0x71), 0);
  EXPECT_EQ(AsmReadMsr(0xC0010015), 0u);
}

}  // namespace
}  // namespace vexo::test
