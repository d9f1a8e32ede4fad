// TODO(pages): the form pages define these; until they are built no page node exists, no help
// pane shows a question's help and the advanced frame is never the current page.
#include "toolkit/nodes/PageNeeds.h"

namespace vexo::toolkit {

VOID FormPageRowRoutine(NodeDescriptor *Descriptor) {}

LayoutNode *FindPageNodeById(UINT16 PageId) { return nullptr; }

BOOLEAN IsAdvancedFrameCurrent() { return FALSE; }

// TODO(pages): the question pages, dialogs, readouts and the search below are the pages' own;
// until they are built nothing is shown and no page exists.
VOID SetPopupListData(LayoutNode *Root, NodeDescriptor *Descriptor) {}

VOID OnInfoLineTick() {}

VOID OnDashboardTick(NodeDescriptor *Descriptor) {}

VOID NoteFormPageReturn() {}

BOOLEAN FormPagesReturnToList() { return FALSE; }

VOID ClearSearchState() {}

VOID FreeFramePageBuffers() {}

}  // namespace vexo::toolkit
