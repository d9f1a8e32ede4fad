// The serializer: form packages through the parser into a blob that loads back into the same
// tables.
#include "FormsFixture.h"
#include "engine/forms/SetupDataLoader.h"
#include "fwbuild/setupdata/SetupDataWriter.h"

namespace vexo::test {
namespace {

using fwbuild::IfrBuilder;
using fwbuild::Scope;

// Two form sets are built in memory, parsed into the run-time tables, written out as a blob and
// loaded again, and both results are compared record by record. The packages cover nested
// conditions, links between forms, two kinds of variable store and an empty form. Parsing and
// loading both leave their result in gForms.Tables, so the order of parse, copy, load and compare
// matters. The packages held in gForms.HiiHandles are needed until the end, because opcode
// positions are checked against their bytes.
std::vector<std::vector<UINT8>> RepresentativeForms() {
  IfrBuilder main;
  main.FormSet(kTestFormSetGuid, 1, 2).GuidClass(1).VarStore(kTestFormSetGuid, 1, 443, "Setup");
  main.VarStoreEfi(kOtherFormSetGuid, 2, 3, 81, "OzrVynSetup");
  main.Form(10003, 10).Subtitle(11).Ref(Question(100, 0), 10004).Ref(Question(101, 0), 10009);
  main.SuppressIf().EqIdVal(1, 0).GrayOutIf().True();
  main.OneOf(Question(1, 0), EFI_IFR_NUMERIC_SIZE_1)
      .OneOfOption(20, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_8, 0)
      .OneOfOption(21, EFI_IFR_OPTION_DEFAULT_MFG, EFI_IFR_TYPE_NUM_SIZE_8, 1)
      .End();
  // Each End closes the innermost open scope: these two close the gray-out and then the suppress,
  // and the next one closes form 10003.
  main.End().End();
  main.End();
  main.Form(10004, 12).Numeric(Question(2, 1), EFI_IFR_NUMERIC_SIZE_2, 0, 100, 1).CheckBox(Question(3, 80, 2)).End();
  main.Form(10009, 13).End();
  IfrBuilder other;
  other.FormSet(kOtherFormSetGuid, 3, 4).Form(1, 14).Text(15, 16, 17).String(Question(4, 0), 1, 8).End();
  return {main.FormPackage(), other.FormPackage()};
}

class SetupDataWriter : public FormsFixture {};

TEST_F(SetupDataWriter, ABlobFromFormsLoadsBackIntoTheSameTables) {
  const auto packages = RepresentativeForms();
  const EFI_GUID root = {0xABCD, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  fwbuild::SetupDataInput input;
  ASSERT_EQ(fwbuild::BuildSetupDataFromForms(packages, root, &input), EFI_SUCCESS);
  gForms.Services = &services_;

  // The parsed run-time tables, kept before the blob replaces them.
  const EngineTables parsed = gForms.Tables;
  ASSERT_EQ(PageCount(parsed), 5u);  // RootPage, three pages of the main set, one of the other
  // Form 10004 is page 2 and is reached by the first Ref on form 10003, page 1, so that page
  // becomes its parent.
  EXPECT_EQ(PageAt(parsed, 2)->ParentPageId, 1);
  EXPECT_EQ(PageAt(parsed, 1)->PageFlags, 0u);  // precompiled: no dynamic flags
  EXPECT_EQ(PageAt(parsed, 3)->ControlCount, 0u);

  std::vector<UINT8> blob = fwbuild::WriteSetupData(input);
  ASSERT_TRUE(ParseSetupDataBlob(blob.data(), blob.size()));
  const EngineTables &loaded = gForms.Tables;
  SetupDataHeader header;
  std::memcpy(&header, blob.data(), sizeof(header));
  EXPECT_EQ(header.RootFormSetGuid, root);

  // Fatal on a mismatch, because the loop below uses the parsed count to index both tables.
  ASSERT_EQ(PageCount(loaded), PageCount(parsed));
  for (UINT32 i = 0; i < PageCount(parsed); ++i) {
    SCOPED_TRACE(i);
    const SetupPage *a = PageAt(parsed, i), *b = PageAt(loaded, i);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ((UINT64)b->HiiHandle, 0u);
    // The first 8 bytes are left out of the comparison; the handle is checked separately, as it
    // must be zero in a loaded page.
    EXPECT_EQ(std::memcmp((const UINT8 *)a + 8, (const UINT8 *)b + 8, sizeof(SetupPage) - 8), 0);
    for (UINT32 j = 0; j < a->ControlCount; ++j) {
      SetupControl *ca = ControlAt(parsed, a, j), *cb = ControlAt(loaded, b, j);
      ASSERT_NE(cb, nullptr);
      EXPECT_EQ(cb->ControlType, ca->ControlType);
      EXPECT_EQ(cb->QuestionId, ca->QuestionId);
      EXPECT_EQ(cb->ControlFlags, ca->ControlFlags);
      EXPECT_EQ(cb->VariableIndex, ca->VariableIndex);
      EXPECT_EQ(cb->DestinationPageId, ca->DestinationPageId);
      // The width must agree before the next comparison, which takes the length of both tails from
      // the parsed control.
      ASSERT_EQ(cb->ValueWidth, ca->ValueWidth);
      // Compares what follows the fixed 64-byte record, so the record size less 64 is the length
      // of the tail.
      EXPECT_EQ(std::memcmp(ca + 1, cb + 1, ControlRecordSize(ca->ValueWidth, ca->DefaultStoreCount) - 64), 0);
      // Root page entries refer to a synthesised package that is not in HiiHandles, so they are
      // checked after the loop.
      if (i == 0 || ca->QuestionOpcode == 0) continue;
      // Stored opcode offsets lead back to the same bytes of the package, the chain too.
      const UINT8 *base = gForms.HiiHandles[ca->HiiHandle - 1].FormPackage.data();
      EXPECT_EQ(base + cb->QuestionOpcode, (const UINT8 *)(UINTN)ca->QuestionOpcode);
      if (ca->ConditionChain != 0) {
        // The stored chain is relative to the question's opcode, not to the package start, so both
        // offsets are added to reach the condition.
        EXPECT_EQ(base + cb->QuestionOpcode + cb->ConditionChain, (const UINT8 *)(UINTN)ca->ConditionChain);
      }
    }
  }
  // The root entries name the REFs of the synthesised root package in order.
  EXPECT_EQ(ControlAt(loaded, PageAt(loaded, 0), 0)->QuestionOpcode, fwbuild::RootEntryOpcodeOffset(0));
  EXPECT_EQ(ControlAt(loaded, PageAt(loaded, 0), 1)->QuestionOpcode, fwbuild::RootEntryOpcodeOffset(1));

  ASSERT_EQ(VariableCount(loaded), VariableCount(parsed));
  EXPECT_EQ(VariableAt(loaded, 0)->Size, 443);
  EXPECT_EQ(std::u16string(VariableAt(loaded, 1)->Name), u"OzrVynSetup");
  EXPECT_EQ((UINT64)VariableAt(loaded, 1)->HiiHandle, 0u);
  ASSERT_EQ(FormSetCount(loaded), 3u);  // the root form set, then the two compiled ones
  EXPECT_EQ(FormSetAt(loaded, 0)->FormSetGuid, root);
  EXPECT_EQ(FormSetAt(loaded, 1)->Class, 1);
  // Index 0 is the root form set, so compiled package n is found at index n + 1.
  EXPECT_EQ(FormPackageLengthOf(loaded, 1), (UINT32)packages[0].size());
  EXPECT_EQ(FormPackageLengthOf(loaded, 2), (UINT32)packages[1].size());
}

}  // namespace
}  // namespace vexo::test
