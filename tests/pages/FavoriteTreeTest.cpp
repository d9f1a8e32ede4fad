// The setup tree of the favourites editor over small forms: a submenu to its own page and one to
// form 10022 stay leaves, another submenu unfolds into its page's questions, a submenu cycle
// ends, and a dynamic-list template is neither a tree row nor a favourite that resolves.
#include <gtest/gtest.h>

#include <vector>

#include "pages/PagesState.h"
#include "pages/favorites/FavoritesEditor.h"
#include "pages/forms/FormPageNodes.h"
#include "toolkit/EngineRowsWorld.h"
#include "toolkit/nodes/StaticItemData.h"

namespace vexo::test {
namespace {

using namespace toolkit;

enum : EFI_QUESTION_ID {
  kToMain = 40,
  kCheck = 41,
  kToItself = 42,
  kToLeafForm = 43,
  kToSub = 44,
  kLeafCheck = 46,
  kSubCheck = 47,
  kBackToMain = 48,
};
constexpr UINT16 kMainForm = 10004, kLeafForm = 10022, kSubForm = 10050;

std::vector<UINT8> TreeForms() {
  fwbuild::IfrBuilder b;
  b.FormSet(MAIN_FORM_SET_GUID, 1, 2);
  for (UINT32 i = 1; i < kVariableCount; ++i) b.VarStore(kListVariableGuid, (EFI_VARSTORE_ID)i, 16, ListVariableName(i));
  b.Form(10001, 10).Ref(Question(kToMain, 0), kMainForm);
  b.End();
  b.Form(10003, 10).Subtitle(11);
  b.End();
  b.Form(kMainForm, 10);
  b.CheckBox(Question(kCheck, 0, kPlainVariable));
  b.Ref(Question(kToItself, 0), kMainForm);
  b.Ref(Question(kToLeafForm, 0), kLeafForm);
  b.Ref(Question(kToSub, 0), kSubForm);
  b.Numeric(Question(kBootCountQuestion, 0, 11), EFI_IFR_NUMERIC_SIZE_2, 0, 100, 1);
  b.SuppressIf().EqIdVal(kBootCountQuestion, 0xFFFF);
  b.OneOf(Question(kBootTemplateQuestion, 0, 7), EFI_IFR_NUMERIC_SIZE_2).OneOfOption(12, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0).End();
  b.End();
  b.End();
  b.Form(kLeafForm, 10).CheckBox(Question(kLeafCheck, 2, kPlainVariable));
  b.End();
  b.Form(kSubForm, 10).CheckBox(Question(kSubCheck, 3, kPlainVariable));
  b.Ref(Question(kBackToMain, 0), kMainForm);
  b.End();
  b.End();
  return b.FormPackage();
}

class FavoriteTree : public EngineRowsWorld {
 protected:
  std::vector<UINT8> Forms() override { return TreeForms(); }
  void TearDown() override {
    for (LayoutNode *row = root_.FirstChild; row != nullptr;) {
      LayoutNode *next = row->NextSibling;
      pages::FreeNodeTree(row);
      row = next;
    }
    EngineRowsWorld::TearDown();
  }
  static EFI_QUESTION_ID QuestionOf(const LayoutNode *row) {
    const QuestionItemData *item = QuestionItemOf(row->Descriptor);
    return item != nullptr ? ((const SetupControl *)(UINTN)item->Control)->QuestionId : 0;
  }
  static std::vector<EFI_QUESTION_ID> Rows(const LayoutNode *parent) {
    std::vector<EFI_QUESTION_ID> out;
    for (const LayoutNode *row = parent->FirstChild; row != nullptr; row = row->NextSibling) out.push_back(QuestionOf(row));
    return out;
  }
  static LayoutNode *Row(LayoutNode *parent, EFI_QUESTION_ID id) {
    for (LayoutNode *row = parent->FirstChild; row != nullptr; row = row->NextSibling) {
      if (QuestionOf(row) == id) return row;
    }
    return nullptr;
  }
  LayoutNode root_{};
};

TEST_F(FavoriteTree, SubmenusUnfoldExceptToTheirOwnPageAndLeafFormsAndACycleEnds) {
  const SetupPage *main = FindPageByFormId(kMainForm);
  ASSERT_NE(main, nullptr);
  pages::AddQuestionRows(&root_, main);

  // The template is no row; the numeric of its list is.
  EXPECT_EQ(Rows(&root_), (std::vector<EFI_QUESTION_ID>{kCheck, kToItself, kToLeafForm, kToSub, kBootCountQuestion}));
  for (EFI_QUESTION_ID leaf : {kToItself, kToLeafForm}) {
    SCOPED_TRACE(leaf);
    LayoutNode *row = Row(&root_, leaf);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->FirstChild, nullptr);
    EXPECT_EQ(QuestionItemOf(row->Descriptor)->Expandable, 0);
  }
  LayoutNode *sub = Row(&root_, kToSub);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(QuestionItemOf(sub->Descriptor)->Expandable, 1);
  // The sub-page's way back to the main page is on the path: a leaf, so the cycle ends.
  EXPECT_EQ(Rows(sub), (std::vector<EFI_QUESTION_ID>{kSubCheck, kBackToMain}));
  EXPECT_EQ(Row(sub, kBackToMain)->FirstChild, nullptr);
}

TEST_F(FavoriteTree, ATemplatesReferenceDoesNotResolve) {
  const pages::QuestionRef check{kCheck, 0, kMainForm}, templ{kBootTemplateQuestion, 0, kMainForm},
      missing{kCheck, 0, 10999};
  ASSERT_NE(pages::ResolveFavorite(check), nullptr);
  EXPECT_EQ(pages::ResolveFavorite(check)->QuestionId, kCheck);
  EXPECT_EQ(pages::ResolveFavorite(templ), nullptr);
  EXPECT_EQ(pages::ResolveFavorite(missing), nullptr);
}

}  // namespace
}  // namespace vexo::test
