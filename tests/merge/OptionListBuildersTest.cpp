// Option lists of BootOrder with hidden entries, the driver list, legacy devices and languages,
// synthesised into copies of the forms' one-of questions.
#include "HealthWorld.h"
#include "boot/legacy/LegacyState.h"
#include "boot/options/BootOptionLists.h"
#include "engine/cache/VariableCache.h"
#include "engine/merge/OptionLists.h"

namespace vexo::test {
namespace {

// This GUID names the form set, its varstore and, in SetUp, the package list that publishes them.
// It differs from kRootGuid, so the rows under test come from a driver's list and not from the
// compiled setup data.
constexpr EFI_GUID kOrderForms = {0x0dde0001, 1, 2, {3, 4, 5, 6, 7, 8, 9, 13}};
// Value of the "Disabled" row. SetUp installs it for both the boot and the driver list, and it
// must differ from every option number and device value used below, or a row could not be told
// from a disabled slot.
constexpr UINT16 kMarker = 0xFFF0;

// One decoded one-of option. The value is read as 16 bits, which fits because the questions here
// use EFI_IFR_NUMERIC_SIZE_2.
struct Option {
  EFI_STRING_ID string;
  UINT8 flags, type;
  UINT16 value;
};

// A form with a one-of under SUPPRESS_IF (NOT EQ_ID_VAL) and one without a condition, each
// with its single template option.
std::vector<UINT8> OrderForms() {
  fwbuild::IfrBuilder b;
  b.FormSet(kOrderForms, 70, 71).VarStore(kOrderForms, 1, 32, "Order");
  b.Form(1, 72);
  // IFR expressions are postfix: the comparison comes first and NOT inverts its result. The test
  // reads question 51, not the suppressed question 50, and ConditionTestIsFoundPastNot depends on
  // that difference.
  b.SuppressIf().EqIdVal(51, 3).Not();
  b.OneOf(Question(50, 0), EFI_IFR_NUMERIC_SIZE_2).OneOfOption(73, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0).End();
  b.End();
  // Question 51 stands after the END of the suppress scope, so it has no condition. Its varstore
  // offset of 8 is the base of the offset sum in the legacy device test.
  b.OneOf(Question(51, 8), EFI_IFR_NUMERIC_SIZE_2).OneOfOption(74, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0).End();
  b.End();
  b.End();
  return b.FormPackage();
}

// Each record is active, and a hidden one carries LOAD_OPTION_HIDDEN as well. The legacy fields
// keep their defaults until a test fills them in.
BootOptionRecord Record(UINT16 number, const char16_t *name, bool hidden = false) {
  BootOptionRecord r;
  r.OptionNumber = number;
  r.Description = name;
  r.Attributes = LOAD_OPTION_ACTIVE | (hidden ? LOAD_OPTION_HIDDEN : 0);
  return r;
}

class OptionListBuilders : public HealthWorld {
 protected:
  void SetUp() override {
    HealthWorld::SetUp();
    // The forms' package list carries an English string package for the option names.
    fwbuild::StringPackageBuilder strings({"en-US"});
    // OrderForms names string ids up to 74, so the ids through 74 are reserved before the list is
    // built.
    strings.ReserveThrough(74);
    drivers_.push_back(std::make_unique<fakes::FakeHiiDriver>(st(), kOrderForms));
    EFI_HII_HANDLE handle = nullptr;
    ASSERT_EQ(drivers_.back()->Publish(
                  fwbuild::PackageListBuilder(kOrderForms).Add(OrderForms()).Add(strings.Packages()).Build(), &handle),
              EFI_SUCCESS);
    forms_ = (UINT64)(UINTN)handle;
    LoadSetupData({MainForms(kRootGuid)});
    // The forms list is published before this merge, which is what gives it pages in the working
    // tables for Control() to search.
    ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);
    // Option 4 is hidden, so a BootOrder row offers 1, 2 and 3 and then the marker. In the driver
    // list below, the hidden entry sits in the middle, so positions and visible rows drift apart.
    gBootOptions.Boot = {Record(1, u"Disk"), Record(2, u"USB"), Record(3, u"Network"), Record(4, u"Recovery", true)};
    gBootOptions.BootMarker = kMarker;
    gBootOptions.Driver = {Record(7, u"RAID"), Record(8, u"Hidden", true), Record(9, u"NVMe")};
    gBootOptions.DriverMarker = kMarker;
  }
  void TearDown() override {
    // The builders' own state goes first, before the base class tears down the world it was built
    // on.
    ReleaseOpcodeCopies();
    ResetBootOptionListState();
    ResetLegacyState();
    HealthWorld::TearDown();
  }

  // Looks only at pages of the forms' own list, so a question with the same id in the root form
  // set cannot match. The result points into the working tables; a missing id fails the test and
  // gives null.
  SetupControl *Control(EFI_QUESTION_ID Id) {
    for (UINTN p : PagesOf(forms_)) {
      const SetupPage *page = PageAt(gForms.Tables, p);
      for (UINTN j = 0; j < page->ControlCount; ++j) {
        SetupControl *c = ControlAt(gForms.Tables, page, j);
        if (c->QuestionId == Id) return c;
      }
    }
    ADD_FAILURE() << "no control " << Id;
    return nullptr;
  }

  // The options behind the control's question; the END that closes them is checked.
  static std::vector<Option> Options(const SetupControl *c) {
    std::vector<Option> out;
    const UINT8 *p = QuestionOpcodeOf(c);
    // Bits 0 to 6 of an opcode's second byte hold its length and the top bit marks an open scope,
    // hence the mask. The first step skips the question itself, and the loop stops at the first
    // opcode that is not an option.
    for (p += p[1] & 0x7f; p[0] == EFI_IFR_ONE_OF_OPTION_OP; p += p[1] & 0x7f) {
      Option o{};
      // Opcodes are packed with no alignment, so the 16-bit fields are copied out by memcpy. The
      // string id is at byte 2, the flags at 4, the type at 5 and the value at 6.
      std::memcpy(&o.string, p + 2, 2);
      o.flags = p[4];
      o.type = p[5];
      std::memcpy(&o.value, p + 6, 2);
      out.push_back(o);
    }
    EXPECT_EQ(p[0], EFI_IFR_END_OP);
    EXPECT_EQ(p[1] & 0x7f, 2);
    return out;
  }

  // Takes a copy before the string's memory is released. An id without a string reads as empty
  // text, so a comparison with a real name fails and a null is never dereferenced.
  std::u16string Text(UINT64 List, EFI_STRING_ID Id) {
    CHAR16 *t = GetHiiString((EFI_HII_HANDLE)(UINTN)List, Id, nullptr);
    std::u16string copy = t ? t : u"";
    FreeAndClear(&t);
    return copy;
  }

  UINT64 forms_ = 0;
};

TEST_F(OptionListBuilders, BootOrderRowsLeaveHiddenOptionsOutAndEndWithDisabled) {
  SetupControl *row = Control(51);
  ASSERT_NE(row, nullptr);
  // Position 1 of the order is USB, so the second option must carry the default flag and the
  // others none.
  ASSERT_EQ(BuildBootOptionOptions(row, 1), EFI_SUCCESS);
  const std::vector<Option> options = Options(row);
  ASSERT_EQ(options.size(), 4u);  // three visible options and "Disabled"
  const std::vector<std::u16string> names = {u"Disk", u"USB", u"Network", u"Disabled"};
  const std::vector<UINT16> values = {1, 2, 3, kMarker};
  for (UINTN i = 0; i < options.size(); ++i) {
    EXPECT_EQ(Text(forms_, options[i].string), names[i]);
    EXPECT_EQ(options[i].value, values[i]);
    EXPECT_EQ(options[i].type, EFI_IFR_TYPE_NUM_SIZE_16);
    EXPECT_EQ(options[i].flags, i == 1 ? EFI_IFR_OPTION_DEFAULT : 0) << i;
  }
  // The control keeps its own help id beside the one in the opcode, and the two must agree after
  // the question is replaced by its copy.
  EXPECT_EQ(row->HelpStringId, GetQuestionHelpId(QuestionOpcodeOf(row)));

  // The next build reuses the name strings, renewing a changed name in place.
  gBootOptions.Boot[0].Description = u"Disk 2";
  // Now built for position 0, so the default flag moves to the first option while its string id
  // stays the same.
  ASSERT_EQ(BuildBootOptionOptions(row, 0), EFI_SUCCESS);
  const std::vector<Option> again = Options(row);
  ASSERT_EQ(again.size(), 4u);
  EXPECT_EQ(again[0].string, options[0].string);
  EXPECT_EQ(Text(forms_, again[0].string), u"Disk 2");
  EXPECT_EQ(again[0].flags, EFI_IFR_OPTION_DEFAULT);
}

TEST_F(OptionListBuilders, DriverRowFlagsTheListPositionWhateverTheOrderHolds) {
  SetupControl *row = Control(51);
  // Position 2 counts the hidden entry: in {7, 8, 9} it is option 9. With 8 left out, that option
  // is the second row, so the flag is expected at index 1.
  ASSERT_EQ(BuildDriverOptionOptions(row, 2), EFI_SUCCESS);
  const std::vector<Option> options = Options(row);
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].flags, 0);
  EXPECT_EQ(options[1].value, 9);
  EXPECT_EQ(options[1].flags, EFI_IFR_OPTION_DEFAULT);
  EXPECT_EQ(options[2].value, kMarker);
}

// Disabling the first position of {1, 2, 3, 4} with 4 hidden, through the working "BootOrder".
TEST_F(OptionListBuilders, BootOrderEditKeepsHiddenEntriesInPlace) {
  // The array must reach the BootOrder index, so it gets one entry more than that index. The
  // entries before it stay zeroed.
  const UINTN count = kBootOrderVariableIndex + 1;
  gVariableCache.Working = (VariableCacheEntry *)AllocateZeroPool(sizeof(VariableCacheEntry) * count);
  gVariableCache.WorkingCount = count;
  const UINT16 order[] = {1, 2, 3, 4};
  VariableCacheEntry &entry = gVariableCache.Working[kBootOrderVariableIndex];
  entry.Bytes = (UINT8 *)AllocateZeroPool(sizeof(order));
  std::memcpy(entry.Bytes, order, sizeof(order));
  entry.Size = sizeof(order);

  UINT32 offset = 0, width = 8;
  std::vector<UINT8> value;
  // Disabling slot 0 takes out 1, moves 2 and 3 up, and puts the marker in slot 2, while hidden 4
  // stays in slot 3. The whole order comes back as bytes, which are copied into 16-bit numbers for
  // the comparison.
  ASSERT_EQ(ApplyBootOrderEdit(kMarker, &offset, &width, &value), EFI_SUCCESS);
  EXPECT_EQ(offset, 0u);
  std::vector<UINT16> written(value.size() / 2);
  std::memcpy(written.data(), value.data(), value.size());
  EXPECT_EQ(written, (std::vector<UINT16>{2, 3, kMarker, 4}));
  FreeWorkingCopy();
}

TEST_F(OptionListBuilders, LegacyRowsListTheCurrentGroupAndAddressItsSlots) {
  BootOptionRecord legacy = Record(5, u"Hard Drives");
  legacy.LegacyGroupOffset = 12;
  legacy.LegacyDevices = {{0x10, u"SATA0"}, {0x11, u"SATA1"}};
  gBootOptions.Boot.push_back(legacy);
  gLegacy.HaveCurrentGroup = TRUE;
  // The current group is named by option number, so it must equal the number of the record added
  // above for its two devices to be listed.
  gLegacy.CurrentGroupOption = 5;
  SetupControl *row = Control(51);
  ASSERT_EQ(BuildLegacyDeviceOptions(row, 1), EFI_SUCCESS);
  const std::vector<Option> options = Options(row);
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(Text(forms_, options[1].string), u"SATA1");
  EXPECT_EQ(options[1].value, 0x11);
  EXPECT_EQ(options[1].flags, EFI_IFR_OPTION_DEFAULT);
  EXPECT_EQ(options[2].value, kMarker);
  // The expected sum is 26: 8 from question 51's declaration, 12 from the record's
  // LegacyGroupOffset, and 6 more.
  EXPECT_EQ(GetQuestionOffset(QuestionOpcodeOf(row), row->HiiHandle), 8 + 12 + 6);
  // A rebuild from the copy does not move the offset again.
  ASSERT_EQ(BuildLegacyDeviceOptions(row, 0), EFI_SUCCESS);
  EXPECT_EQ(GetQuestionOffset(QuestionOpcodeOf(row), row->HiiHandle), 8 + 12 + 6);

  // With no current group there are no devices to list, and the builder reports this as an error.
  gLegacy.HaveCurrentGroup = FALSE;
  EXPECT_EQ(BuildLegacyDeviceOptions(row, 0), EFI_NOT_FOUND);
}

TEST_F(OptionListBuilders, LanguageQuestionMovesIntoTheEnginesPackageList) {
  gHiiStrings.Languages = {{"en-US", u"en-US", u"English", 0}, {"fr-FR", u"fr-FR", u"Francais", 0}};
  SetupControl *row = Control(51);
  // Read before the build, since afterwards the row's prompt id belongs to another package list
  // and can no longer be looked up under forms_.
  const std::u16string prompt = Text(forms_, GetQuestionPromptId(QuestionOpcodeOf(row)));
  ASSERT_EQ(BuildLanguageOptions(row), EFI_SUCCESS);
  const UINT64 own = (UINT64)(UINTN)gStartup.OwnHiiHandle;
  EXPECT_EQ(row->HiiHandle, own);
  const std::vector<Option> options = Options(row);
  // One row for each language and no "Disabled" row. The value is the index in Languages, so
  // French gives 1.
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(Text(own, options[1].string), u"Francais");
  EXPECT_EQ(options[1].value, 1);
  // The builder records the new string id in the language entry, which started at 0.
  EXPECT_EQ(gHiiStrings.Languages[1].NameId, options[1].string);
  EXPECT_EQ(Text(own, GetQuestionPromptId(QuestionOpcodeOf(row))), prompt);
}

TEST_F(OptionListBuilders, ConditionTestIsFoundPastNot) {
  UINT16 question = 0;
  // The output is the question that the condition tests, 51, and not the control's own id, 50.
  const UINT8 *test = GetConditionRefOpcode(Control(50), &question);
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(test[0], EFI_IFR_EQ_ID_VAL_OP);
  EXPECT_EQ(question, 51);
  EXPECT_EQ(GetConditionRefOpcode(Control(51), &question), nullptr);
}

}  // namespace
}  // namespace vexo::test
