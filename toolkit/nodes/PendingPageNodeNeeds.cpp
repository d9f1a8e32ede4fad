// TODO(pages): the dashboard's readouts, the favourites' return and the
// search are their pages' own; until they are built nothing is shown and no page exists.
#include "toolkit/nodes/PageNeeds.h"

namespace vexo::toolkit {

VOID NoteFormPageReturn() {}

BOOLEAN FormPagesReturnToList() { return FALSE; }

VOID ClearSearchState() {}

VOID FreeFramePageBuffers() {}

}  // namespace vexo::toolkit
