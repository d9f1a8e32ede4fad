// TODO(nodes): the node widgets' ShowPage replaces this: until then no page is ever asked for.
#include "toolkit/nodes/PageRequests.h"

namespace vexo::toolkit {

VOID ShowRequestedPage() {}

}  // namespace vexo::toolkit
