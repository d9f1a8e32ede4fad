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

// One typed field of the date dialog's time (sub-kinds 65568-65573: year, month, day, hour,
// minute, second) stored with the dialog's rules: the year in 1998-2097 (the day kept), the
// month in 1-12 (the day lowered to the month's last), the day in 1 to the month's length
// (Gregorian leap years), an hour above 23 and a minute or second above 59 become 0.
VOID SetEditedTimePart(EFI_TIME *Time, UINT32 SubKind, UINT64 Value);
// The month's length in the year (Gregorian leap years); Month in 1-12.
UINT8 MonthLength(UINT16 Year, UINT8 Month);

}  // namespace vexo::toolkit
