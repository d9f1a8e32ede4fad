// The build of the form pages: per engine page a page node under the frame's page area with its
// ground and its row list, a back row on a sub-page, and one question row per control (prompt,
// readouts, value) styled by the control's type; the toolkit builds the dynamic lists' rows.
#include <uefi/Ifr.h>

#include "engine/core/Memory.h"
#include "engine/forms/ControlConditions.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/hii/HiiStrings.h"
#include "lib/Utf16.h"
#include "pages/PagesState.h"
#include "pages/board/BoardInfoTable.h"
#include "pages/forms/FormPageNodes.h"
#include "pages/forms/FormPages.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/nodes/StyleTable.h"

namespace vexo::pages {
namespace {

using namespace toolkit;

// Turns engine pages into node trees. BuildFormPages walks a range of page indexes, passes over
// pages that get no form page or already have one, and hands the rest to BuildFormPage. Nodes are
// linked to their parent before they are filled, so a failed allocation leaves a partial tree that
// can still be found and freed. AddQuestionRow makes the rows; for a use other than FormPage it
// leaves out the readouts and the row routine. Widgets are made later, when a page is shown.
constexpr CHAR16 kSeparatorPrompt[] = u":--:";
// The kind that picks the readout style at offset 5; the other kinds above 3 share offset 4.
constexpr UINT8 kVoltageReadout = 0xFF;
constexpr UINT8 kReadoutReload = 3;
constexpr UINT16 kBackRowStringId = 0;

// The item state of a row: engine states 1 and 2 hide it, 3 greys it out.
UINT8 RowState(const SetupControl *Control) {
  // The numbers do not carry over: engine state 3 becomes 1, states 1 and 2 become 2, and anything
  // else becomes 0. The result is a snapshot taken when the row is built.
  const UINT8 state = (UINT8)EvaluateControlState(Control);
  if (state == 1 || state == 2) return 2;
  return state == 3 ? 1 : 0;
}

// Asks the IFR opcode, not the control type, because a control of another type can still stem from
// a subtitle statement. A control without an opcode is no subtitle.
BOOLEAN IsSubtitleOpcode(const SetupControl *Control) {
  const UINT8 *op = QuestionOpcodeOf(Control);
  return op != nullptr && IfrOpCode(op) == EFI_IFR_SUBTITLE_OP;
}

ControlType TypeOf(const SetupControl *Control) { return (ControlType)Control->ControlType; }

// The type is asked first and the opcode only in the default case, so a date keeps its style
// whatever its opcode is. A submenu gets kStyleRow here, which AddQuestionRow then replaces.
UINT32 RowStyleOf(const SetupControl *Control) {
  switch (TypeOf(Control)) {
    case ControlType::Subtitle:
    case ControlType::Text: return kStyleStatementRow;
    case ControlType::Date:
    case ControlType::Time: return kStyleDateTimeRow;
    default: return IsSubtitleOpcode(Control) ? kStyleStatementRow : kStyleRow;
  }
}

// For these types the prompt itself is activated, so it becomes a button with a callback. A
// submenu and a password then get no value node, while an action still does.
BOOLEAN PromptIsButton(const SetupControl *Control) {
  const ControlType type = TypeOf(Control);
  return type == ControlType::Submenu || type == ControlType::Password || type == ControlType::Action;
}

// The order decides: button prompts first, then the Subtitle type, then a subtitle opcode, and the
// remaining types last. A Text control with a subtitle opcode on the information form therefore
// gets kStyleInfoSubtitle, not kStyleInfoPrompt.
UINT32 PromptStyleOf(const SetupControl *Control, UINT16 FormId) {
  if (PromptIsButton(Control)) return kStyleSubmenu;
  const ControlType type = TypeOf(Control);
  if (type == ControlType::Subtitle) return kStyleTypeEightPrompt;
  if (IsSubtitleOpcode(Control)) return FormId == kInformationFormId ? kStyleInfoSubtitle : kStyleSubtitle;
  switch (type) {
    case ControlType::Text: return FormId == kInformationFormId ? kStyleInfoPrompt : kStyleTextPrompt;
    case ControlType::CheckBox: return kStyleCheckBoxPrompt;
    case ControlType::OneOf: return kStyleOneOfPrompt;
    default: return kStylePrompt;
  }
}

// Whether a text statement's prompt reads ":--:" (it becomes a separator line).
BOOLEAN IsSeparatorText(const SetupControl *Control) {
  if (TypeOf(Control) != ControlType::Text) return FALSE;
  const UINT8 *op = QuestionOpcodeOf(Control);
  if (op == nullptr || IfrOpCode(op) != EFI_IFR_TEXT_OP) return FALSE;
  // In a text opcode the prompt's string id follows the two-byte IFR header, hence offset 2. The
  // opcode was checked above because another opcode may hold something else there.
  const EFI_STRING_ID id = QuestionFieldOr<UINT16>(op, 2, 0);
  CHAR16 *text = GetHiiString((EFI_HII_HANDLE)(UINTN)Control->HiiHandle, id, nullptr);
  const BOOLEAN separator = text != nullptr && StrCmp16(text, kSeparatorPrompt) == 0;
  // The string is this function's to free, so the comparison is done before it goes.
  FreeAndClear(&text);
  return separator;
}

// Turns a failed allocation into FALSE at the place of the call. Once linked, the child belongs to
// the tree, so a caller that gives up later has nothing to free.
BOOLEAN AppendNode(LayoutNode *Parent, LayoutNode *Child) {
  if (Child == nullptr) return FALSE;
  AppendChildNode(Parent, Child);
  return TRUE;
}

// The readouts beside a board question of the two timing forms: one per channel for kinds 0 to
// 3, else one numbered by the kind. FALSE when a node could not be made.
BOOLEAN AddReadouts(LayoutNode *Row, LayoutNode *Prompt, SetupControl *Control, UINT16 FormId) {
  // TRUE also means there was nothing to add; FALSE is kept for a failed allocation, which ends
  // the build of the page.
  if (FormId != kTweakerFormId && FormId != kDramTimingFormId) return TRUE;
  if (TypeOf(Control) != ControlType::OneOf && TypeOf(Control) != ControlType::String) return TRUE;
  UINT8 kind = 0;
  const EFI_STRING_ID promptId = GetQuestionPromptId(QuestionOpcodeOf(Control));
  // The board table is searched by the prompt's string id and fills in the kind. A prompt it does
  // not report leaves the row without readouts.
  if (!IsBoardQuestionHidden(promptId, &kind)) return TRUE;
  SetReadoutPromptStyle(Prompt, kind);
  const BOOLEAN channels = kind <= 3;
  // Kind 2 gives three readouts numbered 0, 1 and 2 with styles kStyleReadout + 0 to + 2. Kind 7
  // gives a single readout numbered 7 with kStyleReadout + 4, and kind 0xFF a single one with + 5.
  const UINT8 last = channels ? kind : 0;
  for (UINT8 n = 0; n <= last; ++n) {
    const UINT8 number = channels ? n : kind;
    LayoutNode *readout = NewEngineNode(kSubKindReadout, Control);
    if (!AppendNode(Row, readout)) return FALSE;
    readout->WidgetKind = Code(WidgetKind::TitledImage);
    readout->ValueKind = Code(ValueKind::Readout);
    readout->StyleId = channels ? kStyleReadout + number : (number == kVoltageReadout ? kStyleReadout + 5 : kStyleReadout + 4);
    readout->Key = number;  // the readout number: the descriptor's data is the control, as for every row
    readout->Descriptor->RefreshCountdown = kReadoutReload;
    readout->Descriptor->RefreshPeriod = kReadoutReload;
  }
  return TRUE;
}

}  // namespace

// Appends one row to List, its children in the order arrow, prompt, readouts, value. On FALSE the
// row and the children made so far stay in List, so the caller stops but has nothing to undo.
BOOLEAN AddQuestionRow(LayoutNode *List, SetupControl *Control, UINT16 FormId, QuestionRowUse Use) {
  const BOOLEAN formPage = Use == QuestionRowUse::FormPage;
  LayoutNode *row = NewEngineNode(kSubKindRow, Control);
  if (row == nullptr) return FALSE;
  row->WidgetKind = Code(WidgetKind::RowContainer);
  row->WantsCallback = 1;
  row->StyleId = RowStyleOf(Control);
  row->Descriptor->Routine = formPage ? FormPageRowRoutine : nullptr;
  // Evaluated once and copied to the prompt and the value below, so the parts of a row start out
  // hidden or greyed together.
  row->Descriptor->State = RowState(Control);
  AppendChildNode(List, row);
  const BOOLEAN submenu = TypeOf(Control) == ControlType::Submenu;
  if (submenu) {
    LayoutNode *arrow = NewEngineNode(0, Control);
    if (!AppendNode(row, arrow)) return FALSE;
    arrow->WidgetKind = Code(WidgetKind::ImageBox);
    arrow->StyleId = kStyleSubmenuArrow;
    row->StyleId = kStyleSubmenuRow;
  }
  LayoutNode *prompt = NewEngineNode(kSubKindPrompt, Control);
  if (!AppendNode(row, prompt)) return FALSE;
  prompt->ValueKind = Code(ValueKind::Text);
  prompt->DisplayFormat = Code(DisplayFormat::TextLimits);
  prompt->WidgetKind = PromptIsButton(Control) ? Code(WidgetKind::Button) : Code(WidgetKind::TextLabel);
  prompt->WantsCallback = PromptIsButton(Control) ? 1 : 0;
  prompt->StyleId = PromptStyleOf(Control, FormId);
  prompt->Descriptor->State = row->Descriptor->State;
  const BOOLEAN separator = IsSeparatorText(Control);
  // Overrides what was set just above: with value kind and format cleared, the node no longer asks
  // for the ":--:" as its text.
  if (separator) {
    prompt->WidgetKind = Code(WidgetKind::SeparatorLine);
    prompt->ValueKind = 0;
    prompt->DisplayFormat = 0;
    prompt->StyleId = kStyleSeparatorRow;
  }
  // Added before the value, so the readouts stand between prompt and value in the row's child
  // list.
  if (formPage && !AddReadouts(row, prompt, Control, FormId)) return FALSE;
  // These rows are complete with their prompt; the others go on to get a value node.
  if (IsSubtitleOpcode(Control) || separator || submenu || TypeOf(Control) == ControlType::Password) return TRUE;
  LayoutNode *value = NewEngineNode(kSubKindValue, Control);
  if (!AppendNode(row, value)) return FALSE;
  MapControlToValueNode(value, Control);
  if (FormId == kInformationFormId && TypeOf(Control) == ControlType::Text) value->StyleId = kStyleInfoValue;
  value->Descriptor->State = row->Descriptor->State;
  value->Descriptor->RefreshCountdown = LiveRefreshCountdown(Control, 0);
  // An interactive one-of of the monitor form asks its driver again every few seconds.
  if (value->Descriptor->RefreshCountdown == 0 && FormId == kMonitorFormId && TypeOf(Control) == ControlType::OneOf &&
      (Control->ControlFlags & kControlInteractive) != 0) {
    // Reached only when the question brought no countdown of its own, so a live refresh it asks
    // for is kept.
    value->Descriptor->RefreshCountdown = kReadoutReload;
    value->Descriptor->RefreshPeriod = kReadoutReload;
  }
  return TRUE;
}

namespace {

// Whether the page gets no form page: no package, the boot flow's entry form while no entry page
// was chosen, or the forms 10005 and 10001.
BOOLEAN IsSkippedPage(const SetupPage *Page) {
  // The null test has to come first, as BuildFormPages passes the table entry unchecked. The
  // answer for the entry form can change: once a first page is chosen, a later call may build it.
  if (Page == nullptr || Page->HiiHandle == 0 || IsUnchosenEntryPage(Page)) return TRUE;
  return Page->FormId == kSkippedFormId || Page->FormId == kTopParentFormId;
}

// One page; FALSE when an allocation failed (what was built of it stays and is freed with the
// others).
BOOLEAN BuildFormPage(LayoutNode *Area, SetupPage *Page, UINT16 Index) {
  LayoutNode *pageNode = NewEngineNode(kSubKindFormPage, nullptr);
  if (pageNode == nullptr) return FALSE;
  // Borrowed from the engine's tables; FreeNodeTree clears this pointer before it releases the
  // node.
  pageNode->Descriptor->Data = Page;
  pageNode->Descriptor->PageIndex = Index;
  pageNode->Descriptor->FormId = Page->FormId;
  pageNode->WidgetKind = Code(WidgetKind::PageContainer);
  pageNode->StyleId = kStyleFormPage;
  pageNode->WantsCallback = 1;
  AppendChildNode(Area, pageNode);
  // Listed before the children are made. If a later step fails, FreeFormPages still finds the
  // page, and FindPageNodeByIndex can report it, so it is not built a second time.
  gPages.Frame.FormPages.push_back(pageNode);
  LayoutNode *ground = NewStaticNode(0, 0);
  if (!AppendNode(pageNode, ground)) return FALSE;
  ground->WidgetKind = Code(WidgetKind::ImageBox);
  ground->StyleId = kStyleFormPageGround;
  LayoutNode *list = NewRowList(Page, Index);
  if (!AppendNode(pageNode, list)) return FALSE;
  // Goes in first, so that it stands above the questions. AddBackRow reports no failure, and the
  // page is built on without a complete back row if memory runs out there.
  if (!IsTopLevelPage(Page)) AddBackRow(list, Page, Index);
  for (UINT32 j = 0; j < Page->ControlCount; ++j) {
    SetupControl *control = ControlAt(gForms.Tables, Page, j);
    if (control == nullptr) continue;
    // A template stands for rows the toolkit makes under the same list, so it gets no question row
    // of its own.
    if (IsDynamicTemplate(control)) {
      BuildControlNodes(list, control, GetConditionVariableIndex(control), kBuildRows);
      continue;
    }
    if (!AddQuestionRow(list, control, Page->FormId, QuestionRowUse::FormPage)) return FALSE;
  }
  ApplyStyleTable(pageNode, EngineStyleTable());
  return TRUE;
}

}  // namespace

// The list carries the same page, index and form id as its page node; the favourites' rebuild
// compares the form id before it replaces a list. The node is returned unlinked, and the caller
// has to append it.
LayoutNode *NewRowList(SetupPage *Page, UINT16 Index) {
  LayoutNode *list = NewEngineNode(kSubKindRowList, nullptr);
  if (list == nullptr) return nullptr;
  list->Descriptor->Data = Page;
  list->Descriptor->PageIndex = Index;
  list->Descriptor->FormId = Page->FormId;
  list->WidgetKind = Code(WidgetKind::VerticalListContainer);
  list->StyleId = kStyleFormRowList;
  list->Key = kRowListKey;
  return list;
}

VOID SetReadoutPromptStyle(LayoutNode *Prompt, UINT8 Kind) {
  if (Prompt == nullptr) return;
  // Kind 2 on a one-of prompt gives kStyleReadoutOneOfPrompt + 2, while kinds 4 and 0xFF both give
  // + 4. The current style is tested, so the prompt must have its plain style before this runs;
  // prompts with other styles are left alone.
  const UINT32 step = Kind <= 3 ? Kind : 4;
  if (Prompt->StyleId == kStyleOneOfPrompt) Prompt->StyleId = kStyleReadoutOneOfPrompt + step;
  else if (Prompt->StyleId == kStylePrompt) Prompt->StyleId = kStyleReadoutPrompt + step;
}

VOID AddBackRow(LayoutNode *RowList, const SetupPage *Page, UINT16 PageIndex) {
  if (RowList == nullptr || Page == nullptr) return;
  LayoutNode *row = NewStaticNode(kSubKindBackRow, 0);
  if (row == nullptr) return;
  row->WidgetKind = Code(WidgetKind::RowContainer);
  row->StyleId = kStyleListHeading;
  AppendChildNode(RowList, row);
  LayoutNode *arrow = NewStaticNode(0, 0);
  if (!AppendNode(row, arrow)) return;
  arrow->WidgetKind = Code(WidgetKind::ImageBox);
  arrow->StyleId = kStyleBackArrow;
  // Sized for BackRowData, because OnBackRow rejects a block whose recorded size is smaller.
  LayoutNode *button = NewStaticNode(kSubKindBackButton, sizeof(BackRowData));
  if (!AppendNode(row, button)) return;
  button->WidgetKind = Code(WidgetKind::Button);
  button->ValueKind = Code(ValueKind::Text);
  button->StyleId = kStyleBackButton;
  button->WantsCallback = 1;
  auto *data = static_cast<BackRowData *>(button->Descriptor->Data);
  data->Routines.Header.StringId = kBackRowStringId;
  data->Routines.NotifyRoutine = (UINT64)(UINTN)&OnBackRow;
  data->Page = (UINT64)(UINTN)Page;
  data->PageIndex = PageIndex;
  data->FormId = Page->FormId;
  // The parent is kept as a page id, not as an index; OnBackRow looks up the index when the row is
  // used.
  data->ParentPageId = Page->ParentPageId;
}

// Covers First up to but not including End, cut off at the table's page count: First 5 and End 6
// build page 5 alone. Without a page area nothing happens.
VOID BuildFormPages(UINT16 First, UINT16 End) {
  LayoutNode *area = FrameNodeById(kStylePageArea);
  if (area == nullptr) return;
  const UINT32 count = PageCount(gForms.Tables);
  for (UINT32 i = First; i < End && i < count; ++i) {
    SetupPage *page = PageAt(gForms.Tables, i);
    // Noted before the skip test below: the top parent gets no form page itself, yet
    // IsTopLevelPage needs its id to tell which pages lie directly under it.
    if (page != nullptr && page->FormId == kTopParentFormId && page->HiiHandle != 0) {
      gPages.Frame.TopParentPageId = page->PageId;
      gPages.Frame.HasTopParent = TRUE;
    }
    if (IsSkippedPage(page) || FindPageNodeByIndex((UINT16)i) != nullptr) continue;
    // A failed allocation ends the whole run; the pages built before it stay usable.
    if (!BuildFormPage(area, page, (UINT16)i)) return;
  }
}

}  // namespace vexo::pages
