// TODO(pages): the form pages define these; until they are built no page node or resident page
// exists, no help pane shows a question's help, the advanced frame is never the current page
// and the exit-item table is empty.
#include "toolkit/nodes/PageNeeds.h"

namespace vexo::toolkit {

VOID FormPageRowRoutine(NodeDescriptor *Descriptor) {}

LayoutNode *FindPageNodeById(UINT16 PageId) { return nullptr; }

BOOLEAN IsAdvancedFrameCurrent() { return FALSE; }

LayoutNode *ResidentPageRoot(UINTN Index) { return nullptr; }

VOID RefreshVisiblePages() {}

ExitItemHandler FindExitItemHandler(UINT32 Id) { return nullptr; }

VOID AskSaveAndReset() {}

VOID ShowLaunchWarning() {}

// TODO(pages): the question pages, dialogs, readouts and the search below are the pages' own;
// until they are built nothing is shown and no page exists.
VOID SetPopupListData(LayoutNode *Root, NodeDescriptor *Descriptor) {}

VOID SetPasswordDialogData(LayoutNode *Root, NodeDescriptor *Descriptor) {}

VOID PasswordDialogKey(LayoutNode *Root, NodeDescriptor *Descriptor, CHAR16 Character) {}

VOID AskQuitWithoutSaving(UINT32 Action) {}

VOID AskSaveAndExitSetup(UINT32 Action) {}

VOID EndModalDialog() {}

VOID OnInfoLineTick() {}

VOID OnDashboardTick(NodeDescriptor *Descriptor) {}

VOID NoteFormPageReturn() {}

BOOLEAN FormPagesReturnToList() { return FALSE; }

VOID ClearSearchState() {}

VOID FreeFramePageBuffers() {}

}  // namespace vexo::toolkit
