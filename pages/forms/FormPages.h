// The form pages of the advanced frame: one page container per engine page under the frame's
// page area, a list of question rows in it, the back row of a sub-page, the tabs' page memory,
// the remembered question of each page with its help line, and the page-switch slide.
#pragma once

#include <uefi/Uefi.h>

#include "engine/forms/SetupDataFormat.h"
#include "toolkit/nodes/LayoutNode.h"
#include "toolkit/nodes/StaticItemData.h"

namespace vexo::toolkit {
class CView;
}

namespace vexo::pages {

using toolkit::LayoutNode;
using toolkit::NodeDescriptor;

inline constexpr UINT16 kTopParentFormId = 10001;  // the parent of the top-level pages
inline constexpr UINT16 kFirstTabFormId = 10004;
inline constexpr UINT16 kFavoritesFormId = 10003;
inline constexpr UINT16 kSkippedFormId = 10005;
inline constexpr UINT16 kInformationFormId = 10075;
inline constexpr UINT16 kTweakerFormId = 10009;
inline constexpr UINT16 kDramTimingFormId = 10396;
inline constexpr UINT16 kMonitorFormId = 10013;
inline constexpr UINT32 kSubKindBackRow = 0x10012;
inline constexpr UINT32 kSubKindBackButton = 0x10018;
inline constexpr UINT32 kStylePageArea = 30747;
inline constexpr UINT32 kStyleHelpLine = 30753;

// The back button's block: a routines block whose change routine is OnBackRow, then the page
// it stands on and the parent page it goes back to.
struct BackRowData {
  toolkit::StaticItemRoutines Routines;
  UINT64 Page;  // the SetupPage
  UINT16 PageIndex;
  UINT16 FormId;
  UINT16 ParentPageId;
  UINT16 Reserved;
};

// One question row of the control appended to the list: the row, its prompt, its readouts
// and its live value, styled by the control's type; FALSE when a node could not be made (what
// was built stays in the list). A search result's row has no row routine and no readouts.
enum class QuestionRowUse : UINT8 { FormPage, SearchResult };
BOOLEAN AddQuestionRow(LayoutNode *List, SetupControl *Control, UINT16 FormId, QuestionRowUse Use);
// Builds the pages of the engine page indexes in [First, End); an allocation failure ends it.
VOID BuildFormPages(UINT16 First, UINT16 End);
// A page's empty row list (not linked), or null when memory runs out.
LayoutNode *NewRowList(SetupPage *Page, UINT16 Index);
// The page with the page id that has a package (its index into Index), or null.
const SetupPage *FindPageById(UINT16 PageId, UINT16 *Index);
// Shows the page of the engine page index (built when missing); null when there is none.
LayoutNode *ShowFormPage(UINT16 PageIndex);
// The tab's routine (activated or focused), the back button's routine.
EFI_STATUS OnFormTab(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnBackRow(NodeDescriptor *Descriptor, VOID *Detail);
// A question row focused: its help into the frame's help line (Clear: the line emptied) and
// the question remembered on its page.
VOID OnQuestionRowFocus(NodeDescriptor *Descriptor, BOOLEAN Clear);
LayoutNode *FindPageNodeByIndex(UINT16 PageIndex);
LayoutNode *FindPageNodeByFormId(UINT16 FormId);
VOID HideAllFormPages();
// The focus target of the row whose control is the question last focused on the page, or null.
toolkit::CView *FindRememberedRow(LayoutNode *PageNode);
// The tab of the page's top-level page records the index.
VOID SetTabPageIndex(UINT16 PageIndex);
VOID AddBackRow(LayoutNode *RowList, const SetupPage *Page, UINT16 PageIndex);
VOID SetReadoutPromptStyle(LayoutNode *Prompt, UINT8 Kind);
VOID StopFormPageAnimations();
VOID StartFormPageAnimation();
// The top-level page above the page (the page itself when it is one; where the parent links
// break off, the last page reached).
const SetupPage *TopLevelPageOf(const SetupPage *Page);
// Whether the page is top level: its parent is 0 or the form-10001 page.
BOOLEAN IsTopLevelPage(const SetupPage *Page);
// Esc on the frame: back one page, or at the top the "Exit Without Saving" question.
VOID GoBackFromFormPage();
// Frees every form page's nodes (their widgets first).
VOID FreeFormPages();

}  // namespace vexo::pages
