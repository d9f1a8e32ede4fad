// TODO(pages): the form pages define these; until they are built no page node exists and no help
// pane shows a question's help.
#include "toolkit/nodes/PageNeeds.h"

namespace vexo::toolkit {

VOID FormPageRowRoutine(NodeDescriptor *Descriptor) {}

LayoutNode *FindPageNodeById(UINT16 PageId) { return nullptr; }

// TODO(pages): the question pages, dialogs, readouts and the search below are the pages' own;
// until they are built nothing is shown and no page exists.
VOID OnInfoLineTick() {}

VOID OnDashboardTick(NodeDescriptor *Descriptor) {}

VOID NoteFormPageReturn() {}

BOOLEAN FormPagesReturnToList() { return FALSE; }

VOID ClearSearchState() {}

VOID FreeFramePageBuffers() {}

}  // namespace vexo::toolkit
