// A platform with the host HII, fake drivers that publish forms, the engine's forms state with
// test services, and setup data compiled from form packages by the serializer.
#pragma once

#include <cstring>
#include <memory>
#include <tuple>

#include "engine/EngineWorld.h"
#include "engine/core/Memory.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/SetupDataLoader.h"
#include "engine/merge/HiiMerge.h"
#include "engine/merge/MergeState.h"
#include "forms/FormsFixture.h"
#include "tests/support/hii/FakeHiiDriver.h"
#include "fwbuild/setupdata/SetupDataWriter.h"

namespace vexo::test {

inline constexpr EFI_GUID kRootGuid = {0xabcd0001, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
inline constexpr EFI_GUID kDriverGuid = {0xd0d0d0d0, 1, 2, {3, 4, 5, 6, 7, 8, 9, 11}};
inline constexpr EFI_GUID kThirdFormSetGuid = {0x77777777, 0x8888, 0x9999, {1, 2, 3, 4, 5, 6, 7, 10}};

// A form set of three forms: a submenu, a one-of with defaults under a condition, a numeric and
// a check box on a sub-form, and an empty form. ExtraSubtitle changes the package's length.
inline std::vector<UINT8> MainForms(const EFI_GUID &Guid, bool ExtraSubtitle = false) {
  fwbuild::IfrBuilder b;
  b.FormSet(Guid, 1, 2).GuidClass(1).VarStore(Guid, 1, 16, "Setup");
  b.Form(10003, 10).Subtitle(11).Ref(Question(100, 0), 10004);
  b.SuppressIf().EqIdVal(2, 7);
  b.OneOf(Question(1, 0), EFI_IFR_NUMERIC_SIZE_1)
      .OneOfOption(20, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_8, 0)
      .OneOfOption(21, EFI_IFR_OPTION_DEFAULT_MFG, EFI_IFR_TYPE_NUM_SIZE_8, 1)
      .End();
  b.End();
  if (ExtraSubtitle) b.Subtitle(12);
  b.End();
  b.Form(10004, 13).Numeric(Question(2, 2), EFI_IFR_NUMERIC_SIZE_2, 0, 100, 1).CheckBox(Question(3, 4)).End();
  b.Form(10009, 14).End();
  b.End();
  return b.FormPackage();
}

inline constexpr EFI_GUID kOtherClassGuid = {0x0c1a5500, 1, 2, {3, 4, 5, 6, 7, 8, 9, 16}};

// A driver's own form set with a buffer varstore "Cfg" of 4 bytes.
inline std::vector<UINT8> DriverForms(const EFI_GUID &Guid, EFI_FORM_ID FormId = 1,
                                      std::initializer_list<EFI_GUID> Classes = {EFI_HII_PLATFORM_SETUP_FORMSET_GUID}) {
  fwbuild::IfrBuilder b;
  b.FormSet(Guid, 30, 31, Classes).VarStore(Guid, 1, 4, "Cfg");
  b.Form(FormId, 32).Numeric(Question(40, 0), EFI_IFR_NUMERIC_SIZE_2, 0, 9, 1).CheckBox(Question(41, 2)).End();
  b.End();
  return b.FormPackage();
}

struct ControlSummary {
  UINT16 type, questionId, destination, width;
  UINT32 variable, flags;
  std::vector<UINT8> values, question;
  UINT8 chainOp;
  bool operator==(const ControlSummary &) const = default;
};
struct PageSummary {
  UINT16 formId, parent, title;
  UINT32 flags;
  std::vector<ControlSummary> controls;
  bool operator==(const PageSummary &) const = default;
};

// Pages 1 and up, without the handles (which differ between a build and a boot).
inline std::vector<PageSummary> SummarisePages(const EngineTables &T) {
  std::vector<PageSummary> pages;
  for (UINTN i = 1; i < PageCount(T); ++i) {
    const SetupPage *p = PageAt(T, i);
    PageSummary s{p->FormId, p->ParentPageId, p->TitleStringId, p->PageFlags, {}};
    for (UINTN j = 0; j < p->ControlCount; ++j) {
      SetupControl *c = ControlAt(T, p, j);
      const UINT8 *q = QuestionOpcodeOf(c);
      const UINT8 *chain = ConditionChainOf(c);
      s.controls.push_back({c->ControlType, c->QuestionId, c->DestinationPageId, c->ValueWidth, c->VariableIndex,
                            c->ControlFlags,
                            std::vector<UINT8>((UINT8 *)(c + 1), (UINT8 *)(c + 1) + 2 * c->ValueWidth),
                            q ? std::vector<UINT8>(q, q + IfrOpLength(q)) : std::vector<UINT8>(),
                            chain ? IfrOpCode(chain) : (UINT8)0});
    }
    pages.push_back(std::move(s));
  }
  return pages;
}

class MergeWorld : public EngineWorld {
 protected:
  void SetUp() override {
    EngineWorld::SetUp();
    ResetFormsState();
    gForms.Services = &services_;
  }
  void TearDown() override {
    ResetEngineTables();
    drivers_.clear();
    ResetFormsState();
    EngineWorld::TearDown();
  }

  // Compiles the packages into setup data and makes it the engine's static tables.
  void LoadSetupData(const std::vector<std::vector<UINT8>> &Packages) {
    fwbuild::SetupDataInput input;
    ASSERT_EQ(fwbuild::BuildSetupDataFromForms(Packages, kRootGuid, &input), EFI_SUCCESS);
    compiled_ = SummarisePages(gForms.Tables);
    ResetFormsState();
    gForms.Services = &services_;
    blob_ = fwbuild::WriteSetupData(input);
    gForms.SetupData = blob_.data();
    gForms.SetupDataSize = blob_.size();
    ASSERT_TRUE(ParseSetupDataBlob(blob_.data(), blob_.size()));
  }

  // A driver that publishes one package list holding the form package.
  UINT64 Publish(const std::vector<UINT8> &FormPackage, const EFI_GUID &VendorGuid = kDriverGuid) {
    drivers_.push_back(std::make_unique<fakes::FakeHiiDriver>(st(), VendorGuid));
    EFI_HII_HANDLE handle = nullptr;
    EXPECT_EQ(drivers_.back()->Publish(fwbuild::PackageListBuilder(VendorGuid).Add(FormPackage).Build(), &handle),
              EFI_SUCCESS);
    return (UINT64)(UINTN)handle;
  }

  // Pages of the working tables that belong to the package list.
  std::vector<UINTN> PagesOf(UINT64 Handle) const {
    std::vector<UINTN> pages;
    for (UINTN i = 0; i < PageCount(gForms.Tables); ++i) {
      if (PageAt(gForms.Tables, i)->HiiHandle == Handle) pages.push_back(i);
    }
    return pages;
  }

  FakeFormsServices services_;
  std::vector<std::unique_ptr<fakes::FakeHiiDriver>> drivers_;
  std::vector<UINT8> blob_;
  std::vector<PageSummary> compiled_;
};

}  // namespace vexo::test
