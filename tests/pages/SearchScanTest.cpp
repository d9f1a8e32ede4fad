// The search's scan over a small main form set: a prompt is found on a searched form, and the
// same prompt is never found on an excluded form or under a suppress-if or gray-out-if that
// tests a question.
#include <set>

#include "engine/core/Memory.h"
#include "pages/PagesState.h"
#include "pages/search/SearchPage.h"
#include "toolkit/EngineRowsWorld.h"

namespace vexo::test {
namespace {

constexpr EFI_QUESTION_ID kLanguageQuestion = 31;  // its prompt is string 131, "System Language"
constexpr UINT16 kSearchedForm = 10003, kExcludedForm = 10075, kConditionedForm = 10004, kGreyedForm = 10009;

class SearchScan : public EngineRowsWorld {
 protected:
  std::vector<UINT8> Forms() override {
    fwbuild::IfrBuilder b;
    b.FormSet(MAIN_FORM_SET_GUID, 1, 2);
    for (UINT32 i = 1; i < kVariableCount; ++i) {
      b.VarStore(kListVariableGuid, (EFI_VARSTORE_ID)i, 16, ListVariableName(i));
    }
    b.Form(kSearchedForm, 10);
    b.CheckBox(Question(kLanguageQuestion, 0, kPlainVariable));
    b.CheckBox(Question(kTrailingQuestion, 1, kPlainVariable));
    b.End();
    b.Form(kExcludedForm, 10);
    b.CheckBox(Question(kLanguageQuestion, 2, kPlainVariable));
    b.End();
    b.Form(kConditionedForm, 10);
    b.SuppressIf().EqIdVal(kTrailingQuestion, 1);
    b.CheckBox(Question(kLanguageQuestion, 3, kPlainVariable));
    b.End();
    b.End();
    b.Form(kGreyedForm, 10);
    b.GrayOutIf().EqIdVal(kTrailingQuestion, 0).Not();
    b.CheckBox(Question(kLanguageQuestion, 4, kPlainVariable));
    b.End();
    b.End();
    b.End();
    return b.FormPackage();
  }
  void TearDown() override {
    pages::ReleaseSearchPage();
    EngineRowsWorld::TearDown();
  }
  std::set<UINT16> Scan(const std::u16string &query) {
    pages::SearchState &search = pages::gPages.Search;
    FreeAndClear(&search.Query);
    search.Query = static_cast<CHAR16 *>(AllocateZeroPool((pages::kSearchQueryChars + 1) * sizeof(CHAR16)));
    for (size_t i = 0; i < query.size() && i < pages::kSearchQueryChars; ++i) search.Query[i] = query[i];
    EXPECT_EQ(pages::CollectSearchMatches(), EFI_SUCCESS);
    std::set<UINT16> forms;
    for (UINTN i = 0; i < search.ResultCount; ++i) {
      EXPECT_EQ(search.Results[i].QuestionKey, kLanguageQuestion);
      forms.insert(search.Results[i].FormId);
    }
    return forms;
  }
};

TEST_F(SearchScan, FindsThePromptOnlyOnSearchedFormsWithoutQuestionConditions) {
  EXPECT_EQ(Scan(u"language"), std::set<UINT16>{kSearchedForm});
  EXPECT_EQ(std::u16string((const char16_t *)pages::gPages.Search.Query), u"LANGUAGE");  // upper-cased in place
  EXPECT_TRUE(Scan(u"languages").empty());
}

}  // namespace
}  // namespace vexo::test
