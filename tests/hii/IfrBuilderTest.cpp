/*
 * Tests the builder that emits UEFI form opcodes (IFR) by walking its output back as a flat list
 * of opcode, length and scope bit. One test checks a whole form package against expected lengths
 * and field positions, and another checks which methods open a scope. The rest cover refused input
 * and the nesting of read and write expressions. Scopes tie the calls together: an opcode that
 * opens one needs a later END, written by End() or added when the builder finishes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fwbuild/hii/IfrBuilder.h"

using namespace vexo;
using vexo::fwbuild::IfrBuilder;
using vexo::fwbuild::QuestionInfo;

namespace {

constexpr EFI_GUID kFormSet = {0x7b59104a, 0xc00d, 0x4158, {0x87, 0xff, 0xf0, 0x4d, 0x63, 0x96, 0xa9, 0x15}};

struct Op {
  UINT8 opcode;
  UINT8 length;
  bool scope;
};

// Steps from opcode to opcode by the length in each 2-byte header. A length below 2 or past the
// end stops the walk and returns what was read so far, so callers compare the count or the total
// to notice a short walk.
std::vector<Op> Walk(const std::vector<UINT8> &ifr) {
  std::vector<Op> ops;
  for (UINTN at = 0; at + 2 <= ifr.size();) {
    const UINT8 length = IfrOpLength(&ifr[at]);
    if (length < 2 || at + length > ifr.size()) break;
    ops.push_back({IfrOpCode(&ifr[at]), length, IfrOpScope(&ifr[at])});
    at += length;
  }
  return ops;
}

TEST(IfrBuilder, FormSetWalksBackOpcodeByOpcode) {
  IfrBuilder b;
  const QuestionInfo cb{10, 11, 0x100, 1, 4, EFI_IFR_FLAG_CALLBACK};
  const QuestionInfo oneOf{12, 13, 0x101, 1, 6, 0};
  b.FormSet(kFormSet, 2, 3)
      .GuidClass(1)
      .GuidSubClass(0)
      .DefaultStore(4, EFI_HII_DEFAULT_CLASS_STANDARD)
      .VarStore(kFormSet, 1, 443, "Setup")
      .Form(1, 5)
      .Subtitle(6)
      .CheckBox(cb, EFI_IFR_CHECKBOX_DEFAULT)
      .SuppressIf()
      .EqIdVal(0x100, 0)
      .OneOf(oneOf, EFI_IFR_NUMERIC_SIZE_2)
      .OneOfOption(20, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_16, 0)
      .OneOfOption(21, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0x1234)
      .End()  // ONE_OF
      .End()  // SUPPRESS_IF
      .Numeric({14, 15, 0x102, 1, 8, 0}, EFI_IFR_NUMERIC_SIZE_4 | EFI_IFR_DISPLAY_UINT_HEX, 1, 100, 1)
      .Ref({16, 17, 0x103, 0, 0, 0}, 2);
  // The two End() calls closed ONE_OF and SUPPRESS_IF, so only FORM_SET and FORM remain open.
  // FormPackage adds their END opcodes.
  EXPECT_EQ(b.OpenScopes(), 2u);
  const std::vector<UINT8> package = b.FormPackage();
  ASSERT_EQ(HiiPackageType(package.data()), EFI_HII_PACKAGE_FORMS);
  ASSERT_EQ(HiiPackageLength(package.data()), package.size());
  // Drops the 4-byte package header so that offsets below count from the FORM_SET opcode.
  const std::vector<UINT8> ifr(package.begin() + 4, package.end());

  // Sums show a fixed part plus a variable one: 16 for the class GUID, 6 for "Setup" with its
  // null, and three values (minimum, maximum, step) of 2 bytes for ONE_OF and 4 bytes for NUMERIC.
  const std::vector<Op> expected = {
      {EFI_IFR_FORM_SET_OP, 23 + 16, true},
      {EFI_IFR_GUID_OP, 21, false},
      {EFI_IFR_GUID_OP, 21, false},
      {EFI_IFR_DEFAULTSTORE_OP, 6, false},
      {EFI_IFR_VARSTORE_OP, 22 + 6, false},
      {EFI_IFR_FORM_OP, 6, true},
      {EFI_IFR_SUBTITLE_OP, 7, false},
      {EFI_IFR_CHECKBOX_OP, 14, false},
      {EFI_IFR_SUPPRESS_IF_OP, 2, true},
      {EFI_IFR_EQ_ID_VAL_OP, 6, false},
      {EFI_IFR_ONE_OF_OP, 14 + 6, true},
      {EFI_IFR_ONE_OF_OPTION_OP, 8, false},
      {EFI_IFR_ONE_OF_OPTION_OP, 8, false},
      {EFI_IFR_END_OP, 2, false},
      {EFI_IFR_END_OP, 2, false},
      {EFI_IFR_NUMERIC_OP, 14 + 12, false},
      {EFI_IFR_REF_OP, 15, false},
      {EFI_IFR_END_OP, 2, false},  // FORM, closed by FormPackage
      {EFI_IFR_END_OP, 2, false},  // FORM_SET
  };
  const std::vector<Op> ops = Walk(ifr);
  // Must stop the test on a mismatch, because the loop and the later ops[15] index by position.
  ASSERT_EQ(ops.size(), expected.size());
  UINTN total = 0;
  for (UINTN i = 0; i < ops.size(); ++i) {
    EXPECT_EQ(ops[i].opcode, expected[i].opcode) << i;
    EXPECT_EQ(ops[i].length, expected[i].length) << i;
    EXPECT_EQ(ops[i].scope, expected[i].scope) << i;
    total += ops[i].length;
  }
  // Equal totals prove that the walk reached the last byte and did not stop early.
  EXPECT_EQ(total, ifr.size());

  // Fields land where the UEFI structures put them.
  EFI_IFR_FORM_SET fs;
  std::memcpy(&fs, ifr.data(), sizeof(fs));
  // The IFR structures are packed, and gtest takes its arguments by reference. The GUID is
  // therefore copied to an aligned local, and the unary + below turns other fields into plain
  // values.
  const EFI_GUID fsGuid = fs.Guid;
  EXPECT_EQ(fsGuid, kFormSet);
  EXPECT_EQ(+fs.FormSetTitle, 2);
  EXPECT_EQ(fs.Flags & EFI_IFR_FORM_SET_CLASS_GUID_COUNT, 1);
  EFI_GUID cls;
  // The class GUID comes right after the fixed 23-byte structure, which is why the opcode is 39
  // bytes long and the next one starts at ifr[39].
  std::memcpy(&cls, &ifr[sizeof(fs)], sizeof(cls));
  EXPECT_EQ(cls, EFI_HII_PLATFORM_SETUP_FORMSET_GUID);
  EFI_IFR_GUID_CLASS gc;
  std::memcpy(&gc, &ifr[39], sizeof(gc));
  const EFI_GUID gcGuid = gc.Guid;
  EXPECT_EQ(gcGuid, EFI_IFR_TIANO_GUID);
  EXPECT_EQ(+gc.ExtendOpCode, EFI_IFR_EXTEND_OP_CLASS);
  EXPECT_EQ(+gc.Class, 1);
  // Adds up the 15 opcodes in front of NUMERIC, which puts it at offset 190.
  UINTN numericAt = 0;
  for (UINTN i = 0; i < 15; ++i) numericAt += ops[i].length;
  EFI_IFR_NUMERIC num;
  // Copies only the 26 bytes emitted. The structure's union also has room for 64-bit values, so
  // the rest of num stays unset and only the u32 members may be read.
  std::memcpy(&num, &ifr[numericAt], ops[15].length);
  EXPECT_EQ(+num.Question.QuestionId, 0x102);
  EXPECT_EQ(+num.Question.VarStoreInfo.VarOffset, 8);
  EXPECT_EQ(+num.data.u32.MinValue, 1u);
  EXPECT_EQ(+num.data.u32.MaxValue, 100u);
  EXPECT_EQ(+num.data.u32.Step, 1u);
}

TEST(IfrBuilder, RejectsUnbalancedAndOversizedOpcodes) {
  IfrBuilder b;
  EXPECT_THROW(b.End(), std::logic_error);
  // The length field has 7 bits, so an opcode can be at most 127 bytes. Here 22 fixed bytes plus
  // 120 characters and a null make 143.
  EXPECT_THROW(b.VarStore(kFormSet, 1, 1, std::string(120, 'x')), std::length_error);
  // Both refused calls must leave nothing behind in the output.
  EXPECT_EQ(b.Offset(), 0u);
}

// Each builder method against the scope column of the UEFI IFR opcode table: the opcodes
// that hold an expression, options or statements open a scope, the others never do.
TEST(IfrBuilder, ScopeBitsFollowTheUefiOpcodeTable) {
  using Emit = IfrBuilder &(*)(IfrBuilder &);
  // Used only after the table. The lambdas there become plain function pointers and so cannot
  // capture it, which is why they spell the same values out.
  const QuestionInfo q{1, 2, 0x10, 1, 0, 0};
  struct Case {
    UINT8 opcode;
    bool scope;
    Emit emit;
  };
  const Case cases[] = {
      {EFI_IFR_READ_OP, true, [](IfrBuilder &b) -> IfrBuilder & { return b.Read(); }},
      {EFI_IFR_WRITE_OP, true, [](IfrBuilder &b) -> IfrBuilder & { return b.Write(); }},
      {EFI_IFR_VALUE_OP, true, [](IfrBuilder &b) -> IfrBuilder & { return b.Value(); }},
      {EFI_IFR_RULE_OP, true, [](IfrBuilder &b) -> IfrBuilder & { return b.Rule(1); }},
      {EFI_IFR_MAP_OP, true, [](IfrBuilder &b) -> IfrBuilder & { return b.Map(); }},
      {EFI_IFR_DEFAULT_OP, true, [](IfrBuilder &b) -> IfrBuilder & { return b.DefaultExpression(0, 8); }},
      {EFI_IFR_SUPPRESS_IF_OP, true, [](IfrBuilder &b) -> IfrBuilder & { return b.SuppressIf(); }},
      {EFI_IFR_GRAY_OUT_IF_OP, true, [](IfrBuilder &b) -> IfrBuilder & { return b.GrayOutIf(); }},
      {EFI_IFR_DISABLE_IF_OP, true, [](IfrBuilder &b) -> IfrBuilder & { return b.DisableIf(); }},
      {EFI_IFR_INCONSISTENT_IF_OP, true, [](IfrBuilder &b) -> IfrBuilder & { return b.InconsistentIf(3); }},
      {EFI_IFR_NO_SUBMIT_IF_OP, true, [](IfrBuilder &b) -> IfrBuilder & { return b.NoSubmitIf(3); }},
      {EFI_IFR_WARNING_IF_OP, true, [](IfrBuilder &b) -> IfrBuilder & { return b.WarningIf(3, 5); }},
      {EFI_IFR_FORM_MAP_OP, true, [](IfrBuilder &b) -> IfrBuilder & { return b.FormMap(1, {}); }},
      {EFI_IFR_ONE_OF_OP, true, [](IfrBuilder &b) -> IfrBuilder & {
         return b.OneOf({1, 2, 0x10, 1, 0, 0}, EFI_IFR_NUMERIC_SIZE_1);
       }},
      {EFI_IFR_ORDERED_LIST_OP, true, [](IfrBuilder &b) -> IfrBuilder & {
         return b.OrderedList({1, 2, 0x10, 1, 0, 0}, 4);
       }},
      {EFI_IFR_DEFAULT_OP, false, [](IfrBuilder &b) -> IfrBuilder & {
         // Same opcode as DefaultExpression above, but the value is stored in the opcode itself,
         // so no scope is needed to hold an expression.
         EFI_IFR_TYPE_VALUE v{};
         return b.Default(0, EFI_IFR_TYPE_NUM_SIZE_8, v);
       }},
      {EFI_IFR_GET_OP, false, [](IfrBuilder &b) -> IfrBuilder & { return b.Get(1, 0, 0); }},
      {EFI_IFR_SET_OP, false, [](IfrBuilder &b) -> IfrBuilder & { return b.Set(1, 0, 0); }},
      {EFI_IFR_VARSTORE_DEVICE_OP, false, [](IfrBuilder &b) -> IfrBuilder & { return b.VarStoreDevice(4); }},
      {EFI_IFR_REFRESH_OP, false, [](IfrBuilder &b) -> IfrBuilder & { return b.Refresh(1); }},
      {EFI_IFR_IMAGE_OP, false, [](IfrBuilder &b) -> IfrBuilder & { return b.Image(1); }},
      {EFI_IFR_LOCKED_OP, false, [](IfrBuilder &b) -> IfrBuilder & { return b.Locked(); }},
      {EFI_IFR_ONE_OF_OPTION_OP, false, [](IfrBuilder &b) -> IfrBuilder & {
         return b.OneOfOption(1, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0);
       }},
      {EFI_IFR_CONDITIONAL_OP, false, [](IfrBuilder &b) -> IfrBuilder & { return b.Conditional(); }},
      {EFI_IFR_MATCH2_OP, false, [](IfrBuilder &b) -> IfrBuilder & { return b.Match2(kFormSet); }},
  };
  for (const Case &c : cases) {
    // A fresh builder for each case makes the opcode under test ops[0]. Finish adds an END if a
    // scope is still open, hence two opcodes or one.
    IfrBuilder b;
    c.emit(b);
    const std::vector<UINT8> ifr = b.Finish();
    const std::vector<Op> ops = Walk(ifr);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0].opcode, c.opcode);
    EXPECT_EQ(ops[0].scope, c.scope) << "opcode 0x" << std::hex << +c.opcode;
    EXPECT_EQ(ops.size(), c.scope ? 2u : 1u) << "opcode 0x" << std::hex << +c.opcode;  // END closes a scope
  }
  // Statements and questions open a scope only when asked.
  IfrBuilder b;
  // Gives RESET_BUTTON, LOCKED, END, REF2, END, REF5, so indexes 0, 3 and 5 are the statements
  // checked. REF5 names no target form and is just the 2-byte header plus the 11-byte question
  // header.
  b.ResetButton(1, 2, 0, fwbuild::Scope::Open).Locked().End().Ref2(q, 1, 2, fwbuild::Scope::Open).End().Ref5(q);
  const std::vector<Op> ops = Walk(b.Finish());
  ASSERT_EQ(ops.size(), 6u);
  EXPECT_TRUE(ops[0].scope);
  EXPECT_TRUE(ops[3].scope);
  EXPECT_FALSE(ops[5].scope);
  EXPECT_EQ(ops[5].length, 13);
}

TEST(IfrBuilder, ReadAndWriteHoldTheirExpressionUntilEnd) {
  IfrBuilder b;
  b.Read().Get(1, 4, EFI_IFR_TYPE_NUM_SIZE_8).End().Write().This().Set(1, 4, EFI_IFR_TYPE_NUM_SIZE_8).End();
  // Checked before Finish, which could otherwise hide a missing END by adding it.
  EXPECT_EQ(b.OpenScopes(), 0u);
  const std::vector<Op> ops = Walk(b.Finish());
  // Keeps only the opcodes, so one comparison covers both their order and their number.
  const std::vector<UINT8> opcodes = [&] {
    std::vector<UINT8> v;
    for (const Op &o : ops) v.push_back(o.opcode);
    return v;
  }();
  const std::vector<UINT8> expected = {EFI_IFR_READ_OP,  EFI_IFR_GET_OP, EFI_IFR_END_OP, EFI_IFR_WRITE_OP,
                                       EFI_IFR_THIS_OP,  EFI_IFR_SET_OP, EFI_IFR_END_OP};
  EXPECT_EQ(opcodes, expected);
}

}  // namespace
