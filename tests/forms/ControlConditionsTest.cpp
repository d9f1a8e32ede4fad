// Control states from nested conditions, the access field and the no-submit checks.
#include "FormsFixture.h"
#include "engine/forms/ControlConditions.h"

namespace vexo::test {
namespace {

using fwbuild::IfrBuilder;

// Question 1 (1 byte at 0) holds 1; its value makes each condition true (== 1) or false (== 0).
class ControlConditions : public FormsFixture {
 protected:
  void SetUp() override {
    FormsFixture::SetUp();
    services_.SetByte(0, 0, 1);
  }
  // Opens the scope and writes its expression but leaves it open, so that what follows is
  // enclosed. The caller owes one End for each call. An opcode other than these three would open
  // nothing and unbalance those Ends.
  static void Condition(IfrBuilder &b, UINT8 Op, bool Holds) {
    if (Op == EFI_IFR_SUPPRESS_IF_OP) b.SuppressIf();
    if (Op == EFI_IFR_GRAY_OUT_IF_OP) b.GrayOutIf();
    if (Op == EFI_IFR_DISABLE_IF_OP) b.DisableIf();
    b.EqIdVal(1, Holds ? 1 : 0);
  }
  // The state of the last control of a form whose conditions enclose it, outermost first.
  ControlState StateUnder(const std::vector<std::pair<UINT8, bool>> &Conditions) {
    // The table test calls this once per row, so the previous row's tables have to go first.
    // Services is set again after the reset, before Parse needs it.
    ResetFormsState();
    gForms.Services = &services_;
    IfrBuilder b;
    b.FormSet(kTestFormSetGuid, 1, 2).VarStore(kTestFormSetGuid, 1, 8, "Setup").Form(1, 2);
    // The conditions compare against this question, so it has to exist, and it stays outside their
    // scopes. It is control 0 and the text becomes control 1.
    b.Numeric(Question(1, 0), EFI_IFR_NUMERIC_SIZE_1, 0, 9, 1);
    for (auto [op, holds] : Conditions) Condition(b, op, holds);
    b.Text(10, 11, 12);
    // One End for each condition; the one after the loop closes the form.
    for (UINTN i = 0; i < Conditions.size(); ++i) b.End();
    b.End();
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_EQ(Parse({b.FormPackage()}), EFI_SUCCESS);
    return EvaluateControlState(Control(1, Page(1)->ControlCount - 1));
  }
};

TEST_F(ControlConditions, NestedScopesCombineFromTheInside) {
  constexpr UINT8 S = EFI_IFR_SUPPRESS_IF_OP, G = EFI_IFR_GRAY_OUT_IF_OP, D = EFI_IFR_DISABLE_IF_OP;
  struct Case {
    const char *name;
    std::vector<std::pair<UINT8, bool>> conditions;
    ControlState state;
  };
  // Hidden wins over GrayedOut in either nesting order, and a false condition adds nothing. A true
  // gray out therefore shows only where no suppress or disable around the control holds.
  const Case cases[] = {
      {"none", {}, ControlState::Normal},
      {"true suppress", {{S, true}}, ControlState::Hidden},
      {"false suppress", {{S, false}}, ControlState::Normal},
      {"true disable", {{D, true}}, ControlState::Hidden},
      {"true gray out", {{G, true}}, ControlState::GrayedOut},
      {"true suppress over a true gray out", {{S, true}, {G, true}}, ControlState::Hidden},
      {"true gray out over a false suppress", {{G, true}, {S, false}}, ControlState::GrayedOut},
      {"false gray out over a true suppress", {{G, false}, {S, true}}, ControlState::Hidden},
      {"true gray out over a true suppress", {{G, true}, {S, true}}, ControlState::Hidden},
      {"three deep, innermost true", {{S, false}, {G, false}, {S, true}}, ControlState::Hidden},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StateUnder(c.conditions), c.state);
  }
}

TEST_F(ControlConditions, ChecksAndTheirEnclosingScope) {
  IfrBuilder b;
  b.FormSet(kTestFormSetGuid, 1, 2).VarStore(kTestFormSetGuid, 1, 8, "Setup").Form(1, 2);
  b.Numeric(Question(1, 0), EFI_IFR_NUMERIC_SIZE_1, 0, 9, 1, fwbuild::Scope::Open)
      .InconsistentIf(40).EqIdVal(1, 1).End()
      .End();
  b.SuppressIf().EqIdVal(1, 0).NoSubmitIf(41).EqIdVal(1, 1).End().End();
  // The first of two checks that hold without an enclosing condition; the order of 42 and 43
  // decides which box appears.
  b.NoSubmitIf(42).EqIdVal(1, 1).End();
  b.NoSubmitIf(43).EqIdVal(1, 1).End();
  b.End();
  ASSERT_EQ(Parse({b.FormPackage()}), EFI_SUCCESS);
  // The numeric, the check inside its scope and the three no-submit checks. SUPPRESS_IF gives no
  // control of its own.
  ASSERT_EQ(Page(1)->ControlCount, 5u);
  EXPECT_EQ(EvaluateControlState(Control(1, 1)), ControlState::Inconsistent);
  // Its own condition, question 1 == 1, is true, but the chain starts at the enclosing
  // SUPPRESS_IF, which is false and settles the state.
  EXPECT_EQ(EvaluateControlState(Control(1, 2)), ControlState::Normal);  // under a false SUPPRESS_IF
  EXPECT_EQ(EvaluateControlState(Control(1, 3)), ControlState::NoSubmit);

  // The first firing check in page order shows one box and stops the save.
  EXPECT_TRUE(CheckAllNoSubmit());
  // 41 is passed over because its state is Normal, and 43 is not reached although it holds as
  // well.
  EXPECT_EQ(services_.NoSubmitBoxes, std::vector<EFI_STRING_ID>{42});
  // The checks still hold here; without the post manager the save is not stopped.
  services_.HasPostManager = false;
  EXPECT_FALSE(CheckAllNoSubmit());
  // Now the manager is back and the question's value makes the checks false, so the result no
  // longer depends on the manager.
  services_.SetByte(0, 0, 0);
  services_.HasPostManager = true;
  EXPECT_FALSE(CheckAllNoSubmit());
}

TEST_F(ControlConditions, TheAccessFieldDecidesAloneAtTheLimitedLevel) {
  // The text stays under this true condition for all rows, so a state other than Hidden shows that
  // the access field took precedence.
  ASSERT_EQ(StateUnder({{EFI_IFR_SUPPRESS_IF_OP, true}}), ControlState::Hidden);
  SetupControl *text = Control(1, 1);
  struct Case {
    UINT32 access;
    AccessLevel level;
    ControlState state;
  };
  const Case cases[] = {
      {2, AccessLevel::Limited, ControlState::GrayedOut}, {3, AccessLevel::Limited, ControlState::Hidden},
      {2, AccessLevel::Full, ControlState::Normal},       {1, AccessLevel::Limited, ControlState::Normal},
      {0, AccessLevel::Limited, ControlState::Hidden},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.access);
    // The field starts at bit 1. It is cleared first so that the previous row's value doesn't mix
    // in, and the other flags are kept.
    text->ControlFlags = (text->ControlFlags & ~kControlAccessMask) | c.access << 1;
    gForms.Access = c.level;
    EXPECT_EQ(EvaluateControlState(text), c.state);
  }
}

TEST_F(ControlConditions, AFailingConditionCountsAsFalse) {
  // EQ_ID_VAL of a question that does not exist: the evaluation fails, the control stays shown.
  IfrBuilder b;
  b.FormSet(kTestFormSetGuid, 1, 2).VarStore(kTestFormSetGuid, 1, 8, "Setup").Form(1, 2);
  // The comparison is with 0 on purpose: if a missing question were read as 0, the condition would
  // be true and the text hidden.
  b.SuppressIf().EqIdVal(99, 0).Text(1, 2, 3).End().End();
  ASSERT_EQ(Parse({b.FormPackage()}), EFI_SUCCESS);
  EXPECT_EQ(EvaluateControlState(Control(1, 0)), ControlState::Normal);
}

}  // namespace
}  // namespace vexo::test
