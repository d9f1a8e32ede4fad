// The handlers behind EngineItemEvent's table, one per event family, and what they share.
#pragma once

#include <uefi/Uefi.h>

#include "engine/forms/SetupDataFormat.h"
#include "toolkit/nodes/LayoutNode.h"
#include "toolkit/nodes/StaticItemData.h"

namespace vexo::toolkit {

// Event 9 on an engine question and on a static item.
VOID WriteEngineValue(NodeDescriptor *Descriptor, VOID *Detail);
VOID WriteStaticValue(NodeDescriptor *Descriptor, VOID *Detail);
// Event 13.
VOID OnPopupClosed(NodeDescriptor *Descriptor);
// Event 23.
VOID OnPageTick(NodeDescriptor *Descriptor, VOID *Detail);
// Codes 24, 25 and every code the table does not name.
VOID DefaultItemHandling(NodeDescriptor *Descriptor, UINT32 Event, VOID *Detail);

// The engine question of a descriptor (kind 4096, sub-kind not 0), or null.
SetupControl *EngineControlOf(const NodeDescriptor *Descriptor);
// Runs one of a static item's routines when the page supplied it.
enum class StaticRoutine : UINT8 { Change, Value, Notify };
VOID RunStaticRoutine(NodeDescriptor *Descriptor, StaticRoutine Which, VOID *Argument);
// ShowFormPage of the engine page with the id; nothing when no page has it.
VOID ShowFormPageById(UINT16 PageId);
// UpdateNodeValues and RefreshNodeTree of the tree.
VOID UpdateAndRefresh(LayoutNode *Root);

// The edited time clamped to a real date: year 1998-2097, month 1-12, day 1 to the month's
// length (Gregorian leap years), hour above 23 and minute or second above 59 to 0.
EFI_TIME ClampEditedTime(const EFI_TIME &Time);

}  // namespace vexo::toolkit
