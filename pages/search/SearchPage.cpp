// The search page's life: opened by F9 or a "Search(F9)" button over the frame or the
// dashboard, the query run by the query box's Enter (OK performs that Enter), the messages for
// a refused or unmatched query, and the way back.
#include "pages/search/SearchPage.h"

#include <uefi/SimpleText.h>

#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "engine/format/WideFormat.h"
#include "engine/text/EngineAction.h"
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/dialogs/MessageBox.h"
#include "pages/search/SearchLayout.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/view/Widget.h"

namespace vexo::pages {
namespace {

using toolkit::gToolkit;

constexpr CHAR16 kTooShort[] = u"A query requires a minimum of two characters.";
constexpr CHAR16 kNotFoundTitle[] = u"Not Found";
// The fixed words of the no-match text take 41 characters and the query at most 32, so 73 and the
// terminator fit. A longer query limit or message has to be checked against this size.
constexpr UINTN kNoMatchChars = 100;  // the text's buffer, terminator included

SearchState &State() { return gPages.Search; }

LayoutNode *QueryNode() { return toolkit::FindNodeById(SearchPageRoot(), kSearchQueryStyle); }

// Page routines receive a descriptor and a detail but no key, so the key is read from the GUI
// manager. Without a manager the answer is FALSE and the page stays.
BOOLEAN CurrentKeyIsEscape() {
  const toolkit::CGuiManager *manager = toolkit::GetGuiManager();
  return manager != nullptr && manager->Key.ScanCode == SCAN_ESC;
}

// An empty query, and one character other than a digit, are refused.
BOOLEAN QueryTooShort(const CHAR16 *Query) {
  if (Query == nullptr || Query[0] == 0) return TRUE;
  if (Query[1] != 0) return FALSE;
  // A single character is left here: "7" runs as a query, while "a" or a single blank is refused.
  return Query[0] < u'0' || Query[0] > u'9';
}

// The message routines point CurrentPage at the return page while their box is up, so it has to be
// set back to the search page here.
VOID ShowSearchPageAgain() {
  toolkit::ShowPage(SearchPageRoot(), nullptr);
  gToolkit.Pages.CurrentPage = SearchPageRoot();
}

// Pointer and count are cleared together, since readers take a count above zero to mean that the
// block exists.
VOID FreeResults() {
  SearchState &search = State();
  FreeAndClear(&search.Results);
  search.ResultCount = 0;
}

}  // namespace

LayoutNode *SearchPageRoot() { return State().Page.Root(); }

// Nothing is returned, so OpenSearchPage checks SearchPageRoot afterwards. The query buffer has to
// be allocated before this call, because the edit box is tied to it here.
VOID BuildSearchPage() {
  SearchState &search = State();
  if (EFI_ERROR(RebuildStaticPage(SearchPageTable(), &search.Page, nullptr))) return;
  // The query box edits the query buffer: 32 characters and the terminator.
  LayoutNode *query = QueryNode();
  toolkit::StaticItemRoutines *data = query != nullptr ? toolkit::StaticRoutinesOf(query->Descriptor) : nullptr;
  if (data != nullptr && search.Query != nullptr) {
    data->Target = (UINT64)(UINTN)search.Query;
    // The size is in bytes with the terminator: (32 + 1) * 2 = 66.
    data->TargetSize = (UINT32)((kSearchQueryChars + 1) * sizeof(CHAR16));
  }
}

UINTN OpenSearchPage(UINTN, UINTN, UINTN) {
  toolkit::PageState &pages = gToolkit.Pages;
  LayoutNode *shown = pages.ShownRoot;
  // Only the frame and the dashboard can be searched from. F9 on the search page itself does
  // nothing, so the return page can never become the search page.
  if (shown == nullptr || (shown != AdvancedFrameRoot() && shown != DashboardRoot())) return 0;
  SearchState &search = State();
  // The rows go before the page: FreeSearchResultRows finds the list through the page's root and
  // unlinks the rows from it.
  FreeSearchResultRows();
  ReleaseStaticPage(&search.Page);
  FreeResults();
  FreeAndClear(&search.Query);
  search.Query = static_cast<CHAR16 *>(AllocateZeroPool((kSearchQueryChars + 1) * sizeof(CHAR16)));
  if (search.Query == nullptr) return 0;
  BuildSearchPage();
  if (SearchPageRoot() == nullptr) {
    FreeAndClear(&search.Query);
    return 0;
  }
  // Page, focus and form page are noted before ShowPage puts the search page up; LeaveSearchPage
  // restores all three.
  search.ReturnPage = shown;
  search.ReturnFocus = pages.CurrentFocus;
  search.ReturnFormPage = gPages.Frame.CurrentFormPage;
  LayoutNode *query = QueryNode();
  toolkit::ShowPage(SearchPageRoot(), query != nullptr ? query->Descriptor : nullptr);
  return 0;
}

EFI_STATUS RunSearchQuery(NodeDescriptor *, VOID *) {
  SearchState &search = State();
  if (search.Query == nullptr) return EFI_SUCCESS;
  if (QueryTooShort(search.Query)) {
    // A refused query leaves the matches and rows of the previous search as they were.
    ShowSearchTooShort();
    return EFI_SUCCESS;
  }
  const EFI_STATUS collected = CollectSearchMatches();
  if (EFI_ERROR(collected)) DebugPrint(kDebugError, u"Search not run: %r\n", collected);
  // This also runs after a failed scan. The results are then empty, so the old rows disappear and
  // the no-match message follows.
  RefreshSearchResults();
  ShowSearchPageAgain();
  // While results are on view the search page stands in as the frame's form page. LeaveSearchPage
  // puts the saved one back.
  gPages.Frame.CurrentFormPage = SearchPageRoot();
  if (search.ResultCount == 0) ShowSearchNoMatch();
  return EFI_SUCCESS;
}

// Enter on the query box: the box reports its text, which runs the query once.
EFI_STATUS OnSearchOk(NodeDescriptor *, VOID *) {
  LayoutNode *query = QueryNode();
  if (query != nullptr && query->Widget != nullptr) query->Widget->OnKey((UINT32)EngineAction::Enter);
  return EFI_SUCCESS;
}

EFI_STATUS OnSearchExit(NodeDescriptor *, VOID *) {
  LeaveSearchPage();
  return EFI_SUCCESS;
}

// Unlike the root's OnSearchExit, which leaves on every call, this checks the key first, so other
// events that reach a panel keep the page open.
EFI_STATUS OnSearchPanelEscape(NodeDescriptor *, VOID *) {
  if (CurrentKeyIsEscape()) LeaveSearchPage();
  return EFI_SUCCESS;
}

VOID ShowSearchTooShort() {
  gToolkit.Pages.CurrentPage = State().ReturnPage;
  MessageBoxWithTexts(nullptr, const_cast<CHAR16 *>(kTooShort), kMessageBoxOk, nullptr);
  ShowSearchPageAgain();
}

// The query appears as the scan left it, in capitals: after typing "cpu" the message says 'CPU'.
VOID ShowSearchNoMatch() {
  gToolkit.Pages.CurrentPage = State().ReturnPage;
  CHAR16 text[kNoMatchChars] = {};
  FormatWideText(text, u"Your Search '%s' did not match any results.", State().Query != nullptr ? State().Query : u"");
  MessageBoxWithTexts(const_cast<CHAR16 *>(kNotFoundTitle), text, kMessageBoxOk, nullptr);
  ShowSearchPageAgain();
}

VOID LeaveSearchPage() {
  SearchState &search = State();
  FreeAndClear(&search.Query);
  FreeResults();
  toolkit::PageState &pages = gToolkit.Pages;
  pages.CurrentPage = search.ReturnPage;
  gPages.Frame.CurrentFormPage = search.ReturnFormPage;
  if (search.ReturnPage != nullptr) toolkit::ShowPage(search.ReturnPage, search.ReturnFocus);
  // The result rows are live questions, so a value may have changed during the search. The form
  // page underneath reads its values again before it is drawn.
  if (LayoutNode *formPage = gPages.Frame.CurrentFormPage) {
    toolkit::UpdateNodeValues(formPage);
    toolkit::RefreshNodeTree(formPage);
  }
  toolkit::ResetHoverInListeners(toolkit::GetGuiManager());
  // The rows are freed last, once the return page is shown and the hover is reset. The page's own
  // tree stays until the next OpenSearchPage or ReleaseSearchPage.
  FreeSearchResultRows();
}

VOID ReleaseSearchPage() {
  SearchState &search = State();
  FreeSearchResultRows();
  ReleaseStaticPage(&search.Page);
  FreeResults();
  FreeAndClear(&search.Query);
}

}  // namespace vexo::pages

namespace vexo::toolkit {

// Closing a top page of the frame forgets the last search: its results and its text.
VOID ClearSearchState() {
  pages::SearchState &search = pages::gPages.Search;
  FreeAndClear(&search.Results);
  search.ResultCount = 0;
  // The text is emptied but the buffer stays, because the query box's data holds its address.
  if (search.Query != nullptr) search.Query[0] = 0;
}

}  // namespace vexo::toolkit
