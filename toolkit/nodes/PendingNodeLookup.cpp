// TODO(nodes): the node widgets' binding replaces this: until then no view has a bound node.
#include "toolkit/nodes/NodeLookup.h"

namespace vexo::toolkit {

BOOLEAN FindBoundNodeStyleId(const CView *View, UINT32 *StyleId) { return FALSE; }

}  // namespace vexo::toolkit
