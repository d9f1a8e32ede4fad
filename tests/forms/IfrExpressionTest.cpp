// The expression evaluators over conditions written with IfrBuilder.
#include <functional>

#include "FormsFixture.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/IfrExpression.h"

namespace vexo::test {
namespace {

using fwbuild::IfrBuilder;
using Emit = std::function<void(IfrBuilder &)>;

// Questions: 1 (1 byte at 0) = 3, 2 (2 bytes at 2) = 0x103, 3 (a string at 4). The expression
// under test is the SUPPRESS_IF of the form's last control.
class IfrExpression : public FormsFixture {
 protected:
  IfrValue result_;
  UINTN consumed_ = 0;

  // Builds a fresh form set around one expression, parses it and evaluates the result. The
  // variables and strings in services_ survive from call to call, so the values from SetUp hold
  // for each case.
  EFI_STATUS Evaluate(const Emit &Expression) {
    // Drops the tables and packages of the previous case. The services pointer has to be set again
    // afterwards, and the new package gets handle 1 once more.
    ResetFormsState();
    gForms.Services = &services_;
    IfrBuilder b;
    b.FormSet(kTestFormSetGuid, 1, 2).VarStore(kTestFormSetGuid, 1, 32, "Setup").Form(1, 2);
    b.Numeric(Question(1, 0), EFI_IFR_NUMERIC_SIZE_1, 0, 255, 1);
    b.Numeric(Question(2, 2), EFI_IFR_NUMERIC_SIZE_2, 0, 0xFFFF, 1);
    b.String(Question(3, 4), 0, 4);
    // Rule 7 is true, because question 1 holds 3.
    b.Rule(7).EqIdVal(1, 3).End();
    // Rule 8 refers to itself. It sits in each form but does harm only when an expression calls
    // it, which one of the error cases does.
    b.Rule(8).RuleRef(8).End();
    // The expression is emitted between SUPPRESS_IF and the TEXT it covers, which makes it the
    // condition of that TEXT. Emitting it elsewhere would leave the control without the expression
    // under test.
    b.SuppressIf();
    Expression(b);
    b.Text(20, 21, 22).End();
    b.End();
    // The error tables do not expect EFI_LOAD_ERROR, so a form set that fails to parse cannot pass
    // for an expected evaluation error.
    if (EFI_ERROR(Parse({b.FormPackage()}))) return EFI_LOAD_ERROR;
    const SetupPage *page = Page(1);
    // The three questions take positions 0 to 2, so the TEXT is the last control, at position 3.
    return EvaluateExpression(Control(1, page->ControlCount - 1), &result_, &consumed_);
  }

  // Question 2 is stored low byte first: 0x03 at offset 2 and 0x01 at offset 3 read as 0x103.
  void SetUp() override {
    FormsFixture::SetUp();
    services_.SetByte(0, 0, 3);
    services_.SetByte(0, 2, 0x03);
    services_.SetByte(0, 3, 0x01);
    const std::pair<EFI_STRING_ID, const char16_t *> strings[] = {
        {50, u"Hello World"}, {51, u"World"}, {52, u"val 0x1f"}, {53, u"true"}, {54, u"a,b,c"},
        {55, u","},           {56, u"H*W?rld"}, {57, u"maybe"},   {58, u"az"},
    };
    // Stored under handle 1, the handle that Parse gives to the single package. String references
    // in the expressions look there.
    for (auto [id, text] : strings) services_.Strings[{1, id}] = text;
  }

  // Gives the text behind a string result. An id without a stored string leaves the text empty.
  std::u16string ResultText() {
    std::u16string text;
    services_.GetString(1, result_.AsStringId(), &text);
    return text;
  }
};

struct NumberCase {
  const char *name;
  Emit expression;
  IfrValueType type;
  UINT64 value;
};

// Operands are pushed first and an operator takes them from the stack, so the left operand is
// written first. For AND, OR and NOT the trace is: true or false gives true, not false gives true,
// and both together give true. An operation without a result, such as a division by zero, still
// ends with EFI_SUCCESS and the kind NoValue.
TEST_F(IfrExpression, NumbersBooleansAndComparisons) {
  // All 64 bits set. It is the result of a search that finds nothing, and 7 - 10 wraps to ones -
  // 2, which is -3.
  const UINT64 ones = ~(UINT64)0;
  // Some expected values need working out. 0x100000007 counts as 7 in the product, so 6 x 7 = 42.
  // A shift by 68 becomes 68 & 63 = 4, so 1 becomes 16. All ones reads as -1 and is less than 0.
  // The 2-byte question holds 0x103, so it does not equal 3 even though its low byte does. In the
  // span case "az" means the range a to z: "H" is outside it and "e" at index 1 is inside. In the
  // pattern "H*W?rld" the star covers "ello " and the question mark covers "o".
  const NumberCase cases[] = {
      {"add", [](IfrBuilder &b) { b.Uint8(7).Uint8(5).Add(); }, IfrValueType::Uint64, 12},
      {"subtract wraps", [](IfrBuilder &b) { b.Uint8(7).Uint8(10).Subtract(); }, IfrValueType::Uint64, ones - 2},
      {"multiply by low 32 bits", [](IfrBuilder &b) { b.Uint8(6).Uint64(0x100000007ull).Multiply(); },
       IfrValueType::Uint64, 42},
      {"divide", [](IfrBuilder &b) { b.Uint8(42).Uint8(5).Divide(); }, IfrValueType::Uint64, 8},
      {"modulo", [](IfrBuilder &b) { b.Uint8(42).Uint8(5).Modulo(); }, IfrValueType::Uint64, 2},
      {"divide by zero has no value", [](IfrBuilder &b) { b.Uint8(42).Zero().Divide(); }, IfrValueType::NoValue, 0},
      {"modulo by zero has no value", [](IfrBuilder &b) { b.Uint8(42).Zero().Modulo(); }, IfrValueType::NoValue, 0},
      {"bitwise and", [](IfrBuilder &b) { b.Uint8(0xF0).Uint8(0x3C).BitwiseAnd(); }, IfrValueType::Uint64, 0x30},
      {"bitwise or", [](IfrBuilder &b) { b.Uint8(0xF0).Uint8(0x0C).BitwiseOr(); }, IfrValueType::Uint64, 0xFC},
      {"bitwise not", [](IfrBuilder &b) { b.Zero().BitwiseNot(); }, IfrValueType::Uint64, ones},
      {"shift left by right & 63", [](IfrBuilder &b) { b.One().Uint8(68).ShiftLeft(); }, IfrValueType::Uint64, 16},
      {"shift right", [](IfrBuilder &b) { b.Uint8(0x80).Uint8(3).ShiftRight(); }, IfrValueType::Uint64, 0x10},
      {"constants keep their type", [](IfrBuilder &b) { b.Uint16(0x1234); }, IfrValueType::Uint16, 0x1234},
      {"ones", [](IfrBuilder &b) { b.Ones(); }, IfrValueType::Uint64, ones},
      {"version", [](IfrBuilder &b) { b.Version(); }, IfrValueType::Uint16, 0x0231},
      {"dup", [](IfrBuilder &b) { b.Uint8(21).Dup().Add(); }, IfrValueType::Uint64, 42},
      {"eq id val, 1-byte question", [](IfrBuilder &b) { b.EqIdVal(1, 3); }, IfrValueType::Boolean, 1},
      {"eq id val, 2-byte question", [](IfrBuilder &b) { b.EqIdVal(2, 3); }, IfrValueType::Boolean, 0},
      {"eq id id", [](IfrBuilder &b) { b.EqIdId(1, 1); }, IfrValueType::Boolean, 1},
      {"eq id val list", [](IfrBuilder &b) { b.EqIdValList(2, {5, 0x103}); }, IfrValueType::Boolean, 1},
      {"question ref1", [](IfrBuilder &b) { b.QuestionRef1(2); }, IfrValueType::Uint16, 0x103},
      {"question ref2", [](IfrBuilder &b) { b.Uint16(1).QuestionRef2(); }, IfrValueType::Uint8, 3},
      {"question ref3 same page", [](IfrBuilder &b) { b.Uint16(2).QuestionRef3(); }, IfrValueType::Uint16, 0x103},
      {"and or not", [](IfrBuilder &b) { b.True().False().Or().False().Not().And(); }, IfrValueType::Boolean, 1},
      {"greater than", [](IfrBuilder &b) { b.Uint8(5).Uint8(3).GreaterThan(); }, IfrValueType::Boolean, 1},
      {"less equal", [](IfrBuilder &b) { b.Uint8(3).Uint8(3).LessEqual(); }, IfrValueType::Boolean, 1},
      {"less than is signed difference", [](IfrBuilder &b) { b.Ones().Zero().LessThan(); }, IfrValueType::Boolean, 1},
      {"strings compare by text", [](IfrBuilder &b) { b.StringRef1(50).StringRef1(51).LessThan(); },
       IfrValueType::Boolean, 1},
      {"conditional true takes the middle", [](IfrBuilder &b) { b.True().Uint8(1).Uint8(2).Conditional(); },
       IfrValueType::Uint8, 1},
      {"conditional false takes the last", [](IfrBuilder &b) { b.False().Uint8(1).Uint8(2).Conditional(); },
       IfrValueType::Uint8, 2},
      {"to uint of a number", [](IfrBuilder &b) { b.Uint8(9).ToUint(); }, IfrValueType::Uint64, 9},
      {"to uint of hex text", [](IfrBuilder &b) { b.StringRef1(52).ToUint(); }, IfrValueType::Uint64, 0x1F},
      {"to uint of other text", [](IfrBuilder &b) { b.StringRef1(51).ToUint(); }, IfrValueType::Uint64, 0},
      {"to boolean of a number", [](IfrBuilder &b) { b.Uint8(5).ToBoolean(); }, IfrValueType::Boolean, 1},
      {"to boolean of \"true\"", [](IfrBuilder &b) { b.StringRef1(53).ToBoolean(); }, IfrValueType::Boolean, 1},
      {"to boolean of other text", [](IfrBuilder &b) { b.StringRef1(57).ToBoolean(); }, IfrValueType::NoValue, 0},
      {"length", [](IfrBuilder &b) { b.StringRef1(50).Length(); }, IfrValueType::Uint64, 11},
      {"find", [](IfrBuilder &b) { b.StringRef1(50).StringRef1(51).Zero().Find(0); }, IfrValueType::Uint64, 6},
      {"find case-insensitive", [](IfrBuilder &b) { b.StringRef1(50).StringRef1(54).Zero().Find(1); },
       IfrValueType::Uint64, ones},
      {"find absent", [](IfrBuilder &b) { b.StringRef1(51).StringRef1(50).Zero().Find(0); }, IfrValueType::Uint64,
       ones},
      {"span of a range", [](IfrBuilder &b) { b.StringRef1(50).StringRef1(58).Zero().Span(0); },
       IfrValueType::Uint64, 1},
      {"match", [](IfrBuilder &b) { b.StringRef1(56).StringRef1(50).Match(); }, IfrValueType::Boolean, 1},
      {"rule ref", [](IfrBuilder &b) { b.RuleRef(7); }, IfrValueType::Boolean, 1},
      {"undefined", [](IfrBuilder &b) { b.Undefined(); }, IfrValueType::NoValue, 0},
  };
  for (const NumberCase &c : cases) {
    // Names the case in a failure message, since the cases share the same checks.
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Evaluate(c.expression), EFI_SUCCESS);
    EXPECT_EQ(result_.Kind(), c.type);
    // NoValue carries no number, so the 0 in those rows just fills the column.
    if (c.type != IfrValueType::NoValue) {
      EXPECT_EQ(result_.AsUint64(), c.value);
    }
  }
}

// String operators return an id instead of text, so the check goes through ResultText.
TEST_F(IfrExpression, StringResults) {
  struct Case {
    const char *name;
    Emit expression;
    std::u16string text;
  };
  // Positions past the end shorten the result instead of failing. Mid from 6 with length 20 takes
  // the 5 characters left of "Hello World", and from 5 in "World" it takes none. Tokens count from
  // 0, so index 1 of "a,b,c" is "b", and index 5 gives empty text.
  const Case cases[] = {
      {"to upper", [](IfrBuilder &b) { b.StringRef1(51).ToUpper(); }, u"WORLD"},
      {"to lower", [](IfrBuilder &b) { b.StringRef1(50).ToLower(); }, u"hello world"},
      {"to string hex", [](IfrBuilder &b) { b.Uint64(255).ToString(2); }, u"ff"},
      {"to string upper hex", [](IfrBuilder &b) { b.Uint64(255).ToString(3); }, u"FF"},
      {"to string decimal", [](IfrBuilder &b) { b.Uint8(42).ToString(0); }, u"42"},
      {"to string of a boolean", [](IfrBuilder &b) { b.False().ToString(0); }, u"False"},
      {"mid", [](IfrBuilder &b) { b.StringRef1(50).Uint8(6).Uint8(20).Mid(); }, u"World"},
      {"mid at the end is empty", [](IfrBuilder &b) { b.StringRef1(51).Uint8(5).Uint8(2).Mid(); }, u""},
      {"token", [](IfrBuilder &b) { b.StringRef1(54).StringRef1(55).One().Token(); }, u"b"},
      {"token past the last", [](IfrBuilder &b) { b.StringRef1(54).StringRef1(55).Uint8(5).Token(); }, u""},
      {"catenate", [](IfrBuilder &b) { b.StringRef1(51).StringRef1(55).Catenate(); }, u"World,"},
      {"string ref2 of a missing id", [](IfrBuilder &b) { b.Uint16(999).StringRef2(); }, u""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Evaluate(c.expression), EFI_SUCCESS);
    // Ends the test when the kind is wrong, because the next line reads the result as a string id.
    ASSERT_EQ(result_.Kind(), IfrValueType::String);
    EXPECT_EQ(ResultText(), c.text);
  }
}

// Bad operands stop the evaluation with a status, unlike operations that merely have no value. A
// lone division by zero succeeds with NoValue, but using that NoValue in an addition or a
// comparison is an error.
TEST_F(IfrExpression, OperandErrorsEndTheEvaluation) {
  struct Case {
    const char *name;
    Emit expression;
    EFI_STATUS status;
  };
  // The status tells the cause. A missing operand gives EFI_ACCESS_DENIED, and a wrong operand
  // type mostly gives EFI_INVALID_PARAMETER. More than one value left at the end is an error too.
  // 0x10000 does not fit a 16-bit question id and is reported as not found. The self-referring
  // rule ends with a status and does not recurse forever.
  const Case cases[] = {
      {"and of numbers", [](IfrBuilder &b) { b.One().One().And(); }, EFI_INVALID_PARAMETER},
      {"no value does not add", [](IfrBuilder &b) { b.Undefined().One().Add(); }, EFI_INVALID_PARAMETER},
      {"a division by zero does not compare", [](IfrBuilder &b) { b.One().Zero().Divide().One().Equal(); },
       EFI_INVALID_PARAMETER},
      {"string against number", [](IfrBuilder &b) { b.StringRef1(50).One().Equal(); }, EFI_INVALID_PARAMETER},
      {"two values left", [](IfrBuilder &b) { b.One().One(); }, EFI_INVALID_PARAMETER},
      {"pop of an empty stack", [](IfrBuilder &b) { b.Not(); }, EFI_ACCESS_DENIED},
      {"conditional on a number", [](IfrBuilder &b) { b.One().One().One().Conditional(); }, EFI_INVALID_PARAMETER},
      {"to upper of a number", [](IfrBuilder &b) { b.One().ToUpper(); }, EFI_UNSUPPORTED},
      {"to string format 4", [](IfrBuilder &b) { b.One().ToString(4); }, EFI_UNSUPPORTED},
      {"question ref2 above 0xFFFF", [](IfrBuilder &b) { b.Uint32(0x10000).QuestionRef2(); }, EFI_NOT_FOUND},
      {"a rule that refers to itself", [](IfrBuilder &b) { b.RuleRef(8); }, EFI_INVALID_PARAMETER},
      {"an unknown rule", [](IfrBuilder &b) { b.RuleRef(9); }, EFI_NOT_FOUND},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Evaluate(c.expression), c.status);
  }
}

TEST_F(IfrExpression, StorageExpressionsReadAndWriteTheWorkingCopy) {
  // Run for its side effect: it leaves a parsed form set in gForms, from which question 1 is
  // taken.
  ASSERT_EQ(Evaluate([](IfrBuilder &b) { b.True(); }), EFI_SUCCESS);
  const SetupControl *q1 = Control(1, 0);
  // The default argument is evaluated at the call, so a failure names the line of the run call and
  // not a line in the lambda.
  auto run = [&](const Emit &e, int line = __builtin_LINE()) {
    SCOPED_TRACE(line);
    IfrBuilder b;
    b.Raw(EFI_IFR_READ_OP, nullptr, 0, fwbuild::Scope::Open);  // READ holds its expression in its scope
    e(b);
    // The record in gForms keeps the opcode bytes after the builder is gone, and evaluation starts
    // at its first byte, the READ opcode.
    gForms.HiiHandles.push_back(HiiHandleRecord{b.Finish(), 99});
    IfrValue v;
    EXPECT_EQ(EvaluateStorageExpression(gForms.HiiHandles.back().FormPackage.data(), q1, &v), EFI_SUCCESS);
    return v;
  };
  EXPECT_EQ(run([](IfrBuilder &b) { b.Get(1, 0, EFI_IFR_TYPE_NUM_SIZE_8); }).AsUint64(), 3u);
  // SET leaves the written value as the result. The next line checks that byte 8 of the variable
  // changed as well.
  EXPECT_EQ(run([](IfrBuilder &b) { b.Uint8(9).Set(1, 8, EFI_IFR_TYPE_NUM_SIZE_8); }).AsUint64(), 9u);
  EXPECT_EQ(services_.Variables[0][8], 9);
  EXPECT_EQ(run([](IfrBuilder &b) { b.Uint8(9).Uint8(4).Modulo(); }).AsUint64(), 0u);
  // Division by zero gives the kind Undefined here, where EvaluateExpression gives NoValue. The
  // status is EFI_SUCCESS in both.
  EXPECT_EQ(run([](IfrBuilder &b) { b.Uint8(9).Uint8(0).Divide(); }).Kind(), IfrValueType::Undefined);
  // An undefined value decides the result, even though a valid 4 follows it.
  EXPECT_EQ(run([](IfrBuilder &b) { b.One().Undefined().Uint8(4); }).Kind(), IfrValueType::Undefined);
  // TRUE is not among its operators: a comparison makes the condition.
  EXPECT_EQ(run([](IfrBuilder &b) { b.Uint8(1).Uint8(1).Equal().Uint8(1).Uint8(2).Conditional(); }).AsUint64(), 1u);
  // MAP takes the 3 read by GET, compares it with the first value of the pair and gives the
  // second, 30.
  EXPECT_EQ(run([](IfrBuilder &b) { b.Get(1, 0, EFI_IFR_TYPE_NUM_SIZE_8).Map().Uint8(3).Uint8(30).End(); })
                .AsUint64(),
            30u);
  // THIS stands for the value of the question passed in, q1, whose byte 0 still holds 3.
  EXPECT_EQ(run([](IfrBuilder &b) { b.This(); }).AsUint64(), 3u);
}

}  // namespace
}  // namespace vexo::test
