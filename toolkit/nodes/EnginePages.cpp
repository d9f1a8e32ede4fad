// Engine pages by form id, the rebuild of a page's dynamic rows after their lists changed, and
// the re-attachment of the form pages' nodes after the engine parsed its pages again.
#include "engine/core/Memory.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/MainFormSet.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/nodes/RowRefresh.h"

namespace vexo::toolkit {
namespace {

// A record counts as live only with a real HII handle: zero and the dropped-page marker both fail,
// as does a null record.
BOOLEAN IsLivePage(const SetupPage *Page) {
  return Page != nullptr && Page->HiiHandle != 0 && Page->HiiHandle != kDroppedPageHandle;
}

// Null for a row without a descriptor or of another kind, which is what ends a template's run in
// RebuildTemplateRun.
const SetupControl *RowControl(const LayoutNode *Row) {
  return HasDescriptor(Row->Descriptor) && Row->Descriptor->Kind == kDescriptorEngineControl
             ? (const SetupControl *)Row->Descriptor->Data
             : nullptr;
}

BOOLEAN IsRow(const LayoutNode *Node) {
  return HasDescriptor(Node->Descriptor) && Node->Descriptor->SubKind == kSubKindRow;
}

LayoutNode *LastChild(LayoutNode *Parent) {
  LayoutNode *last = Parent->FirstChild;
  while (last != nullptr && last->NextSibling != nullptr) last = last->NextSibling;
  return last;
}

// Frees the template's old run of rows from Walk on, builds its rows again at the end of the
// container and moves the rows that followed the old run behind them. Gives the row after the
// old run.
LayoutNode *RebuildTemplateRun(LayoutNode *Container, LayoutNode *Walk, SetupControl *Template) {
  // The run is recognised by the template's question id on its rows, so it ends at the first row
  // of another question. A list that had no rows frees nothing here.
  while (Walk != nullptr) {
    const SetupControl *control = RowControl(Walk);
    if (control == nullptr || control->QuestionId != Template->QuestionId) break;
    // The sibling is read first because the row is unlinked and freed below.
    LayoutNode *next = Walk->NextSibling;
    RemoveChildNode(Container, Walk);
    FreeControlNodeTree(Walk);
    Walk = next;
  }
  // Taken after the old run is gone and before the new rows arrive, so it marks the end of the
  // rows to move. With A, T1, B, C and a list grown to two: freeing leaves A, B, C, building gives
  // A, B, C, T1, T2, and moving B and C gives A, T1, T2, B, C.
  LayoutNode *oldLast = LastChild(Container);
  BuildControlNodes(Container, Template, GetConditionVariableIndex(Template), kBuildRows);
  // With nothing behind the old run, the appended rows already stand in the right place.
  if (Walk == nullptr || oldLast == nullptr) return Walk;
  // The rows from Walk to the old last row go behind the new ones, keeping their order.
  for (LayoutNode *row = Walk;;) {
    LayoutNode *next = row->NextSibling;
    // Without this stop the walk would go on into the new rows and then into those just moved, and
    // never end.
    const bool last = row == oldLast;
    RemoveChildNode(Container, row);
    AppendChildNode(Container, row);
    if (last) break;
    row = next;
  }
  return Walk;
}

}  // namespace

SetupPage *FindPageByFormId(UINT16 FormId, UINTN *PageIndex) {
  const UINT32 pages = PageCount(gForms.Tables);
  for (UINT32 i = 0; i < pages; ++i) {
    SetupPage *page = PageAt(gForms.Tables, i);
    if (!IsLivePage(page) || page->FormId != FormId) continue;
    const FormSetRecord *set = FormSetAt(gForms.Tables, page->FormSetIndex);
    if (set == nullptr || !(set->FormSetGuid == MAIN_FORM_SET_GUID)) continue;
    if (PageIndex != nullptr) *PageIndex = i;
    return page;
  }
  return nullptr;
}

SetupPage *FindPageByFormAndGuid(const FormReference &Form, UINTN *PageIndex) {
  const UINT32 pages = PageCount(gForms.Tables);
  for (UINT32 i = 0; i < pages; ++i) {
    SetupPage *page = PageAt(gForms.Tables, i);
    // The handle is not tested here, unlike in FindPageByFormId, so a dropped page can match too.
    if (page == nullptr || page->FormId != Form.FormId) continue;
    const FormSetRecord *set = FormSetAt(gForms.Tables, page->FormSetIndex);
    if (set != nullptr && !(set->FormSetGuid == Form.FormSetGuid)) continue;
    if (PageIndex != nullptr) *PageIndex = i;
    return page;
  }
  return nullptr;
}

VOID RebuildChangedControls(LayoutNode *PageNode, UINTN PageIndex) {
  // Cleared first, so that each early return reports that nothing was rebuilt.
  gToolkit.RowsRebuilt = FALSE;
  const SetupPage *page = PageAt(gForms.Tables, PageIndex);
  LayoutNode *container = FindFirstRowNode(PageNode);
  if (page == nullptr || container == nullptr) return;
  LayoutNode *walk = container->FirstChild;
  // The heading stands for no control; stepping over it lines the walk up with the first control.
  if (walk != nullptr && walk->StyleId == kStyleListHeading) walk = walk->NextSibling;
  bool rebuilt = false;
  for (UINT32 j = 0; j < page->ControlCount; ++j) {
    SetupControl *control = ControlAt(gForms.Tables, page, j);
    if (control == nullptr) continue;
    // 9 and 25 are the variables whose one-of choices delete a boot or driver option in
    // WriteOneOf.
    gToolkit.RowVariableFlag = control->VariableIndex == 25 || control->VariableIndex == 9;
    if (!IsDynamicTemplate(control)) {
      // An ordinary control has one row, so rows and controls advance together.
      if (walk != nullptr) walk = walk->NextSibling;
      continue;
    }
    // The walk resumes at the row after the old run, which belongs to the next control. Once it is
    // null, later templates simply append at the end.
    walk = RebuildTemplateRun(container, walk, control);
    rebuilt = true;
  }
  if (!rebuilt) return;
  ApplyStyleTable(container, EngineStyleTable());
  gToolkit.RowsRebuilt = TRUE;
  if (PageNode != nullptr) PageNode->DirtyLevel = kDirtyRebuild;
}

VOID SyncDynamicPageNodes() {
  const UINT32 pages = PageCount(gForms.Tables);
  for (UINT32 i = 0; i < pages; ++i) {
    SetupPage *page = PageAt(gForms.Tables, i);
    if (!IsLivePage(page)) continue;
    LayoutNode *pageNode = FindPageNodeById((UINT16)i);
    if (pageNode == nullptr || !HasDescriptor(pageNode->Descriptor)) continue;
    NodeDescriptor *d = pageNode->Descriptor;
    // A node whose index now holds another form is left alone, since its rows would not match that
    // page's controls.
    if (d->FormId != page->FormId || d->PageIndex != i) continue;
    d->Data = page;
    LayoutNode *container = FindFirstRowNode(pageNode);
    if (container == nullptr) continue;
    if (HasDescriptor(container->Descriptor)) container->Descriptor->Data = page;
    LayoutNode *row = container->FirstChild;
    for (UINT32 j = 0; j < page->ControlCount && row != nullptr; ++j) {
      SetupControl *control = ControlAt(gForms.Tables, page, j);
      while (row != nullptr && !IsRow(row)) {
        // The page-title item follows the page record too.
        if (HasDescriptor(row->Descriptor) && row->Descriptor->SubKind == kSubKindPageTitle) row->Descriptor->Data = page;
        row = row->NextSibling;
      }
      if (row == nullptr || control == nullptr) break;
      if (IsDynamicTemplate(control)) {
        // A template takes one row per list entry, so the next control continues at the first row
        // it left unused.
        row = BuildControlNodes(row, control, GetConditionVariableIndex(control), kReattachRows);
        continue;
      }
      // A copy the row owns is freed before its pointer is overwritten. The flag is then cleared
      // because the new record belongs to the engine's tables and must not be freed with the row.
      if (row->Descriptor->OwnsControl) FreeAndClear(&row->Descriptor->Data);
      row->Descriptor->OwnsControl = 0;
      row->Descriptor->Data = control;
      UINTN n = 0;
      for (LayoutNode *child = row->FirstChild; child != nullptr && n < 3; child = child->NextSibling, ++n) {
        if (HasDescriptor(child->Descriptor)) child->Descriptor->Data = control;
      }
      row = row->NextSibling;
    }
  }
}

}  // namespace vexo::toolkit
