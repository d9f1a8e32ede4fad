// The generated large form sets: through the driver's parser they give one control per
// question on its own form, bound to its varstore and offset, with its conditions and defaults.
#include "FormsFixture.h"
#include "engine/forms/IfrAccessors.h"
#include "fwbuild/hii/FormSetGenerator.h"
#include "fwbuild/setupdata/SetupDataWriter.h"

#include <map>
#include <set>

namespace vexo::test {
namespace {

class FormSetGenerator : public FormsFixture {};

TEST_F(FormSetGenerator, EveryQuestionBecomesAControlWithItsVariableConditionAndDefaults) {
  fwbuild::GeneratedFormSetOptions options;
  options.formSetGuid = kTestFormSetGuid;
  options.variableGuid = kOtherFormSetGuid;
  options.questions = 301;
  options.questionsPerForm = 50;
  options.variables = 3;
  const fwbuild::GeneratedFormSet set = fwbuild::GenerateFormSet(options);
  ASSERT_EQ(set.forms, 7u);
  ASSERT_EQ(set.variableNames.size(), 3u);
  // Widths 1, 2, 1 repeat, so each of the three stores takes one kind: 101 + 100 * 2 + 100.
  EXPECT_EQ(set.variableSizes, (std::vector<UINT16>{101, 200, 100}));

  fwbuild::SetupDataInput input;
  const EFI_GUID root = {0xABCD, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  ASSERT_EQ(fwbuild::BuildSetupDataFromForms({set.formPackage}, root, &input), EFI_SUCCESS);
  const EngineTables &t = gForms.Tables;

  std::map<UINT16, const SetupControl *> questions;
  std::set<UINT16> forms;
  UINT32 submenus = 0, conditioned = 0;
  for (UINTN i = 1; i < PageCount(t); ++i) {
    const SetupPage *page = PageAt(t, i);
    for (UINT32 j = 0; j < page->ControlCount; ++j) {
      const SetupControl *c = ControlAt(t, page, j);
      ASSERT_NE(c, nullptr);
      if (c->ControlType == (UINT16)ControlType::Submenu) {
        ++submenus;
        continue;
      }
      forms.insert(page->FormId);
      questions[c->QuestionId] = c;
      if (ConditionChainOf(c) != nullptr) ++conditioned;
    }
  }
  EXPECT_EQ(submenus, set.forms);
  EXPECT_EQ(forms.size(), set.forms);
  ASSERT_EQ(questions.size(), 301u);
  EXPECT_EQ(conditioned, set.conditions);
  EXPECT_GT(set.conditions, 100u);

  // Kinds and offsets: each store's offsets grow by its kind's width.
  struct Case {
    UINT16 id;
    ControlType type;
    UINT16 width;
    UINT16 offset;
  };
  for (const Case &k : {Case{1, ControlType::OneOf, 1, 0}, Case{2, ControlType::Numeric, 2, 0},
                        Case{3, ControlType::CheckBox, 1, 0}, Case{5, ControlType::Numeric, 2, 2},
                        Case{301, ControlType::OneOf, 1, 100}}) {
    SCOPED_TRACE(k.id);
    const SetupControl *c = questions[k.id];
    EXPECT_EQ(c->ControlType, (UINT16)k.type);
    EXPECT_EQ(c->ValueWidth, k.width);
    EXPECT_EQ(GetQuestionOffset(QuestionOpcodeOf(c), c->HiiHandle), k.offset);
  }
  // The numeric of index 1 has standard default 1 and manufacturing 2 (stored manufacturing first).
  const UINT8 *values = reinterpret_cast<const UINT8 *>(questions[2] + 1);
  EXPECT_EQ(std::vector<UINT8>(values, values + 4), (std::vector<UINT8>{2, 0, 1, 0}));
  EXPECT_NE(questions[1]->VariableIndex, questions[2]->VariableIndex);
  EXPECT_EQ(questions[1]->VariableIndex, questions[301]->VariableIndex);
}

}  // namespace
}  // namespace vexo::test
