// The scan of the main form set's prompts for the query, and the live question rows of its
// matches under the result list, built by the form pages' own row builder.
#include <uefi/Ifr.h>
#include <uefi/Uefi.h>

#include <algorithm>

#include "engine/core/Memory.h"
#include "engine/forms/ControlConditions.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/IfrWalk.h"
#include "engine/forms/MainFormSet.h"
#include "engine/hii/HiiStrings.h"
#include "pages/PagesState.h"
#include "pages/forms/FormPageNodes.h"
#include "pages/forms/FormPages.h"
#include "pages/search/SearchLayout.h"
#include "pages/search/SearchPage.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/NodeWidgets.h"

namespace vexo::pages {
namespace {

constexpr EFI_STRING_ID kNoString = 0xFFFF;
constexpr UINT8 kBindMode = 1;

SearchState &State() { return gPages.Search; }

// Letters a to z become capitals; every other character stays.
CHAR16 Upper(CHAR16 C) { return C >= u'a' && C <= u'z' ? (CHAR16)(C - 32) : C; }

VOID UpperCaseInPlace(CHAR16 *Text) {
  for (; Text != nullptr && *Text != 0; ++Text) *Text = Upper(*Text);
}

BOOLEAN IsSearchedType(const SetupControl *Control) {
  switch ((ControlType)Control->ControlType) {
    case ControlType::OneOf:
    case ControlType::CheckBox:
    case ControlType::Numeric:
    case ControlType::String: return TRUE;
    default: return FALSE;
  }
}

// A page counts only with a HII handle, a form id and membership in the main form set, which is
// decided by the GUID of its form set record. Forms on the excluded list drop out last.
BOOLEAN IsSearchedPage(const SetupPage *Page) {
  if (Page == nullptr || Page->HiiHandle == 0 || Page->FormId == 0) return FALSE;
  const FormSetRecord *set = FormSetAt(gForms.Tables, Page->FormSetIndex);
  if (set == nullptr || !(set->FormSetGuid == MAIN_FORM_SET_GUID)) return FALSE;
  const std::span<const UINT16> excluded = SearchExcludedForms();
  return std::find(excluded.begin(), excluded.end(), Page->FormId) == excluded.end();
}

// These opcodes carry a question id themselves. A condition made only of constants matches none of
// them and does not keep a question out of the search.
BOOLEAN TestsAQuestion(UINT8 Op) {
  return Op == EFI_IFR_EQ_ID_VAL_OP || Op == EFI_IFR_EQ_ID_ID_OP || Op == EFI_IFR_EQ_ID_VAL_LIST_OP ||
         Op == EFI_IFR_QUESTION_REF1_OP;
}

// Whether a suppress-if or gray-out-if around the question tests another question: such a
// question comes and goes with that one, so the search never offers it.
BOOLEAN HasQuestionCondition(const SetupControl *Control) {
  // A question id reported by the accessor settles the matter at once. The walk below looks for
  // tests in conditions for which it reports none.
  if (GetConditionQuestionId(Control, nullptr) != kNoConditionValue) return TRUE;
  const UINT8 *question = QuestionOpcodeOf(Control);
  const UINT8 *cond = ConditionChainOf(Control);
  const UINT8 *end = FindOpcodeLimit(cond);
  // Steps from the start of the condition chain towards the question's own opcode, and stops early
  // at an opcode that does not fit before the limit.
  while (cond != nullptr && question != nullptr && cond < question && IfrOpcodeFits(cond, end)) {
    const UINT8 op = IfrOpCode(cond);
    if (op == EFI_IFR_SUPPRESS_IF_OP || op == EFI_IFR_GRAY_OUT_IF_OP) {
      BOOLEAN tests = FALSE;
      IfrWalkScope(cond, end, [&](const UINT8 *q, UINTN) {
        // The variable is overwritten for each opcode, so the walk has to end at the first hit;
        // returning TRUE asks for that. Otherwise a later opcode could set it back to FALSE.
        tests = TestsAQuestion(IfrOpCode(q));
        return tests == TRUE;
      });
      if (tests) return TRUE;
    }
    const UINTN length = GetConditionLength(cond, end);
    // A length of zero would keep the loop on the same opcode forever.
    if (length == 0) break;
    cond += length;
  }
  return FALSE;
}

// The prompt in English, else in the current language; null when neither has it.
CHAR16 *ReadPrompt(const SetupControl *Control) {
  // The caller owns the returned string and frees it.
  const EFI_STRING_ID id = GetQuestionPromptId(QuestionOpcodeOf(Control));
  const auto package = (EFI_HII_HANDLE)(UINTN)Control->HiiHandle;
  CHAR16 *text = GetHiiString(package, id, u"en-US");
  if ((text == nullptr || text[0] == 0) && id != kNoString) {
    FreeAndClear(&text);
    text = GetHiiString(package, id, nullptr);
  }
  // An empty string becomes null as well, so the scan needs only one test to skip a question
  // without a prompt.
  if (text != nullptr && text[0] == 0) FreeAndClear(&text);
  return text;
}

// The control of the result on its page: the first whose question key and second key match.
SetupControl *FindResultControl(const QuestionRef &Result) {
  // A result holds keys instead of a pointer, so the control is looked up again through its form
  // each time the rows are built.
  const SetupPage *page = toolkit::FindPageByFormId(Result.FormId);
  if (page == nullptr) return nullptr;
  for (UINT32 j = 0; j < page->ControlCount; ++j) {
    SetupControl *control = ControlAt(gForms.Tables, page, j);
    if (control != nullptr && control->QuestionId == Result.QuestionKey &&
        control->DevicePathStringId == Result.SecondKey) {
      return control;
    }
  }
  return nullptr;
}

LayoutNode *ResultList() { return toolkit::FindNodeById(SearchPageRoot(), kSearchResultListStyle); }

}  // namespace

// Tries every start position in the prompt. With "Boot Mode" and "MO", positions 0 to 4 fail on
// the first character; at 5, "Mo" folds to "MO", the index reaches the query's terminator and the
// result is TRUE. An empty query returns FALSE, as it would otherwise match every prompt that has
// text. Letters outside a to z have to match exactly.
BOOLEAN SearchPromptMatches(const CHAR16 *Prompt, const CHAR16 *UpperQuery) {
  if (Prompt == nullptr || UpperQuery == nullptr || UpperQuery[0] == 0) return FALSE;
  for (const CHAR16 *start = Prompt; *start != 0; ++start) {
    UINTN i = 0;
    while (UpperQuery[i] != 0 && start[i] != 0 && Upper(start[i]) == UpperQuery[i]) ++i;
    if (UpperQuery[i] == 0) return TRUE;
  }
  return FALSE;
}

// Walks every page and its controls, with the tests on type and condition before the prompt string
// is read. The old results are dropped first, so a failed allocation leaves a count of 0 and no
// block.
EFI_STATUS CollectSearchMatches() {
  SearchState &search = State();
  FreeAndClear(&search.Results);
  search.ResultCount = 0;
  search.Results = static_cast<QuestionRef *>(AllocateZeroPool(kSearchResultRoom * sizeof(QuestionRef)));
  if (search.Results == nullptr) return EFI_OUT_OF_RESOURCES;
  // SearchPromptMatches folds only the prompt, so the query must be in capitals before the first
  // comparison. The edit box works on the same buffer, so its text changes too.
  UpperCaseInPlace(search.Query);
  const UINT32 pages = PageCount(gForms.Tables);
  for (UINT32 i = 0; i < pages; ++i) {
    const SetupPage *page = PageAt(gForms.Tables, i);
    if (!IsSearchedPage(page)) continue;
    for (UINT32 j = 0; j < page->ControlCount; ++j) {
      const SetupControl *control = ControlAt(gForms.Tables, page, j);
      if (control == nullptr || !IsSearchedType(control)) continue;
      if (HasQuestionCondition(control)) continue;
      CHAR16 *prompt = ReadPrompt(control);
      if (prompt == nullptr) continue;
      const BOOLEAN match = SearchPromptMatches(prompt, search.Query);
      // Freed before the match is tested, so that both outcomes release it.
      FreeAndClear(&prompt);
      if (!match) continue;
      // The scan stops when the results are full.
      if (search.ResultCount == kSearchResultRoom) return EFI_SUCCESS;
      // The initializer order has to follow QuestionRef: question key, second key, form id.
      // FindResultControl compares exactly these.
      search.Results[search.ResultCount++] = {control->QuestionId, control->DevicePathStringId, page->FormId};
    }
  }
  return EFI_SUCCESS;
}

VOID BuildSearchResultRows(LayoutNode *List) {
  SearchState &search = State();
  if (List == nullptr || search.ResultCount == 0 || search.Results == nullptr) return;
  // Rows runs parallel to Results. The block starts zeroed, so a result that gets no row keeps a
  // null entry, which FreeSearchResultRows skips.
  search.Rows = static_cast<LayoutNode **>(AllocateZeroPool(search.ResultCount * sizeof(LayoutNode *)));
  if (search.Rows == nullptr) return;
  // The rows need a count of their own: LeaveSearchPage sets ResultCount to 0 before it frees
  // them, and a loop over that count would free none.
  search.RowCount = search.ResultCount;
  for (UINTN i = 0; i < search.ResultCount; ++i) {
    const QuestionRef &result = search.Results[i];
    SetupControl *control = FindResultControl(result);
    if (control == nullptr || GetConditionQuestionId(control, nullptr) == 0xFFFF) continue;
    // AddQuestionRow reports only success or failure, so the last child is noted beforehand in
    // order to find the new one after it.
    LayoutNode *last = List->FirstChild;
    while (last != nullptr && last->NextSibling != nullptr) last = last->NextSibling;
    const BOOLEAN built = AddQuestionRow(List, control, result.FormId, QuestionRowUse::SearchResult);
    // The row is the list's new last child, whole or as far as it could be built.
    LayoutNode *row = last != nullptr ? last->NextSibling : List->FirstChild;
    // Stored even when the build failed, so that a partly built row is freed with the others; only
    // then does the loop stop.
    search.Rows[i] = row;
    if (!built) break;
  }
  ApplySearchStyleTable(List);
}

// Can be called repeatedly: the first call clears the pointer and the count, and a second finds
// nothing to do. If the list is gone, the rows are still freed, only without being unlinked.
VOID FreeSearchResultRows() {
  SearchState &search = State();
  LayoutNode *list = ResultList();
  // The widgets are detached while the row nodes still exist, before the loop frees those nodes.
  if (list != nullptr && list->FirstChild != nullptr && list->Widget != nullptr) toolkit::DetachNodeWidgets(list);
  for (UINTN i = 0; search.Rows != nullptr && i < search.RowCount; ++i) {
    LayoutNode *row = search.Rows[i];
    if (row == nullptr) continue;
    if (list != nullptr) toolkit::RemoveChildNode(list, row);
    FreeNodeTree(row);
  }
  FreeAndClear(&search.Rows);
  search.RowCount = 0;
}

VOID RefreshSearchResults() {
  LayoutNode *list = ResultList();
  if (list == nullptr) return;
  FreeSearchResultRows();
  BuildSearchResultRows(list);
  // Widgets are made only when the result area has one itself, that is, when the page is on
  // display. Otherwise the rows stay plain nodes.
  if (list->Parent != nullptr && list->Parent->Widget != nullptr) {
    toolkit::CreateNodeWidgets(list);
    toolkit::BindNodeTree(list, kBindMode);
    toolkit::gToolkit.Pages.WidgetTreeChanged = TRUE;
  }
}

}  // namespace vexo::pages
