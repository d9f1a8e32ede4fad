// What the node widgets ask of the engine item events: the owner callback every engine-bound
// widget reports to (PendingItemEvents.cpp until the item events are built).
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"

namespace vexo::toolkit {

// (engine descriptor, event record whose first word is the event code, detail or null).
VOID EngineItemCallback(NodeDescriptor *Descriptor, UINT32 *EventRecord, VOID *Detail);

}  // namespace vexo::toolkit
