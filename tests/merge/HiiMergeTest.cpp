// The merge: precompiled pages bound to the live packages, stale ones parsed again, and the
// form sets beyond the setup data parsed into dynamic pages.
#include "MergeWorld.h"

namespace vexo::test {
namespace {

constexpr EFI_GUID kOtherVendor = {0xd0d0d0d1, 1, 2, {3, 4, 5, 6, 7, 8, 9, 12}};
constexpr EFI_GUID kThirdVendor = {0xd0d0d0d2, 1, 2, {3, 4, 5, 6, 7, 8, 9, 13}};

bool PointsIntoPackage(const SetupControl *Control, const HiiHandleRecord &Record) {
  const UINT8 *q = QuestionOpcodeOf(Control);
  const UINT8 *begin = Record.FormPackage.data();
  return q >= begin && q < begin + Record.FormPackage.size();
}

class HiiMerge : public MergeWorld {};

TEST_F(HiiMerge, PrecompiledPagesEqualTheParsedOnesAndPointIntoTheLivePackage) {
  LoadSetupData({MainForms(kTestFormSetGuid)});
  const UINT64 handle = Publish(MainForms(kTestFormSetGuid));
  ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);

  EXPECT_EQ(SummarisePages(gForms.Tables), compiled_);
  EXPECT_EQ(PagesOf(handle), (std::vector<UINTN>{1, 2, 3}));
  const INTN record = FindHiiHandleIndex(kTestFormSetGuid, 1, 0, 10004);
  ASSERT_GE(record, 0);
  const SetupPage *sub = PageAt(gForms.Tables, 2);
  for (UINTN j = 0; j < sub->ControlCount; ++j) {
    const SetupControl *c = ControlAt(gForms.Tables, sub, j);
    EXPECT_EQ((UINT64)c->HiiHandle, handle);
    EXPECT_TRUE(PointsIntoPackage(c, gForms.HiiHandles[(UINTN)record]));
  }
  // The condition of the one-of is its SUPPRESS_IF in the live package.
  EXPECT_EQ(IfrOpCode(ConditionChainOf(ControlAt(gForms.Tables, PageAt(gForms.Tables, 1), 2))),
            EFI_IFR_SUPPRESS_IF_OP);
  // The root entry of the form set is bound to its REF in the root package.
  const SetupControl *entry = ControlAt(gForms.Tables, PageAt(gForms.Tables, 0), 0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ((UINT64)entry->HiiHandle, handle);
  ASSERT_NE(QuestionOpcodeOf(entry), nullptr);
  EXPECT_EQ(IfrOpCode(QuestionOpcodeOf(entry)), EFI_IFR_REF_OP);
  EXPECT_EQ(ReadDynamicPageCount(), 0u);
}

TEST_F(HiiMerge, AFormPackageOfAnotherLengthIsParsedAndTheOthersStayPrecompiled) {
  LoadSetupData({MainForms(kTestFormSetGuid), DriverForms(kOtherFormSetGuid)});
  Publish(MainForms(kTestFormSetGuid, /*ExtraSubtitle=*/true));
  Publish(DriverForms(kOtherFormSetGuid), kOtherVendor);
  ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);

  const std::vector<PageSummary> merged = SummarisePages(gForms.Tables);
  ASSERT_EQ(merged.size(), compiled_.size());
  // The live main form set has one control more on its first form; the rest is unchanged.
  EXPECT_EQ(merged[0].controls.size(), compiled_[0].controls.size() + 1);
  EXPECT_EQ(merged[0].controls.back().type, (UINT16)ControlType::Subtitle);
  EXPECT_EQ(merged[1], compiled_[1]);
  EXPECT_EQ(merged[3], compiled_[3]);
}

TEST_F(HiiMerge, TheDemoTableSetJoinsPrecompiledPagesAndALiveDriversForms) {
  LoadSetupData({MainForms(kTestFormSetGuid)});
  const UINT64 main = Publish(MainForms(kTestFormSetGuid));
  const UINT64 driver = Publish(DriverForms(kThirdFormSetGuid), kThirdVendor);
  ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);

  EXPECT_EQ(PagesOf(main).size(), 3u);
  const std::vector<UINTN> dynamic = PagesOf(driver);
  ASSERT_EQ(dynamic.size(), 1u);
  const SetupPage *page = PageAt(gForms.Tables, dynamic[0]);
  EXPECT_EQ(page->PageFlags, kPageDynamicTopLevel | kPageHostedDynamic);
  EXPECT_EQ(page->TitleStringId, 30);  // the form set's title
  ASSERT_EQ(page->ControlCount, 2u);
  const SetupControl *numeric = ControlAt(gForms.Tables, page, 0);
  EXPECT_EQ(numeric->ControlType, (UINT16)ControlType::Numeric);
  EXPECT_EQ((UINT64)numeric->HiiHandle, driver);

  const SetupVariable *cfg = VariableAt(gForms.Tables, numeric->VariableIndex);
  ASSERT_NE(cfg, nullptr);
  EXPECT_EQ(std::u16string(cfg->Name), u"Cfg");
  EXPECT_EQ(cfg->Size, 4);
  EXPECT_EQ((UINT64)cfg->HiiHandle, driver);
  const SetupVariable *setup = VariableAt(gForms.Tables, ControlAt(gForms.Tables, PageAt(gForms.Tables, 2), 0)->VariableIndex);
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ((UINT64)setup->HiiHandle, main);  // the precompiled variable takes its package list

  UINT16 found = 0;
  EXPECT_EQ(FindPageByGuidAndForm(kThirdFormSetGuid, 1, &found), EFI_SUCCESS);
  EXPECT_EQ(found, dynamic[0]);
  EXPECT_EQ(ReadDynamicPageCount(), 1u);

  // A second merge rebuilds the same tables from scratch.
  const std::vector<PageSummary> first = SummarisePages(gForms.Tables);
  ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);
  EXPECT_EQ(SummarisePages(gForms.Tables), first);
}

}  // namespace
}  // namespace vexo::test
