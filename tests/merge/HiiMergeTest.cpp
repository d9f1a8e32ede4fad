// The merge: precompiled pages bound to the live packages, stale ones parsed again, and the
// form sets beyond the setup data parsed into dynamic pages.
#include "MergeWorld.h"
#include "engine/cache/CacheFormsServices.h"
#include "engine/cache/VariableCache.h"
#include "engine/forms/ControlConditions.h"
#include "engine/hii/HiiStrings.h"
#include "lib/DevicePathLib.h"
#include "fwbuild/hii/StringPackageBuilder.h"

namespace vexo::test {
namespace {

// Checks how the merge joins setup data prepared in advance with the form packages that drivers
// have published. LoadSetupData stores the precompiled tables, Publish adds live packages, and
// MergeHiiDatabase builds gForms.Tables from both, so the tests keep that order. A package that
// matches the stored one keeps its precompiled pages, one of another length is parsed again, and a
// form set the setup data lacks becomes dynamic pages. Further tests cover references, parents,
// conditions and packages that are damaged or do not fit into memory.
constexpr EFI_GUID kOtherVendor = {0xd0d0d0d1, 1, 2, {3, 4, 5, 6, 7, 8, 9, 12}};
constexpr EFI_GUID kThirdVendor = {0xd0d0d0d2, 1, 2, {3, 4, 5, 6, 7, 8, 9, 13}};

// Tells whether a control is bound to the engine's copy of a live package. An unbound control has
// a null opcode, which cannot pass the lower bound.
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

  // The package is the same as the stored one, so the merge must change nothing in the page
  // contents.
  EXPECT_EQ(SummarisePages(gForms.Tables), compiled_);
  // Page 0 is the root page, so the three forms of this form set are pages 1 to 3.
  EXPECT_EQ(PagesOf(handle), (std::vector<UINTN>{1, 2, 3}));
  const INTN record = FindHiiHandleIndex(kTestFormSetGuid, 1, 0, 10004);
  // The index is negative when no record matches, so it is checked before it is used as a
  // subscript.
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
  // No page was parsed from a live package, so the published count is 0.
  EXPECT_EQ(ReadDynamicPageCount(), 0u);
}

// A form whose last question is a one-byte numeric, two ENDs from the package end.
std::vector<UINT8> LastNumericForms() {
  fwbuild::IfrBuilder b;
  b.FormSet(kTestFormSetGuid, 1, 2).GuidClass(1).VarStore(kTestFormSetGuid, 1, 16, "Setup");
  // The numeric comes last on purpose: an opcode there that claims too many bytes reaches past the
  // end of the whole package, not just into the next question.
  b.Form(10003, 10).CheckBox(Question(3, 4)).Numeric(Question(2, 2), EFI_IFR_NUMERIC_SIZE_1, 0, 100, 1).End();
  b.End();
  return b.FormPackage();
}

UINT8 *FindOpcode(std::vector<UINT8> &Package, UINT8 Op) {
  const UINT8 *end = Package.data() + Package.size();
  // Starts after the 4-byte package header. A length below 2 ends the walk, as it would never move
  // on, and a length that jumps past the end makes the remaining size negative and ends it too.
  for (UINT8 *p = Package.data() + 4; end - p >= 2 && IfrOpLength(p) >= 2; p += IfrOpLength(p)) {
    if (IfrOpCode(p) == Op) return p;
  }
  return nullptr;
}

TEST_F(HiiMerge, AFormSetIsShownWhenAnyOfItsClassGuidsIsTheSetupClass) {
  LoadSetupData({MainForms(kTestFormSetGuid)});
  Publish(MainForms(kTestFormSetGuid));
  // The setup class is the second of two GUIDs, so a check of the first one alone would miss it.
  const UINT64 second = Publish(DriverForms(kOtherFormSetGuid, 1, {kOtherClassGuid, EFI_HII_PLATFORM_SETUP_FORMSET_GUID}),
                                kOtherVendor);
  // Differs from the form set above only in lacking the setup class, and must get no pages.
  const UINT64 none = Publish(DriverForms(kThirdFormSetGuid, 1, {kOtherClassGuid}), kThirdVendor);
  ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);
  EXPECT_EQ(PagesOf(second).size(), 1u);
  EXPECT_TRUE(PagesOf(none).empty());
}

TEST_F(HiiMerge, ARefByDevicePathReachesTheFormSetOfThatDriver) {
  // The driver's own services: strings and device paths come from the HII database.
  gForms.Services = CacheFormsServices();
  gHiiStrings.Languages = {{"en-US", u"en-US", u"English", 0}};
  SetPlatformLang("en-US");
  LoadSetupData({MainForms(kTestFormSetGuid)});
  // Set again after LoadSetupData, so that the merge is sure to use the engine's services and not
  // the fake ones.
  gForms.Services = CacheFormsServices();
  Publish(MainForms(kTestFormSetGuid));
  const UINT64 target = Publish(DriverForms(kOtherFormSetGuid, 7), kOtherVendor);
  const std::u16string path =
      FormatDevicePath(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(drivers_.back()->DevicePath().data()));
  ASSERT_FALSE(path.empty());

  fwbuild::StringPackageBuilder strings({"en-US"});
  // The path string is added before the form is built, because the reference and the condition
  // both carry its id.
  const EFI_STRING_ID pathId = strings.Add(path);
  fwbuild::IfrBuilder b;
  b.FormSet(kThirdFormSetGuid, 30, 31).VarStore(kThirdFormSetGuid, 1, 4, "Cfg");
  // Form 7 exists only in the target driver; this form set has just form 1. The reference can
  // therefore be resolved only through the device path.
  b.Form(1, 32).Ref4(Question(50, 0), 7, 0, EFI_GUID{}, pathId);
  // Hidden while question 40 of the driver found by that device path holds 0.
  b.SuppressIf().Uint16(40).QuestionRef3(pathId).Uint8(0).Equal();
  b.CheckBox(Question(51, 0));
  // The three Ends close the SUPPRESS_IF, the form and the form set, in that order.
  b.End();
  b.End();
  b.End();
  // The driver is kept in drivers_ so that its published list stays alive through the test. Its
  // package list needs strings as well as forms, so it is built here by hand.
  drivers_.push_back(std::make_unique<fakes::FakeHiiDriver>(st(), kThirdVendor));
  EFI_HII_HANDLE source = nullptr;
  ASSERT_EQ(drivers_.back()->Publish(
                fwbuild::PackageListBuilder(kThirdVendor).Add(b.FormPackage()).Add(strings.Packages()).Build(), &source),
            EFI_SUCCESS);
  ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);

  const std::vector<UINTN> targetPages = PagesOf(target);
  const std::vector<UINTN> sourcePages = PagesOf((UINT64)(UINTN)source);
  ASSERT_EQ(targetPages.size(), 1u);
  ASSERT_EQ(sourcePages.size(), 1u);
  const SetupControl *ref = ControlAt(gForms.Tables, PageAt(gForms.Tables, sourcePages[0]), 0);
  ASSERT_NE(ref, nullptr);
  // The reference is bound to the other driver's page already by the merge, before anyone follows
  // it.
  EXPECT_EQ(ref->DestinationPageId, targetPages[0]);
  std::u16string text;
  EXPECT_TRUE(gForms.Services->GetPackageListDevicePathText(target, &text));
  EXPECT_EQ(text, path);

  // QUESTION_REF3 by the same device path reads the other driver's question.
  ASSERT_EQ(LoadVariableCache(nullptr), EFI_SUCCESS);
  const SetupControl *box = ControlAt(gForms.Tables, PageAt(gForms.Tables, sourcePages[0]), 1);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->QuestionId, 51u);
  const SetupControl *numeric = ControlAt(gForms.Tables, PageAt(gForms.Tables, targetPages[0]), 0);
  ASSERT_EQ(numeric->QuestionId, 40u);
  // With 0 the comparison in the SUPPRESS_IF is true and the box is hidden; with 5 it is false and
  // the box is shown.
  for (UINT16 value : {0, 5}) {
    ASSERT_EQ(WriteCachedValueQuiet(numeric->VariableIndex, 0, 2, &value), EFI_SUCCESS);
    EXPECT_EQ(EvaluateControlState(box), value == 0 ? ControlState::Hidden : ControlState::Normal) << value;
  }
  // The working copy was made by this test's LoadVariableCache call, so it is given back here.
  FreeWorkingCopy();
}

TEST_F(HiiMerge, AFormNoRefReachesIsNotATopLevelPageAndKeepsItsTitle) {
  LoadSetupData({MainForms(kTestFormSetGuid)});
  Publish(MainForms(kTestFormSetGuid));
  fwbuild::IfrBuilder b;
  b.FormSet(kThirdFormSetGuid, 30, 31).VarStore(kThirdFormSetGuid, 1, 4, "Cfg");
  // Form 1 leads to form 2 but not to form 3, so form 3 has no page that refers to it.
  b.Form(1, 32).Ref(Question(50, 0), 2).End();
  b.Form(2, 33).CheckBox(Question(51, 0)).End();
  b.Form(3, 34).CheckBox(Question(52, 1)).End();  // reached only from the driver's callback
  b.End();
  const UINT64 driver = Publish(b.FormPackage(), kThirdVendor);
  ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);

  const std::vector<UINTN> pages = PagesOf(driver);
  ASSERT_EQ(pages.size(), 3u);
  struct Expected {
    UINT16 formId, title;
    bool topLevel;
  };
  // The first form shows the form set's title, 30, instead of its own 32. The others keep theirs,
  // and form 3 must not become top-level merely because no reference leads to it.
  const Expected expected[] = {{1, 30, true}, {2, 33, false}, {3, 34, false}};
  for (UINTN i = 0; i < 3; ++i) {
    const SetupPage *page = PageAt(gForms.Tables, pages[i]);
    EXPECT_EQ(page->FormId, expected[i].formId);
    EXPECT_EQ(page->TitleStringId, expected[i].title) << i;
    EXPECT_EQ((page->PageFlags & kPageDynamicTopLevel) != 0, expected[i].topLevel) << i;
  }
  // A page that a reference leads to gets the referring page as its parent; the one nobody refers
  // to has 0.
  EXPECT_EQ(PageAt(gForms.Tables, pages[1])->ParentPageId, pages[0]);
  EXPECT_EQ(PageAt(gForms.Tables, pages[2])->ParentPageId, 0u);
}

// Takes the place of AllocatePool to imitate a platform that has run out of memory.
EFI_STATUS EFIAPI RefusePool(EFI_MEMORY_TYPE, UINTN, VOID **) { return EFI_OUT_OF_RESOURCES; }

TEST_F(HiiMerge, APackageTheMemoryCannotHoldIsSkippedWithoutThrowing) {
  const UINT64 driver = Publish(DriverForms(kOtherFormSetGuid), kOtherVendor);
  std::vector<UINT8> package;
  // The same call has to work first, so that the failure below can only come from the refused
  // allocation.
  ASSERT_TRUE(FindFormPackage(driver, &package));
  const auto allocate = bs()->AllocatePool;
  bs()->AllocatePool = RefusePool;
  std::vector<UINT8> refused;
  // An EXPECT and not an ASSERT: leaving the test here would keep the refusing allocator in the
  // boot services.
  EXPECT_FALSE(FindFormPackage(driver, &refused));
  // Put back before anything else runs, as tearing the world down needs working services.
  bs()->AllocatePool = allocate;
  EXPECT_TRUE(refused.empty());
}

TEST_F(HiiMerge, APrecompiledCheckBoxStoredAsAOneOfIsRetypedFromTheLiveQuestion) {
  LoadSetupData({MainForms(kTestFormSetGuid)});
  // Setup data of another tool: the check box of form 10004 stored with the one-of type.
  const SetupPage *stored = PageAt(gForms.StaticTables, 2);
  ASSERT_NE(stored, nullptr);
  SetupControl *box = ControlAt(gForms.StaticTables, stored, 1);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->ControlType, (UINT16)ControlType::CheckBox);
  // Changes the stored tables before the merge, which reads them. The live package still describes
  // a check box, and the live question has to win.
  box->ControlType = (UINT16)ControlType::OneOf;
  Publish(MainForms(kTestFormSetGuid));
  ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);
  EXPECT_EQ(ControlAt(gForms.Tables, PageAt(gForms.Tables, 2), 1)->ControlType, (UINT16)ControlType::CheckBox);
  // The neighbouring control was stored with the right type and must come through unchanged.
  EXPECT_EQ(ControlAt(gForms.Tables, PageAt(gForms.Tables, 2), 0)->ControlType, (UINT16)ControlType::Numeric);
}

TEST_F(HiiMerge, AFormTwoPagesLeadToReturnsToTheOneTheUserCameFrom) {
  LoadSetupData({MainForms(kTestFormSetGuid)});
  Publish(MainForms(kTestFormSetGuid));
  fwbuild::IfrBuilder b;
  b.FormSet(kThirdFormSetGuid, 30, 31).VarStore(kThirdFormSetGuid, 1, 4, "Cfg");
  // Form 3 can be reached in two ways, directly from form 1 and through form 2, so no single
  // parent fits both.
  b.Form(1, 32).Ref(Question(50, 0), 2).Ref(Question(53, 0), 3).End();
  b.Form(2, 33).Ref(Question(51, 0), 3).End();
  b.Form(3, 34).CheckBox(Question(52, 1)).End();
  b.End();
  const UINT64 driver = Publish(b.FormPackage(), kThirdVendor);
  ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);
  const std::vector<UINTN> pages = PagesOf(driver);
  ASSERT_EQ(pages.size(), 3u);
  const SetupControl *fromFirst = ControlAt(gForms.Tables, PageAt(gForms.Tables, pages[0]), 1);
  const SetupControl *fromSecond = ControlAt(gForms.Tables, PageAt(gForms.Tables, pages[1]), 0);
  const SetupPage *third = PageAt(gForms.Tables, pages[2]);

  UINT16 reached = 0;
  // Following a reference makes the page that holds it the parent of the page reached. The parent
  // is written into the table, so the pointer taken above sees each change.
  ASSERT_EQ(FollowReference(fromSecond, &reached), EFI_SUCCESS);
  EXPECT_EQ(reached, pages[2]);
  EXPECT_EQ(third->ParentPageId, pages[1]);
  ASSERT_EQ(FollowReference(fromFirst, &reached), EFI_SUCCESS);
  EXPECT_EQ(reached, pages[2]);
  EXPECT_EQ(third->ParentPageId, pages[0]);
  // The top-level page keeps its own parent.
  const UINT16 topParent = PageAt(gForms.Tables, pages[0])->ParentPageId;
  // Works on a copy that is pointed at the top-level page, so the tables keep their own reference.
  SetupControl back = *fromSecond;
  back.DestinationPageId = (UINT16)pages[0];
  ASSERT_EQ(FollowReference(&back, &reached), EFI_SUCCESS);
  EXPECT_EQ(PageAt(gForms.Tables, pages[0])->ParentPageId, topParent);
  // A check box leads nowhere and is refused.
  EXPECT_EQ(FollowReference(ControlAt(gForms.Tables, third, 0), &reached), EFI_INVALID_PARAMETER);
}

TEST_F(HiiMerge, AnEmptyPrecompiledPageKeepsASpareCopyOfTheFirstControl) {
  LoadSetupData({MainForms(kTestFormSetGuid)});
  Publish(MainForms(kTestFormSetGuid));
  ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);
  const SetupPage *empty = PageAt(gForms.Tables, 3);
  ASSERT_NE(empty, nullptr);
  ASSERT_EQ(empty->FormId, 10009u);
  ASSERT_EQ(empty->ControlCount, 0u);
  UINT32 spare = 0;
  // The control offsets follow directly after the page header. A page without controls still has
  // one such slot, which holds the offset of the spare copy.
  std::memcpy(&spare, reinterpret_cast<const UINT8 *>(empty) + sizeof(SetupPage), 4);
  SetupControl first, copy;
  std::memcpy(&first, gForms.StaticTables.ControlData.Data, sizeof(first));
  // The offset comes out of the table data, so it is checked against the size before anything is
  // read through it.
  ASSERT_LE(spare + sizeof(copy), gForms.Tables.ControlData.Size);
  std::memcpy(&copy, gForms.Tables.ControlData.Data + spare, sizeof(copy));
  // The spare must equal the first control of the stored data byte for byte, so the merge must not
  // have bound or changed it.
  EXPECT_EQ(std::memcmp(&first, &copy, sizeof(first)), 0);
}

TEST_F(HiiMerge, AStoredOffsetWhoseOpcodeRunsPastTheLivePackageIsNotBound) {
  LoadSetupData({LastNumericForms()});
  // The live package has the precompiled length, but its numeric claims 64-bit limits and a
  // length that runs past the package end.
  std::vector<UINT8> live = LastNumericForms();
  UINT8 *numeric = FindOpcode(live, EFI_IFR_NUMERIC_OP);
  ASSERT_NE(numeric, nullptr);
  numeric[1] = (UINT8)(0x80 | 40);  // scope bit kept clear: length 40
  // Byte 13 holds the numeric's flags, after the 2-byte opcode header and the 11-byte question
  // header. With 64-bit limits the maximum would lie in bytes 22 to 29 and the step in bytes 30 to
  // 37.
  numeric[13] = EFI_IFR_NUMERIC_SIZE_8;
  Publish(live);
  ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);

  const SetupPage *page = PageAt(gForms.Tables, 1);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->ControlCount, 2u);
  const SetupControl *box = ControlAt(gForms.Tables, page, 0);
  const SetupControl *number = ControlAt(gForms.Tables, page, 1);
  // The damage is limited to one question: the check box before it is bound as usual.
  EXPECT_NE(QuestionOpcodeOf(box), nullptr);
  EXPECT_EQ(QuestionOpcodeOf(number), nullptr);
  // The accessors accept the null opcode of an unbound control and answer 0.
  EXPECT_EQ(GetQuestionStep(QuestionOpcodeOf(number)), 0u);

  // The accessors themselves stop at the package end whatever the length byte says.
  const INTN record = FindHiiHandleIndex(kTestFormSetGuid, 1, 0, 10003);
  ASSERT_GE(record, 0);
  const UINT8 *copy = FindOpcode(gForms.HiiHandles[(UINTN)record].FormPackage, EFI_IFR_NUMERIC_OP);
  ASSERT_NE(copy, nullptr);
  // Step and maximum would be read beyond the package, so both give 0. The prompt id sits in bytes
  // 2 and 3, still inside, and is read normally.
  EXPECT_EQ(GetQuestionStep(copy), 0u);
  EXPECT_EQ(GetQuestionMaximum(copy), 0u);
  EXPECT_NE(GetQuestionPromptId(copy), 0u);
}

TEST_F(HiiMerge, AFormPackageOfAnotherLengthIsParsedAndTheOthersStayPrecompiled) {
  LoadSetupData({MainForms(kTestFormSetGuid), DriverForms(kOtherFormSetGuid)});
  // The extra subtitle makes the live package longer than the stored one, which is what sends this
  // form set to the parser.
  Publish(MainForms(kTestFormSetGuid, /*ExtraSubtitle=*/true));
  Publish(DriverForms(kOtherFormSetGuid), kOtherVendor);
  ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);

  const std::vector<PageSummary> merged = SummarisePages(gForms.Tables);
  // Checked with ASSERT because the comparisons below index both lists.
  ASSERT_EQ(merged.size(), compiled_.size());
  // The live main form set has one control more on its first form; the rest is unchanged.
  EXPECT_EQ(merged[0].controls.size(), compiled_[0].controls.size() + 1);
  EXPECT_EQ(merged[0].controls.back().type, (UINT16)ControlType::Subtitle);
  EXPECT_EQ(merged[1], compiled_[1]);
  // Entries 0 to 2 belong to the main form set, so entry 3 is the other driver's form, whose
  // package still has its stored length.
  EXPECT_EQ(merged[3], compiled_[3]);
}

TEST_F(HiiMerge, TheDemoTableSetJoinsPrecompiledPagesAndALiveDriversForms) {
  LoadSetupData({MainForms(kTestFormSetGuid)});
  const UINT64 main = Publish(MainForms(kTestFormSetGuid));
  // This form set is not in the setup data, so its page can only come from parsing the live
  // package.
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

  // The driver's variable was added to the table together with its page and carries the driver's
  // package list handle.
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
  // One page was parsed here, against 0 when every form set is precompiled.
  EXPECT_EQ(ReadDynamicPageCount(), 1u);

  // A second merge rebuilds the same tables from scratch.
  const std::vector<PageSummary> first = SummarisePages(gForms.Tables);
  // Pages and controls left over from the first merge would show up as a difference in the
  // summaries.
  ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);
  EXPECT_EQ(SummarisePages(gForms.Tables), first);
}

}  // namespace
}  // namespace vexo::test
