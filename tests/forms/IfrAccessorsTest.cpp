// Question properties read from opcodes, option lists, condition lookups and dates and times.
#include <cstdlib>

#include "FormsFixture.h"
#include "engine/core/EngineGlobals.h"
#include "engine/forms/ControlConditions.h"
#include "engine/forms/IfrAccessors.h"

namespace vexo::test {
namespace {

using fwbuild::IfrBuilder;
using fwbuild::Scope;

// Checks the accessors that turn a joined control back into its question properties. A test writes
// a form set with IfrBuilder, parses it through the fixture and takes controls from page 1, where
// the position follows the order of the builder calls. Variable store 1 is reached through the
// fake services as variable 0, so a byte set there steers the conditions and shows what a write
// stored. The clock and pool tests also put fake service tables behind gRT and gBS.
class IfrAccessors : public FormsFixture {};

TEST_F(IfrAccessors, LimitsAndWidthsFollowTheSizeFlags) {
  IfrBuilder b;
  b.FormSet(kTestFormSetGuid, 1, 2).VarStore(kTestFormSetGuid, 1, 64, "Setup").Form(1, 2);
  // The three limits differ from one another, so an accessor that reads the wrong field, or the
  // wrong field width, gives a visibly wrong number.
  b.Numeric(Question(1, 0), EFI_IFR_NUMERIC_SIZE_4, 0x11111111, 0x22222222, 0x33333333);
  // The maximum needs more than 32 bits, so a limit cut to 4 bytes would come back as 0.
  b.Numeric(Question(2, 8), EFI_IFR_NUMERIC_SIZE_8, 1, 0x1000000000ull, 3);
  b.Password(Question(3, 16), 6, 20);
  b.String(Question(4, 56), 2, 3);
  b.Text(5, 6, 7);
  b.End();
  ASSERT_EQ(Parse({b.FormPackage()}), EFI_SUCCESS);
  const UINT8 *n32 = QuestionOpcodeOf(Control(1, 0));
  EXPECT_EQ(GetQuestionMinimum(n32), 0x11111111u);
  EXPECT_EQ(GetQuestionMaximum(n32), 0x22222222u);
  EXPECT_EQ(GetQuestionStep(n32), 0x33333333u);
  EXPECT_EQ(GetQuestionWidth(n32), 4u);
  const UINT8 *n64 = QuestionOpcodeOf(Control(1, 1));
  EXPECT_EQ(GetQuestionMaximum(n64), 0x1000000000ull);
  EXPECT_EQ(GetQuestionStep(n64), 3u);
  const UINT8 *password = QuestionOpcodeOf(Control(1, 2));
  // A password's width is its maximum length in 2-byte characters: 20 x 2 = 40. Its minimum stays
  // a character count.
  EXPECT_EQ(GetQuestionWidth(password), 40u);
  EXPECT_EQ(GetQuestionMinimum(password), 6u);
  EXPECT_EQ(GetQuestionMaximum(QuestionOpcodeOf(Control(1, 3))), 3u);
  EXPECT_EQ(GetQuestionOffset(QuestionOpcodeOf(Control(1, 1)), 1), 8);
  const UINT8 *text = QuestionOpcodeOf(Control(1, 4));
  // A TEXT opcode gives 0 as its prompt id, while its help id is still read from the statement.
  EXPECT_EQ(GetQuestionPromptId(text), 0);
  EXPECT_EQ(GetQuestionHelpId(text), 6);
  EXPECT_EQ(GetControlValueWidth(Control(1, 4)), 2u);
  EXPECT_EQ(GetQuestionWidth(nullptr), 0u);
}

TEST_F(IfrAccessors, OptionsHiddenByASuppressIfAreLeftOut) {
  // Question 1 now holds 1. The condition around option 31 compares with 1 and hides it, and the
  // one around option 32 compares with 2 and lets it through.
  services_.SetByte(0, 0, 1);
  IfrBuilder b;
  b.FormSet(kTestFormSetGuid, 1, 2).VarStore(kTestFormSetGuid, 1, 8, "Setup").Form(1, 2);
  b.OneOf(Question(1, 0, 1, EFI_IFR_FLAG_CALLBACK), EFI_IFR_NUMERIC_SIZE_2)
      .OneOfOption(30, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0x100)
      .SuppressIf().EqIdVal(1, 1).OneOfOption(31, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0x200).End()
      .SuppressIf().EqIdVal(1, 2).OneOfOption(32, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0x300).End()
      .End();
  b.CheckBox(Question(2, 2));
  b.End();
  ASSERT_EQ(Parse({b.FormPackage()}), EFI_SUCCESS);
  QuestionOptions options;
  ASSERT_EQ(GetQuestionOptions(Control(1, 0), &options), EFI_SUCCESS);
  EXPECT_EQ(options.Strings, (std::vector<EFI_STRING_ID>{30, 32}));
  EXPECT_EQ(options.Values, (std::vector<UINT64>{0x100, 0x300}));
  EXPECT_TRUE(options.HasCallback);
  EXPECT_EQ(options.QuestionId, 1);
  UINT8 type;
  UINTN width;
  GetOptionValueType(Control(1, 0), &type, &width);
  // Type 1 is EFI_IFR_TYPE_NUM_SIZE_16, which goes with the width of 2 bytes.
  EXPECT_EQ(type, 1);
  EXPECT_EQ(width, 2u);

  // A checkbox has no option opcodes, so it gets a fixed pair, disabled = 0 and enabled = 1. The
  // same options object is passed again, so the call has to replace the earlier lists and clear
  // HasCallback.
  ASSERT_EQ(GetQuestionOptions(Control(1, 1), &options), EFI_SUCCESS);
  EXPECT_EQ(options.Strings, (std::vector<EFI_STRING_ID>{kDisabledStringId, kEnabledStringId}));
  EXPECT_EQ(options.Values, (std::vector<UINT64>{0, 1}));
  EXPECT_FALSE(options.HasCallback);
}

TEST_F(IfrAccessors, ConditionQuestionIdNamesTheActionVariableTest) {
  std::vector<UINT8> actions(8 + sizeof(ActionVariableEntry), 0);
  actions[0] = 1;
  // The 8 stored here is the offset at which the entry is copied in below.
  actions[4] = 8;
  std::memcpy(actions.data() + 8, &kTestFormSetGuid, 16);
  // ActionCode lies 100 bytes into the entry, so this 42 is the value expected from
  // entry->ActionCode.
  actions[8 + 100] = 42;
  gForms.StaticTables.ActionVariableList = {actions.data(), actions.size()};
  IfrBuilder b;
  b.FormSet(kTestFormSetGuid, 1, 2).VarStore(kTestFormSetGuid, 1, 8, "Setup").Form(1, 2);
  b.Numeric(Question(1, 0), EFI_IFR_NUMERIC_SIZE_1, 0, 9, 1);
  b.SuppressIf().Not().EqIdVal(1, 5).Action(Question(2, 0), 0).End();
  b.Action(Question(3, 0), 0);
  b.SuppressIf().EqIdVal(1, 11).Action(Question(4, 0), 0).End();
  b.End();
  ASSERT_EQ(Parse({b.FormPackage()}), EFI_SUCCESS);
  ActionVariableEntry *entry = nullptr;
  // The id returned is the 5 that the condition compares with, not question 1 whose value it
  // tests.
  EXPECT_EQ(GetConditionQuestionId(Control(1, 1), &entry), 5);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->ActionCode, 42u);
  EXPECT_EQ(GetConditionVariableIndex(Control(1, 1)), 0u);
  // Without a condition the lookup also clears the caller's entry pointer, which still held the
  // previous match.
  EXPECT_EQ(GetConditionQuestionId(Control(1, 2), &entry), kNoConditionValue);
  EXPECT_EQ(entry, nullptr);
  EXPECT_EQ(ControlRefreshInterval(Control(1, 3)->ControlFlags), 1u);  // an ACTION suppressed on 11
}

EFI_TIME gClock{};
EFI_STATUS EFIAPI FakeGetTime(EFI_TIME *Time, EFI_TIME_CAPABILITIES *) {
  *Time = gClock;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI FakeSetTime(EFI_TIME *Time) {
  gClock = *Time;
  return EFI_SUCCESS;
}

TEST_F(IfrAccessors, DatesAndTimesLiveInTheClockOrTheWorkingCopy) {
  EFI_RUNTIME_SERVICES runtime{};
  runtime.GetTime = FakeGetTime;
  runtime.SetTime = FakeSetTime;
  gRT = &runtime;
  IfrBuilder b;
  b.FormSet(kTestFormSetGuid, 1, 2).VarStore(kTestFormSetGuid, 1, 16, "Setup").Form(1, 2);
  // Question 1 keeps its date in the clock, while questions 2 and 3 keep theirs in the variable at
  // offsets 4 and 8.
  b.Date(Question(1, 0), QF_DATE_STORAGE_TIME).Date(Question(2, 4)).Time(Question(3, 8));
  b.Date(Question(4, 12), 0x30);
  b.End();
  ASSERT_EQ(Parse({b.FormPackage()}), EFI_SUCCESS);

  EFI_TIME t{};
  t.Year = 2024;
  t.Month = 5;
  t.Day = 6;
  // This write goes through FakeSetTime into gClock, and the read below gets the day back through
  // FakeGetTime.
  ASSERT_EQ(WriteDateTimeValue(Control(1, 0), t), EFI_SUCCESS);
  EFI_TIME read{};
  ASSERT_EQ(ReadDateTimeValue(Control(1, 0), &read), EFI_SUCCESS);
  EXPECT_EQ(read.Day, 6);

  // Month 13: the stored month stays when it is valid, else 1.
  t.Month = 13;
  // A stored date is a 2-byte year, a month and a day, so the date at offset 4 has its month in
  // byte 6.
  services_.SetByte(0, 6, 7);
  ASSERT_EQ(WriteDateTimeValue(Control(1, 1), t), EFI_SUCCESS);
  EXPECT_EQ(services_.Variables[0][6], 7);
  services_.SetByte(0, 6, 20);
  ASSERT_EQ(WriteDateTimeValue(Control(1, 1), t), EFI_SUCCESS);
  EXPECT_EQ(services_.Variables[0][6], 1);
  ASSERT_EQ(ReadDateTimeValue(Control(1, 1), &read), EFI_SUCCESS);
  EXPECT_EQ(read.Year, 2024);
  EXPECT_EQ(read.Day, 6);

  t.Hour = 30;
  t.Minute = 61;
  t.Second = 5;
  // Hour 30 and minute 61 are out of range and are stored as 0, while second 5 is kept. The fields
  // are judged one by one, and the write still succeeds.
  ASSERT_EQ(WriteDateTimeValue(Control(1, 2), t), EFI_SUCCESS);
  EXPECT_EQ(services_.Variables[0][8], 0);
  EXPECT_EQ(services_.Variables[0][9], 0);
  EXPECT_EQ(services_.Variables[0][10], 5);
  // Question 4 sets both date storage bits (0x30), which selects neither the clock nor the working
  // copy.
  EXPECT_EQ(ReadDateTimeValue(Control(1, 3), &read), EFI_UNSUPPORTED);
  gRT = nullptr;
}

}  // namespace
}  // namespace vexo::test

namespace vexo::test {
namespace {

// Pool memory comes from malloc and goes back through free in FakeFreePool, so the two have to be
// installed together.
EFI_STATUS EFIAPI FakeAllocatePool(EFI_MEMORY_TYPE, UINTN Size, VOID **Buffer) {
  *Buffer = std::malloc(Size);
  return *Buffer ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}
EFI_STATUS EFIAPI FakeFreePool(VOID *Buffer) {
  std::free(Buffer);
  return EFI_SUCCESS;
}

TEST_F(IfrAccessors, CopiedOpcodesKeepTheirConditionsAndRoom) {
  EFI_BOOT_SERVICES boot{};
  boot.AllocatePool = FakeAllocatePool;
  boot.FreePool = FakeFreePool;
  gBS = &boot;
  // Makes the condition on question 1 true, so the last state check shows that the copied opcode
  // is still suppressed.
  services_.SetByte(0, 0, 1);
  IfrBuilder b;
  b.FormSet(kTestFormSetGuid, 1, 2).VarStore(kTestFormSetGuid, 1, 8, "Setup").Form(1, 2);
  b.Numeric(Question(1, 0), EFI_IFR_NUMERIC_SIZE_1, 0, 9, 1);
  b.SuppressIf().EqIdVal(1, 1).OneOf(Question(2, 1), EFI_IFR_NUMERIC_SIZE_1).End().End();
  b.End();
  ASSERT_EQ(Parse({b.FormPackage()}), EFI_SUCCESS);
  SetupControl *oneOf = Control(1, 1);
  const UINT8 *original = QuestionOpcodeOf(oneOf);
  // Asks for room for 3 more options. The control is switched to the copy, so later lookups
  // through it no longer return the original opcode.
  UINT8 *copy = CopyControlOpcodes(3, oneOf);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  EXPECT_EQ(std::memcmp(copy, original, IfrOpLength(original)), 0);
  EXPECT_EQ(QuestionOpcodeOf(oneOf), copy);
  // The copy holds the question's own opcode, and the enclosing SUPPRESS_IF is still found through
  // the control.
  EXPECT_EQ(IfrOpCode(ConditionChainOf(oneOf)), EFI_IFR_SUPPRESS_IF_OP);
  // The limit covers the opcode plus the spare room, so options can be appended up to it.
  EXPECT_EQ(FindOpcodeLimit(copy), copy + IfrOpLength(copy) + 3 * kOptionOpcodeRoom);
  EXPECT_EQ(EvaluateControlState(oneOf), ControlState::Hidden);
  // Has to run while gBS still points at the table with FakeFreePool.
  ReleaseOpcodeCopies();
  EXPECT_TRUE(gForms.OpcodeCopies.empty());
  gBS = nullptr;
}

}  // namespace
}  // namespace vexo::test
