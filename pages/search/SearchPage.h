// F9: a full-screen page with a query box, OK, Exit and a list of live question rows for the
// prompts that contain the query. Exit or Esc goes back to the page it was opened from.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

using toolkit::LayoutNode;
using toolkit::NodeDescriptor;

// Builds the page from its table into its slot.
VOID BuildSearchPage();
// The page's routines (each returns EFI_SUCCESS): the query box's Enter, OK, Exit (also the
// root's), and the panels' Escape.
EFI_STATUS RunSearchQuery(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnSearchOk(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnSearchExit(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnSearchPanelEscape(NodeDescriptor *Descriptor, VOID *Detail);
// Scans the main form set's questions for the query into the results; the query is upper-cased
// in place. EFI_OUT_OF_RESOURCES when the results cannot be allocated (none are kept).
EFI_STATUS CollectSearchMatches();
// Whether the upper-cased query occurs in the prompt, its letters a to z folded to capitals.
BOOLEAN SearchPromptMatches(const CHAR16 *Prompt, const CHAR16 *UpperQuery);
// The result rows: built anew under the result list, built for the list, and freed.
VOID RefreshSearchResults();
VOID BuildSearchResultRows(LayoutNode *List);
VOID FreeSearchResultRows();
// The two messages, over the page the search was opened from, then the search page again.
VOID ShowSearchTooShort();
VOID ShowSearchNoMatch();
// Back to the page, focus and form page the search was opened from.
VOID LeaveSearchPage();
// The search page's root, or null while none stands.
LayoutNode *SearchPageRoot();
// The page and everything the search holds freed (the session ends).
VOID ReleaseSearchPage();

}  // namespace vexo::pages
