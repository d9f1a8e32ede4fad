// The engine item events: the owner callback every bound widget reports to, and the two
// services that end a stretch of the graphical setup.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"

namespace vexo::toolkit {

// (descriptor or all ones, event record whose first word is the event code, detail or null).
// Writes an engine question's new value into the working copy and runs its driver's callback,
// or serves a fixed page's static item; follows submenus, opens the control's dialogs, serves
// the page tick and passes unused keys to the hot keys.
VOID EngineItemEvent(NodeDescriptor *Descriptor, UINT32 *EventRecord, VOID *Detail);

// Leaving setup through a message-box action: the on-screen keyboard hidden, the entry
// language restored (every page refreshed when it had changed), the frame's buffers freed.
VOID CleanUpGuiOnExit();

}  // namespace vexo::toolkit
