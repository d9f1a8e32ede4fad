// TODO(events): the engine item events define the callback; until then widgets' events are
// dropped (no value is written and no page is selected).
#include "toolkit/nodes/ItemEvents.h"

namespace vexo::toolkit {

VOID EngineItemCallback(NodeDescriptor *Descriptor, UINT32 *EventRecord, VOID *Detail) {}

}  // namespace vexo::toolkit
