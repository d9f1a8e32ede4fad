// The form-set parser over form sets written with IfrBuilder.
#include "FormsFixture.h"
#include "engine/forms/IfrAccessors.h"

namespace vexo::test {
namespace {

using fwbuild::IfrBuilder;
using fwbuild::Scope;

// Writes form sets as IFR bytes, runs them through the fixture's Parse and checks the pages,
// controls and variables left in gForms.Tables. Page 0 is the root page, whose controls lead to
// the form sets, and the parsed forms follow from page 1. Controls are addressed by their position
// on the page, so the order of the builder calls in RichFormSet fixes the indices that the first
// test uses. The other tests build small form sets for one rule each, down to damaged opcodes.
constexpr EFI_GUID kNameValueGuid = {0x77777777, 0x1, 0x2, {9, 9, 9, 9, 9, 9, 9, 9}};
constexpr EFI_IFR_TYPE_VALUE U16(UINT16 v) {
  EFI_IFR_TYPE_VALUE value{};
  value.u16 = v;
  return value;
}

// One form of every question kind, defaults, nested conditions and the three varstore kinds.
std::vector<UINT8> RichFormSet() {
  // A call added or moved in here shifts the control indices in the expected table and in the
  // checks after it.
  IfrBuilder b;
  b.FormSet(kTestFormSetGuid, 1, 2).GuidClass(0x1234).GuidSubClass(7).DefaultStore(3, 0).DefaultStore(4, 0x20);
  // The second argument is the varstore id. Questions name it as their third argument and
  // otherwise belong to varstore 1.
  b.VarStore(kTestFormSetGuid, 1, 443, "Setup").VarStoreEfi(kOtherFormSetGuid, 2, 7, 8, "Efi");
  b.VarStoreNameValue(kNameValueGuid, 3);
  b.Form(1, 10);
  b.Subtitle(20, 0, 0, Scope::Open).Text(21, 22, 23).End();
  b.OneOf(Question(1, 0), EFI_IFR_NUMERIC_SIZE_1)
      .OneOfOption(30, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
      .OneOfOption(31, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_8, 2)
      .OneOfOption(32, EFI_IFR_OPTION_DEFAULT_MFG, EFI_IFR_TYPE_NUM_SIZE_8, 3)
      .End();
  b.CheckBox(Question(2, 1), EFI_IFR_CHECKBOX_DEFAULT | EFI_IFR_CHECKBOX_DEFAULT_MFG);
  // The GUID opcode inside the scope is what turns an ordinary checkbox into a BoardCheckBox.
  b.CheckBox(Question(3, 2), 0, Scope::Open).Guid(kBoardCheckBoxGuid).End();
  // Default ids 0 and 0x20 are the standard and manufacturing stores declared above. Id 5 is
  // declared nowhere and must still get an entry of its own. The callback and reset flags come
  // back as control flags.
  b.Numeric(Question(4, 4, 1, EFI_IFR_FLAG_CALLBACK | EFI_IFR_FLAG_RESET_REQUIRED), EFI_IFR_NUMERIC_SIZE_2, 0, 1000, 1,
            Scope::Open)
      .Default(0, EFI_IFR_TYPE_NUM_SIZE_16, U16(500))
      .Default(0x20, EFI_IFR_TYPE_NUM_SIZE_16, U16(600))
      .Default(5, EFI_IFR_TYPE_NUM_SIZE_16, U16(700))
      .InconsistentIf(40).EqIdVal(4, 0).End()
      .End();
  // The limits are in characters of two bytes each: 20 give a width of 40, and the string's 10
  // give 20.
  b.Password(Question(5, 10), 0, 20);
  b.String(Question(6, 50), 0, 10);
  b.OrderedList(Question(7, 80), 4).OneOfOption(33, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1).End();
  b.Date(Question(8, 90), QF_DATE_STORAGE_TIME);
  b.Time(Question(9, 94));
  b.Action(Question(10, 0), 0);
  b.ResetButton(60, 61, 0);
  b.Ref(Question(11, 0), 2);
  b.NoSubmitIf(41).True().End();
  b.Rule(1).True().End();
  // Both scopes stay open around the next numeric; the two Ends after it close them.
  b.SuppressIf().EqIdVal(1, 1).GrayOutIf().EqIdVal(2, 1);
  b.Numeric(Question(12, 6, 2), EFI_IFR_NUMERIC_SIZE_1, 0, 10, 1);
  b.End().End();
  // In a name/value varstore the second argument is not an offset but the string id of the
  // variable's name, 70.
  b.Numeric(Question(13, 70, 3), EFI_IFR_NUMERIC_SIZE_4, 0, 10, 1);
  // Takes a control slot of its own, of type None, and makes the numeric after it read-only.
  b.Locked();
  b.Numeric(Question(14, 98), EFI_IFR_NUMERIC_SIZE_1, 0, 10, 1, Scope::Open).Refresh(2).End();
  b.End();
  b.Form(2, 11).Text(24, 25, 26).End();
  return b.FormPackage();
}

class FormSetParser : public FormsFixture {};

TEST_F(FormSetParser, EveryQuestionKindBecomesItsControl) {
  // Has to be in place before the parse, which looks up string 70 to name the name/value variable.
  services_.Strings[{1, 70}] = u"NvName";
  ASSERT_EQ(Parse({RichFormSet()}), EFI_SUCCESS);
  // The root page and the two forms.
  ASSERT_EQ(PageCount(gForms.Tables), 3u);
  const SetupPage *page = Page(1);
  // Options, defaults, SUPPRESS_IF, GRAY_OUT_IF and the Ends produce no control, while the checks,
  // the rule and LOCKED do.
  ASSERT_EQ(page->ControlCount, 21u);
  EXPECT_EQ(page->FormId, 1);
  EXPECT_EQ(page->TitleStringId, 10);
  EXPECT_EQ(page->ParentPageId, 0);
  EXPECT_EQ(page->PageFlags, 0u);

  struct Expected {
    ControlType type;
    UINT16 questionId;
    UINT16 width;
  };
  // In the order of the builder calls. Controls that aren't questions have id 0, except the rule,
  // which carries its rule id. The list has 4 containers of one byte each, hence width 4.
  const Expected expected[] = {
      {ControlType::Subtitle, 0, 0},      {ControlType::Text, 0, 0},          {ControlType::OneOf, 1, 1},
      {ControlType::CheckBox, 2, 1},      {ControlType::BoardCheckBox, 3, 1}, {ControlType::Numeric, 4, 2},
      {ControlType::InconsistentIf, 0, 0}, {ControlType::Password, 5, 40},    {ControlType::String, 6, 20},
      {ControlType::OrderedList, 7, 4},   {ControlType::Date, 8, 4},          {ControlType::Time, 9, 3},
      {ControlType::Action, 10, 0},       {ControlType::ResetButton, 0, 0},   {ControlType::Submenu, 11, 0},
      {ControlType::NoSubmitIf, 0, 0},    {ControlType::Rule, 1, 0},          {ControlType::Numeric, 12, 1},
      {ControlType::Numeric, 13, 4},      {ControlType::None, 0, 0},          {ControlType::Numeric, 14, 1},
  };
  for (UINTN i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const SetupControl *c = Control(1, i);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ControlType, (UINT16)expected[i].type);
    EXPECT_EQ(c->QuestionId, expected[i].questionId);
    EXPECT_EQ(c->ValueWidth, expected[i].width);
    EXPECT_EQ(c->PageIndex, 1);
    EXPECT_TRUE(c->ControlFlags & kControlParsed);
  }

  SetupControl *oneOf = Control(1, 2);
  // The options set these: value 3 carries the manufacturing flag and value 2 the standard one.
  EXPECT_EQ(ControlManufacturingDefault(oneOf)[0], 3);
  EXPECT_EQ(ControlStandardDefault(oneOf)[0], 2);
  EXPECT_EQ(oneOf->PromptStringId, 101);
  EXPECT_EQ(oneOf->HelpStringId, 201);
  SetupControl *box = Control(1, 3);
  EXPECT_EQ(ControlManufacturingDefault(box)[0], 1);
  EXPECT_EQ(ControlStandardDefault(box)[0], 1);

  SetupControl *numeric = Control(1, 5);
  // The read-only bit is in the mask so that the comparison also proves it clear.
  EXPECT_EQ(numeric->ControlFlags & (kControlInteractive | kControlResetRequired | kControlReadOnly),
            kControlInteractive | kControlResetRequired);
  ASSERT_EQ(numeric->DefaultStoreCount, 3);
  // Builds the value byte by byte, little-endian, because the defaults are stored as bytes and
  // need not be aligned.
  auto u16At = [](const UINT8 *p) { return (UINT16)(p[0] | p[1] << 8); };
  EXPECT_EQ(u16At(ControlStandardDefault(numeric)), 500);
  EXPECT_EQ(u16At(ControlManufacturingDefault(numeric)), 600);
  // From the third entry on, the store's id comes first, in two bytes, and the value follows it.
  EXPECT_EQ(u16At(ControlDefaultStoreEntry(numeric, 2)), 5);
  EXPECT_EQ(u16At(ControlDefaultStoreEntry(numeric, 2) + 2), 700);

  // The check inside the numeric's scope is its own control, its opcode its condition chain.
  const SetupControl *check = Control(1, 6);
  EXPECT_EQ(check->QuestionOpcode, 0u);
  EXPECT_EQ(IfrOpCode(ConditionChainOf(check)), EFI_IFR_INCONSISTENT_IF_OP);

  EXPECT_EQ(ControlRefreshInterval(Control(1, 10)->ControlFlags), 5u);  // date in the clock
  EXPECT_EQ(Control(1, 14)->DestinationPageId, 2);
  EXPECT_EQ(IfrOpCode(ConditionChainOf(Control(1, 16))), EFI_IFR_RULE_OP);

  // Nested conditions: the chain starts at the outermost open condition.
  const SetupControl *nested = Control(1, 17);
  EXPECT_EQ(IfrOpCode(ConditionChainOf(nested)), EFI_IFR_SUPPRESS_IF_OP);
  // This numeric comes after both Ends; a chain here would mean that a condition scope had not
  // been closed.
  EXPECT_EQ(Control(1, 18)->ConditionChain, 0u);
  EXPECT_TRUE(Control(1, 20)->ControlFlags & kControlReadOnly);  // after LOCKED
  // The opcode's interval was 2; the control reports 10.
  EXPECT_EQ(ControlRefreshInterval(Control(1, 20)->ControlFlags), 10u);

  // Varstores: buffer (taken over by the form set's own "Setup"), EFI and name/value.
  ASSERT_EQ(VariableCount(gForms.Tables), 3u);
  const SetupVariable *setup = VariableAt(gForms.Tables, 0);
  EXPECT_EQ(setup->Size, 443);
  EXPECT_EQ(std::u16string(setup->Name), u"Setup");
  EXPECT_EQ(oneOf->VariableIndex, 0u);
  // Found through the control, because a variable's index in the table is not its varstore id.
  const SetupVariable *efi = VariableAt(gForms.Tables, nested->VariableIndex);
  EXPECT_EQ(efi->VariableFlags, kVariableEfiVarStore);
  EXPECT_EQ(efi->Attributes, 7u);
  EXPECT_EQ(std::u16string(efi->Name), u"Efi");
  const SetupVariable *nameValue = VariableAt(gForms.Tables, Control(1, 18)->VariableIndex);
  EXPECT_EQ(nameValue->VariableFlags, kVariableNameValue);
  EXPECT_EQ(nameValue->NameStringId, 70);
  // A name/value varstore has no size of its own; the 4 is the width of question 13.
  EXPECT_EQ(nameValue->Size, 4);
  EXPECT_EQ(std::u16string(nameValue->Name), u"NvName");

  // GUID-opcode class and subclass, the REF's parent link and the root entry.
  EXPECT_EQ(FormSetAt(gForms.Tables, page->FormSetIndex)->Class, 0x1234);
  EXPECT_EQ(FormSetAt(gForms.Tables, page->FormSetIndex)->SubClass, 7);
  // The parent comes from question 11, the REF on form 1 that leads to form 2.
  EXPECT_EQ(Page(2)->ParentPageId, 1);
  const SetupControl *root = Control(0, 0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->ControlType, (UINT16)ControlType::Submenu);
  EXPECT_EQ(root->DestinationPageId, 1);
}

TEST_F(FormSetParser, FormSetsOutsideTheSetupClassesYieldNoPage) {
  IfrBuilder b;
  // The class list names only a GUID that is not accepted. The form sets in the other tests pass
  // no list and are parsed.
  b.FormSet(kTestFormSetGuid, 1, 2, {kOtherFormSetGuid}).Form(1, 2).Text(1, 2, 3).End();
  EXPECT_EQ(Parse({b.FormPackage()}), EFI_ABORTED);
  EXPECT_EQ(PageCount(gForms.Tables), 1u);  // the RootPage alone
}

TEST_F(FormSetParser, TheEighthRootEntryFollowsTwoBlankEntries) {
  std::vector<std::vector<UINT8>> packages;
  for (UINT32 i = 0; i < 8; ++i) {
    EFI_GUID guid = kTestFormSetGuid;
    // Gives each form set its own GUID; form id 1 repeats in all of them.
    guid.Data1 = i;
    IfrBuilder b;
    b.FormSet(guid, 1, 2).Form(1, 2).Text(1, 2, 3).End();
    packages.push_back(b.FormPackage());
  }
  ASSERT_EQ(Parse(packages), EFI_SUCCESS);
  const std::vector<UINT32> &root = gForms.Builders.RootControls;
  // Eight form sets and two blanks. Entries 0 to 6 are the first seven, 7 and 8 are empty, and the
  // eighth lands at 9.
  ASSERT_EQ(root.size(), 10u);
  EXPECT_EQ(root[7], 0u);
  EXPECT_EQ(root[8], 0u);
  EXPECT_NE(root[9], 0u);
  // Each form set has one form, so the eighth leads to page 8.
  EXPECT_EQ(Control(0, 9)->DestinationPageId, 8);
}

TEST_F(FormSetParser, ALiveFormSetHangsItsTopLevelPagesUnderTheDynamicHost) {
  // Read during the parse, so it has to be set first. No page 42 exists here; the number is only
  // recorded as the parent.
  gForms.DynamicHostPageId = 42;
  IfrBuilder b;
  b.FormSet(kTestFormSetGuid, 77, 2).Form(1, 5).Text(1, 2, 3).End();
  // The false argument marks the parse as that of a live form set.
  ASSERT_EQ(Parse({b.FormPackage()}, false), EFI_SUCCESS);
  EXPECT_EQ(Page(1)->PageFlags, kPageDynamicTopLevel | kPageHostedDynamic);
  EXPECT_EQ(Page(1)->ParentPageId, 42);
  // The page shows the form set's title, 77, and not the form's own, 5.
  EXPECT_EQ(Page(1)->TitleStringId, 77);
}

TEST_F(FormSetParser, FormMapsAndExpressionDefaults) {
  IfrBuilder b;
  b.FormSet(kTestFormSetGuid, 1, 2).VarStore(kTestFormSetGuid, 1, 16, "Setup");
  // Of the two titles the one paired with the standard form GUID is taken, 51, although it comes
  // second. The form id is 3, but the form is still page 1.
  b.FormMap(3, {{50, kOtherFormSetGuid}, {51, EFI_HII_STANDARD_FORM_GUID}});
  b.Numeric(Question(1, 0), EFI_IFR_NUMERIC_SIZE_1, 0, 9, 1, Scope::Open);
  // The first End closes the READ expression, the second the numeric.
  b.Raw(EFI_IFR_READ_OP, nullptr, 0, Scope::Open).This().End().End();
  // The standard default is a constant, which the parser can store at once. The manufacturing
  // default depends on question 1, so it can only be flagged for later evaluation.
  b.Numeric(Question(2, 1), EFI_IFR_NUMERIC_SIZE_1, 0, 9, 1, Scope::Open)
      .DefaultExpression(0, EFI_IFR_TYPE_NUM_SIZE_8).Value().Uint8(4).End().End()
      .DefaultExpression(0x20, EFI_IFR_TYPE_NUM_SIZE_8).Value().EqIdVal(1, 1).End().End()
      .End();
  b.End();
  ASSERT_EQ(Parse({b.FormPackage()}), EFI_SUCCESS);
  EXPECT_EQ(Page(1)->PageFlags, kPageStandardFormMap);
  EXPECT_EQ(Page(1)->TitleStringId, 51);
  EXPECT_TRUE(Control(1, 0)->ControlFlags & kControlStorageExpressions);
  SetupControl *byExpression = Control(1, 1);
  EXPECT_EQ(ControlStandardDefault(byExpression)[0], 4);  // a constant VALUE is a default
  EXPECT_TRUE(byExpression->ControlFlags & kControlDefaultFromExpression);
}

TEST_F(FormSetParser, MalformedOpcodesEndTheWalkWithAnError) {
  IfrBuilder b;
  b.FormSet(kTestFormSetGuid, 1, 2).Form(1, 2).Text(1, 2, 3).End();
  std::vector<UINT8> good = b.FormPackage();
  struct Case {
    const char *name;
    UINTN at;  // the byte to change
    UINT8 value;
  };
  const UINTN textLength = 1;  // the TEXT opcode's length byte
  // FORM_SET takes 23 bytes and 16 for its class GUID, FORM takes 6, so TEXT starts at byte 49 and
  // its length is byte 50.
  const UINTN textAt = 4 + 39 + 6;  // package header, FORM_SET with one class GUID, FORM
  // Length 0 would keep the walk on the same opcode for ever, and 1 is shorter than the two-byte
  // opcode header. 0x7F is the largest length that leaves the scope bit clear, and 49 + 127 lies
  // far beyond the end.
  const Case cases[] = {
      {"length 0", textAt + textLength, 0},
      {"length 1", textAt + textLength, 1},
      {"past the package", textAt + textLength, 0x7F},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ResetFormsState();
    gForms.Services = &services_;
    // A fresh copy, so that each row carries one fault only.
    std::vector<UINT8> package = good;
    // Guards the offset arithmetic: if the builder's layout changes, the test stops here instead
    // of damaging some other opcode.
    ASSERT_EQ(package[textAt], EFI_IFR_TEXT_OP);
    package[c.at] = c.value;
    EXPECT_EQ(Parse({package}), EFI_INVALID_PARAMETER);
  }
  // A FORM_MAP shorter than 22 bytes.
  ResetFormsState();
  IfrBuilder m;
  m.FormSet(kTestFormSetGuid, 1, 2);
  const UINT16 formId = 1;
  // Two bytes of payload make an opcode of 4 bytes: the form id is there, but no title and GUID
  // pair follows.
  m.Raw(EFI_IFR_FORM_MAP_OP, &formId, 2, Scope::Open).End();
  EXPECT_EQ(Parse({m.FormPackage()}), EFI_INVALID_PARAMETER);
}

}  // namespace
}  // namespace vexo::test
