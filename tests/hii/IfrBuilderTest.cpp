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
  EXPECT_EQ(b.OpenScopes(), 2u);
  const std::vector<UINT8> package = b.FormPackage();
  ASSERT_EQ(HiiPackageType(package.data()), EFI_HII_PACKAGE_FORMS);
  ASSERT_EQ(HiiPackageLength(package.data()), package.size());
  const std::vector<UINT8> ifr(package.begin() + 4, package.end());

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
  ASSERT_EQ(ops.size(), expected.size());
  UINTN total = 0;
  for (UINTN i = 0; i < ops.size(); ++i) {
    EXPECT_EQ(ops[i].opcode, expected[i].opcode) << i;
    EXPECT_EQ(ops[i].length, expected[i].length) << i;
    EXPECT_EQ(ops[i].scope, expected[i].scope) << i;
    total += ops[i].length;
  }
  EXPECT_EQ(total, ifr.size());

  // Fields land where the UEFI structures put them.
  EFI_IFR_FORM_SET fs;
  std::memcpy(&fs, ifr.data(), sizeof(fs));
  const EFI_GUID fsGuid = fs.Guid;
  EXPECT_EQ(fsGuid, kFormSet);
  EXPECT_EQ(+fs.FormSetTitle, 2);
  EXPECT_EQ(fs.Flags & EFI_IFR_FORM_SET_CLASS_GUID_COUNT, 1);
  EFI_GUID cls;
  std::memcpy(&cls, &ifr[sizeof(fs)], sizeof(cls));
  EXPECT_EQ(cls, EFI_HII_PLATFORM_SETUP_FORMSET_GUID);
  EFI_IFR_GUID_CLASS gc;
  std::memcpy(&gc, &ifr[39], sizeof(gc));
  const EFI_GUID gcGuid = gc.Guid;
  EXPECT_EQ(gcGuid, EFI_IFR_TIANO_GUID);
  EXPECT_EQ(+gc.ExtendOpCode, EFI_IFR_EXTEND_OP_CLASS);
  EXPECT_EQ(+gc.Class, 1);
  UINTN numericAt = 0;
  for (UINTN i = 0; i < 15; ++i) numericAt += ops[i].length;
  EFI_IFR_NUMERIC num;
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
  EXPECT_THROW(b.VarStore(kFormSet, 1, 1, std::string(120, 'x')), std::length_error);
  EXPECT_EQ(b.Offset(), 0u);
}

}  // namespace
