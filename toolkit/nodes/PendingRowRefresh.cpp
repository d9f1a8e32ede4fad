// TODO(nodes): the node widgets' refresh replaces this: until then rows keep their states.
#include "toolkit/nodes/RowRefresh.h"

namespace vexo::toolkit {

VOID RefreshRowStates(LayoutNode *Row, BOOLEAN TextsToo) {}

}  // namespace vexo::toolkit
