// The engine-rows world: the main form set compiled into setup data with the engine's list
// variables (boot options, the languages, "BootOrder"), dynamic-list templates over them, its
// package list published with English strings, and the boot options cached.
#pragma once

#include <uefi/Ifr.h>

#include <string>

#include "boot/legacy/LegacyState.h"
#include "boot/options/BootOptionLists.h"
#include "engine/cache/VariableCache.h"
#include "engine/hooks/HookTypes.h"
#include "engine/forms/MainFormSet.h"
#include "engine/merge/HiiMerge.h"
#include "merge/HealthWorld.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/EngineRows.h"

namespace vexo::test {

inline constexpr EFI_GUID kListVariableGuid = {0x1157a000, 1, 2, {3, 4, 5, 6, 7, 8, 9, 20}};
// Sizes both the variable stores of the forms and the working cache, so valid indexes run from 0
// to 31.
inline constexpr UINT32 kVariableCount = 32;
// The value of the "Disabled" choice in the boot rows. It must differ from the numbers of the boot
// options a test adds, or the two could not be told apart.
inline constexpr UINT16 kBootMarker = 0xFFF0;
// A variable without a special meaning to the cache.
inline constexpr UINT16 kPlainVariable = 31;

// Question ids of the forms.
enum : EFI_QUESTION_ID {
  kHexQuestion = 2,
  kSignedQuestion = 3,
  kBootCountQuestion = 20,
  kLanguageCodesQuestion = 21,
  kBootTemplateQuestion = 30,
  kLanguageTemplateQuestion = 31,
  kTrailingQuestion = 32,
  kPlainOneOfQuestion = 33,
  kBootMenuTemplateQuestion = 34,
  kBootMenuCountQuestion = 22,
};

// Counts HOOK_VALUE_CHANGED: a world's test installs kCountingHooks as the cache's hook table.
inline UINTN gValueChangedRuns = 0;
inline VOID CountValueChanged() { ++gValueChangedRuns; }
inline constexpr HookRoutine kCountingRoutines[] = {CountValueChanged};
inline constexpr HookGroup kCountingHooks[] = {{HookId::HOOK_VALUE_CHANGED, HookKind::Plain, kCountingRoutines}};

// The forms and the action variables both take their names from here, which keeps an index and its
// name in step. Index 31, for example, gives "V31".
inline std::string ListVariableName(UINT32 Index) {
  switch (Index) {
    case 7: return "BootOrder";
    case 11: return "BootManager";
    case 12: return "BootNowCount";
    case 13: return "PlatformLangCodes";
    default: return "V" + std::to_string(Index);
  }
}

// Form 10003: a subtitle, a one-of, the boot-menu template, two numerics, the list counters, the boot-order template and the
// language template, and a check box after them.
inline std::vector<UINT8> EngineRowForms() {
  fwbuild::IfrBuilder b;
  b.FormSet(MAIN_FORM_SET_GUID, 1, 2);
  // Index 0 is the setup data's root variable: varstore id i is variable index i.
  for (UINT32 i = 1; i < kVariableCount; ++i) b.VarStore(kListVariableGuid, (EFI_VARSTORE_ID)i, 16, ListVariableName(i));
  b.Form(10003, 10).Subtitle(11);
  b.OneOf(Question(kPlainOneOfQuestion, 8, kPlainVariable), EFI_IFR_NUMERIC_SIZE_1)
      .OneOfOption(15, 0, EFI_IFR_TYPE_NUM_SIZE_8, 5)
      .OneOfOption(16, 0, EFI_IFR_TYPE_NUM_SIZE_8, 3)
      .OneOfOption(17, 0, EFI_IFR_TYPE_NUM_SIZE_8, 7)
      .End();
  b.Numeric(Question(kBootMenuCountQuestion, 0, 12), EFI_IFR_NUMERIC_SIZE_2, 0, 100, 1);
  // This condition is what ties the template to its list: it names the question stored in variable
  // 12, the counter of the boot menu. The tests use small counts, so the comparison with 0xFFFF
  // does not hold and the template is not suppressed.
  b.SuppressIf().EqIdVal(kBootMenuCountQuestion, 0xFFFF);
  b.Ref(Question(kBootMenuTemplateQuestion, 0), 10003);
  b.End();
  // The step is wider than one byte on purpose of the record test, which expects only its low
  // byte, 0x34.
  b.Numeric(Question(kHexQuestion, 0), EFI_IFR_NUMERIC_SIZE_2 | EFI_IFR_DISPLAY_UINT_HEX, 0, 0x1FF, 0x1234);
  b.Numeric(Question(kSignedQuestion, 2), EFI_IFR_NUMERIC_SIZE_2 | EFI_IFR_DISPLAY_INT_DEC, 0, 100, 1);
  b.Numeric(Question(kBootCountQuestion, 0, 11), EFI_IFR_NUMERIC_SIZE_2, 0, 100, 1);
  b.Numeric(Question(kLanguageCodesQuestion, 0, 13), EFI_IFR_NUMERIC_SIZE_2, 0, 100, 1);
  // The same link for the boot-order template, here to variable 11. The one-of inside edits
  // variable 7, so the list's counter and the list's data are two different variables.
  b.SuppressIf().EqIdVal(kBootCountQuestion, 0xFFFF);
  b.OneOf(Question(kBootTemplateQuestion, 0, 7), EFI_IFR_NUMERIC_SIZE_2)
      .OneOfOption(12, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0)
      .End();
  b.End();
  // Links the language template to variable 13.
  b.SuppressIf().EqIdVal(kLanguageCodesQuestion, 0xFFFF);
  b.OneOf(Question(kLanguageTemplateQuestion, 4), EFI_IFR_NUMERIC_SIZE_1)
      .OneOfOption(13, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0)
      .OneOfOption(14, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
      .End();
  b.End();
  b.CheckBox(Question(kTrailingQuestion, 6));
  // Closes the form; the End after it closes the form set. The conditions and one-ofs above have
  // closed their own scopes.
  b.End();
  b.End();
  return b.FormPackage();
}

inline ActionVariableEntry ListEntry(UINT32 Index, UINT32 Code) {
  ActionVariableEntry entry{};
  entry.VariableGuid = kListVariableGuid;
  const std::string name = ListVariableName(Index);
  // The entry starts zeroed, so the copied name stays terminated as long as it is shorter than the
  // field.
  for (UINTN i = 0; i < name.size(); ++i) entry.Name[i] = (CHAR16)name[i];
  entry.Flags = 1;
  entry.ActionCode = Code;
  return entry;
}

inline BootOptionRecord BootRecord(UINT16 Number, const char16_t *Name, bool Hidden = false) {
  BootOptionRecord r;
  r.OptionNumber = Number;
  r.Description = Name;
  // A hidden option is still active. Being hidden is a separate flag, so a test unhides one by
  // assigning LOAD_OPTION_ACTIVE alone.
  r.Attributes = LOAD_OPTION_ACTIVE | (Hidden ? LOAD_OPTION_HIDDEN : 0);
  return r;
}

// Builds the state in a fixed order: setup data parsed, package list published, both merged, page
// looked up, and last the option list and cache filled. Tests can then change a list through
// SetWorking or SetBootOptionCount before they build rows.
class EngineRowsWorld : public HealthWorld {
 protected:
  void SetUp() override {
    HealthWorld::SetUp();
    toolkit::ResetToolkitState();
    // Called from SetUp and not from a constructor, so the override of a derived world is the one
    // that runs.
    const std::vector<UINT8> forms = Forms();
    fwbuild::SetupDataInput input;
    ASSERT_EQ(fwbuild::BuildSetupDataFromForms({forms}, kRootGuid, &input), EFI_SUCCESS);
    input.ActionVariables = {ListEntry(11, 1), ListEntry(12, 1), ListEntry(13, 5)};
    // The reset comes before the assignments below, so that they survive it.
    ResetFormsState();
    gForms.Services = &services_;
    blob_ = fwbuild::WriteSetupData(input);
    // A plain pointer into blob_, which therefore has to stay unchanged for as long as the forms
    // state is used.
    gForms.SetupData = blob_.data();
    gForms.SetupDataSize = blob_.size();
    ASSERT_TRUE(ParseSetupDataBlob(blob_.data(), blob_.size()));

    fwbuild::StringPackageBuilder strings({"en-US"});
    // Takes the ids up to 129, so the next two strings get 130 and 131.
    strings.ReserveThrough(129);
    strings.Add(u"Boot Option #%d");  // 130, the boot template's prompt
    strings.Add(u"System Language");  // 131
    drivers_.push_back(std::make_unique<fakes::FakeHiiDriver>(st(), MAIN_FORM_SET_GUID));
    EFI_HII_HANDLE handle = nullptr;
    ASSERT_EQ(drivers_.back()->Publish(
                  fwbuild::PackageListBuilder(MAIN_FORM_SET_GUID).Add(forms).Add(strings.Packages()).Build(), &handle),
              EFI_SUCCESS);
    forms_ = (UINT64)(UINTN)handle;
    // Needs both the parsed setup data and the published package list, so it follows them. The
    // page lookup comes after it.
    ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);
    ASSERT_NE(toolkit::FindPageByFormId(10003, &page_), nullptr);

    gBootOptions.Boot = {BootRecord(1, u"Disk"), BootRecord(2, u"Recovery", true), BootRecord(3, u"Network")};
    gBootOptions.BootMarker = kBootMarker;
    // Zeroed, so the entries that are not set below start out empty.
    gVariableCache.Working = (VariableCacheEntry *)AllocateZeroPool(sizeof(VariableCacheEntry) * kVariableCount);
    gVariableCache.WorkingCount = kVariableCount;
    // Three 16-bit numbers, low byte first: 1, 2, 3. The hidden option 2 is part of the stored
    // order.
    SetWorking(7, {1, 0, 2, 0, 3, 0});
    SetBootOptionCount(3);
    SetWorking(12, {3, 0});  // three boot-menu entries
  }
  // The test framework runs this even after a failed ASSERT in SetUp, so it can meet a state that
  // is only partly built. The base world goes last, as it was set up first.
  void TearDown() override {
    FreeWorkingCopy();
    ReleaseOpcodeCopies();
    ResetBootOptionListState();
    ResetLegacyState();
    toolkit::ResetToolkitState();
    HealthWorld::TearDown();
  }

  // The main form set the world publishes.
  virtual std::vector<UINT8> Forms() { return EngineRowForms(); }

  // Writes the value in two places, because rows are counted from the cache while conditions read
  // the services. A test that changed just one would let them disagree. The ASSERT leaves only
  // this helper, not the calling test.
  void SetWorking(UINT32 Index, const std::vector<UINT8> &Bytes) {
    ASSERT_EQ(SetCacheEntry(&gVariableCache.Working[Index], Bytes.data(), Bytes.size(), 16), EFI_SUCCESS);
    // The forms' conditions read their values through the forms services.
    services_.Variables[Index] = Bytes;
  }
  // Splits the count low byte first: 4 becomes {4, 0}.
  void SetBootOptionCount(UINT16 Count) { SetWorking(11, {(UINT8)Count, (UINT8)(Count >> 8)}); }

  const SetupPage *Page() const { return PageAt(gForms.Tables, page_); }
  // Returns the first control with the id, for a template the original and not a row's copy. An
  // unknown id fails the test and returns null.
  SetupControl *Control(EFI_QUESTION_ID Id) {
    for (UINT32 j = 0; j < Page()->ControlCount; ++j) {
      SetupControl *c = ControlAt(gForms.Tables, Page(), j);
      if (c->QuestionId == Id) return c;
    }
    ADD_FAILURE() << "no control " << Id;
    return nullptr;
  }

  // The string is copied before it is freed, and a missing one reads as empty text.
  std::u16string Text(UINT64 List, EFI_STRING_ID Id) {
    CHAR16 *t = GetHiiString((EFI_HII_HANDLE)(UINTN)List, Id, nullptr);
    std::u16string copy = t ? t : u"";
    FreeAndClear(&t);
    return copy;
  }
  // Uses the control's own list handle and opcode, so a row's copy shows its numbered prompt.
  std::u16string PromptOf(const SetupControl *C) { return Text(C->HiiHandle, GetQuestionPromptId(QuestionOpcodeOf(C))); }

  UINT64 forms_ = 0;
  UINTN page_ = 0;
};

}  // namespace vexo::test
