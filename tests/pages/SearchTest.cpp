// F9 in a graphical session on the demo board, typed on real keys: the two-character rule, the
// matches of "cpu" in any case without the questions under a question-testing condition, the
// one "Not Found" box, a value changed in a result row, F9 on the page, and the way back.
#include <uefi/SimpleText.h>

#include <set>

#include "DialogSession.h"
#include "engine/core/Memory.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/hii/HiiStrings.h"
#include "lib/Utf16.h"
#include "pages/PagesState.h"
#include "pages/search/SearchPage.h"
#include "toolkit/input/FocusManager.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/nodes/EngineRows.h"

using namespace vexo;
using namespace vexo::pages;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

const std::string kTooShort = "A query requires a minimum of two characters.";

class Search : public DialogSession {
 protected:
  static CView *Focused() {
    CFocusManager *focus = GetFocusManager();
    return focus != nullptr ? focus->GetFocusedView() : nullptr;
  }
  static bool OnSearchPage() { return SearchPageRoot() != nullptr && gToolkit.Pages.ShownRoot == SearchPageRoot(); }
  static bool BoxShown() { return MessageBoxRoot() != nullptr && gToolkit.Pages.ShownRoot == MessageBoxRoot(); }
  // The English prompts of the results, in result order.
  static std::vector<std::string> ResultPrompts() {
    std::vector<std::string> prompts;
    const SearchState &search = gPages.Search;
    for (UINTN i = 0; i < search.ResultCount; ++i) {
      const QuestionRef &r = search.Results[i];
      const SetupPage *page = FindPageByFormId(r.FormId);
      for (UINT32 j = 0; page != nullptr && j < page->ControlCount; ++j) {
        const SetupControl *c = ControlAt(gForms.Tables, page, j);
        if (c->QuestionId != r.QuestionKey || c->DevicePathStringId != r.SecondKey) continue;
        const EFI_STRING_ID prompt = GetQuestionPromptId(QuestionOpcodeOf(c));
        CHAR16 *text = GetHiiString((EFI_HII_HANDLE)(UINTN)c->HiiHandle, prompt, u"en-US");
        prompts.push_back(text != nullptr ? Utf16ToUtf8(std::u16string_view((const char16_t *)text)) : "");
        FreeAndClear(&text);
        break;
      }
    }
    return prompts;
  }
  // Opens the search on the frame and types the query and Enter.
  // One key a pass, as a person types.
  Steps Keys(const std::u16string &text) {
    Steps steps;
    for (char16_t c : text) steps.push_back([this, c] { Key(0, c); });
    return steps;
  }
  Steps Query(const std::u16string &query) {
    return Join(
        {{[this] { Key(SCAN_F9); }}, Idle(2), Keys(query), {[this] { Key(0, CHAR_CARRIAGE_RETURN); }}, Idle(3)});
  }
  // Clicks the middle of the node's view.
  void ClickNode(const LayoutNode *node) {
    CView *view = node != nullptr && node->Widget != nullptr ? node->Widget->GetView() : nullptr;
    ASSERT_NE(view, nullptr);
    Click(view->GetAbsoluteX() + view->GetWidth() / 2, view->GetAbsoluteY() + view->GetHeight() / 2);
  }
};

struct RuleCase {
  const char *name;
  const char16_t *query;
  bool refused;
};

class SearchRule : public Search, public ::testing::WithParamInterface<RuleCase> {};

// A refused query shows its message once and the page again; any other is scanned.
TEST_P(SearchRule, RefusesAnEmptyQueryAndOneLetterButSearchesADigit) {
  const RuleCase &c = GetParam();
  bool tooShort = false, scanned = false, pageAgain = false;
  const Steps steps = Join({
      {[&] { PassUntilIdle(); }},
      Query(c.query),
      {[&] {
        tooShort = BoxShown() && Shows(kTooShort);
        scanned = gPages.Search.Results != nullptr;
        Key(0, CHAR_CARRIAGE_RETURN);  // closes the box, when there is one
      }},
      Idle(3),
      {[&] { pageAgain = OnSearchPage(); }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  AfterEachPass({});
  EXPECT_EQ(tooShort, c.refused) << Dump();
  EXPECT_EQ(scanned, !c.refused);
  EXPECT_TRUE(pageAgain);
}

INSTANTIATE_TEST_SUITE_P(Queries, SearchRule,
                         ::testing::Values(RuleCase{"Empty", u"", true}, RuleCase{"OneLetter", u"a", true},
                                           RuleCase{"OneDigit", u"7", false}, RuleCase{"TwoLetters", u"ab", false}),
                         [](const auto &info) { return std::string(info.param.name); });

class SearchCase : public Search, public ::testing::WithParamInterface<const char16_t *> {};

// Every case of cpu finds the same questions: each prompt holds CPU, and the voltage that is
// greyed out by a condition on the voltage mode is not among them.
TEST_P(SearchCase, FindsCpuInAnyCaseWithoutConditionedQuestions) {
  std::vector<std::string> prompts;
  UINTN rows = 0;
  const Steps steps = Join({
      {[&] { PassUntilIdle(); }},
      Query(GetParam()),
      {[&] {
        prompts = ResultPrompts();
        for (UINTN i = 0; i < gPages.Search.RowCount; ++i) {
          if (gPages.Search.Rows[i] != nullptr && gPages.Search.Rows[i]->Widget != nullptr) ++rows;
        }
      }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  AfterEachPass({});
  const std::set<std::string> found(prompts.begin(), prompts.end());
  EXPECT_TRUE(found.count("CPU Core Ratio")) << ::testing::PrintToString(prompts);
  EXPECT_TRUE(found.count("CPU Core Voltage Mode"));
  EXPECT_FALSE(found.count("CPU Core Voltage"));
  for (const std::string &p : prompts) EXPECT_NE(p.find("CPU"), std::string::npos) << p;
  EXPECT_EQ(rows, prompts.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchCase, ::testing::Values(u"cpu", u"CPU", u"cPu"));

// Matching folds a to z only: an accented letter matches itself in the same case.
TEST(SearchPrompt, FoldsOnlyTheLettersAToZ) {
  struct Case {
    const char16_t *prompt, *upperQuery;
    bool match;
  } cases[] = {
      {u"CPU Core Ratio", u"CPU", true},       {u"the cpu fan", u"CPU", true},
      {u"Cpu", u"CPU", true},                  {u"CP U", u"CPU", false},
      {u"Caf\u00e9 mode", u"CAF\u00e9", true}, {u"Caf\u00e9 mode", u"CAF\u00c9", false},
      {u"CAF\u00c9", u"CAF\u00e9", false},     {u"Ratio 7", u"7", true},
      {u"", u"CPU", false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(SearchPromptMatches((const CHAR16 *)c.prompt, (const CHAR16 *)c.upperQuery), c.match)
        << Utf16ToUtf8(std::u16string_view(c.prompt));
  }
}

// "xyz" run by OK shows one "Not Found" box with the query in capitals: OK's Enter on the
// query box is the one run.
TEST_F(Search, AnUnmatchedQueryShowsNotFoundOnce) {
  bool told = false, pageAgain = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        Key(SCAN_F9);
      }},
      Idle(2),
      Keys(u"xyz"),
      {[&] { ClickNode(FindNodeById(SearchPageRoot(), 18)); }},  // OK
      Idle(3),
      {[&] {
        told = BoxShown() && Shows("Not Found") && Shows("Your Search 'XYZ' did not match any results.");
        Key(0, CHAR_CARRIAGE_RETURN);
      }},
      Idle(3),
      {[&] {
        pageAgain = OnSearchPage();
        if (BoxShown()) Key(0, CHAR_CARRIAGE_RETURN);  // a second box ends too
      }},
      Idle(3),
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  AfterEachPass({});
  EXPECT_TRUE(told) << Dump();
  EXPECT_TRUE(pageAgain);
}

// The ratio typed into its result row is the setting the form page changes, and back on the
// frame the save confirmation lists it.
TEST_F(Search, ChangesASettingFromItsResultRow) {
  bool oneRow = false, listed = false;
  UINT8 ratio = 0;
  const Steps steps = Join({
      {[&] { PassUntilIdle(); }},
      Query(u"core ratio"),
      {[&] {
        oneRow = gPages.Search.ResultCount == 1 && gPages.Search.Rows != nullptr && gPages.Search.Rows[0] != nullptr;
        const LayoutNode *row = oneRow ? gPages.Search.Rows[0] : nullptr;
        const LayoutNode *value = row != nullptr && row->FirstChild != nullptr ? row->FirstChild->NextSibling : nullptr;
        ClickNode(value);
      }},
      Idle(2),
      Keys(u"\b\b\b40\r"),
      Idle(3),
      {[&] {
        ratio = Working(board::setup::CpuCoreRatio);
        Key(SCAN_ESC);
      }},
      Idle(3),
      {[&] { Key(SCAN_F10); }},
      Idle(3),
      {[&] {
        for (const std::string &t : Texts()) {
          if (t.rfind("CPU Core Ratio [", 0) == 0 && t.size() > 6 && t.substr(t.size() - 6) == "->[40]") listed = true;
        }
        Key(SCAN_ESC);
      }},
      Idle(3),
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  AfterEachPass({});
  EXPECT_TRUE(oneRow);
  EXPECT_EQ(ratio, 40);
  EXPECT_TRUE(listed);
}

enum class Leave { Exit, Esc };
class SearchLeave : public Search, public ::testing::WithParamInterface<Leave> {};

// Neither the page ticks nor F9 take the search page away; Exit and Esc go back to the page
// and the focus the search was opened from.
TEST_P(SearchLeave, ReturnsToThePageAndFocusItCameFrom) {
  LayoutNode *frame = nullptr, *searchRoot = nullptr;
  CView *focus = nullptr;
  bool kept = false, back = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        frame = gToolkit.Pages.ShownRoot;
        focus = Focused();
      }},
      Query(u"cpu"),
      {[&] { Advance(2500); }},  // the page ticks go by
      {[&] {
        searchRoot = SearchPageRoot();
        Key(SCAN_F9);
      }},
      Idle(2),
      {[&] {
        kept = SearchPageRoot() == searchRoot && OnSearchPage() && gPages.Search.ResultCount > 0;
        if (GetParam() == Leave::Esc) {
          Key(SCAN_ESC);
        } else {
          ClickNode(FindNodeById(SearchPageRoot(), 19));  // Exit
        }
      }},
      Idle(3),
      {[&] { back = gToolkit.Pages.ShownRoot == frame && Focused() == focus && gPages.Search.Query == nullptr; }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  AfterEachPass({});
  EXPECT_TRUE(kept);
  EXPECT_TRUE(back) << Dump();
}

INSTANTIATE_TEST_SUITE_P(Ways, SearchLeave, ::testing::Values(Leave::Exit, Leave::Esc),
                         [](const auto &info) { return std::string(info.param == Leave::Exit ? "Exit" : "Esc"); });

}  // namespace
