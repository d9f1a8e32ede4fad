// TODO(pages): the form pages define these; until they are built no page node exists, no help
// pane shows a question's help and the advanced frame is never the current page.
#include "toolkit/nodes/PageNeeds.h"

namespace vexo::toolkit {

VOID FormPageRowRoutine(NodeDescriptor *Descriptor) {}

LayoutNode *FindPageNodeById(UINT16 PageId) { return nullptr; }

BOOLEAN IsAdvancedFrameCurrent() { return FALSE; }

}  // namespace vexo::toolkit
