// TODO(pages): the favourites' return and the
// frame pages' buffers are their pages' own; until they are built nothing is shown and no page exists.
#include "toolkit/nodes/PageNeeds.h"

namespace vexo::toolkit {

VOID NoteFormPageReturn() {}

BOOLEAN FormPagesReturnToList() { return FALSE; }

VOID FreeFramePageBuffers() {}

}  // namespace vexo::toolkit
