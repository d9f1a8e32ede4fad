// One row of a fixed page's layout table (read-only data, little-endian): the node it makes,
// its widget kind, text and parent. A row whose own key is 0 ends a table.
#pragma once

#include <uefi/Uefi.h>

#include <cstddef>

namespace vexo::toolkit {

struct NodeDescriptor;

// A page's routine: (the item's descriptor, the event's detail or an argument).
using StaticItemRoutine = EFI_STATUS (*)(NodeDescriptor *Descriptor, VOID *Detail);

struct LayoutRecord {
  StaticItemRoutine Callback;  // what the node's activation calls, or null
  UINT32 StringId;     // the node's text in the driver's own package (low 16 bits); 0: none
  UINT32 ValueKind;    // 0 for containers and images
  UINT32 WidgetKind;   // 1001-1022 items, 2001-2011 containers
  UINT32 ParentKey;    // own key of the parent row; 0 for the page root
  UINT32 OwnKey;
  UINT32 StyleId;      // the row's block in the page's style table
};
static_assert(sizeof(StaticItemRoutine) == 8 && sizeof(LayoutRecord) == 32);
static_assert(offsetof(LayoutRecord, StringId) == 8);
static_assert(offsetof(LayoutRecord, ValueKind) == 12);
static_assert(offsetof(LayoutRecord, WidgetKind) == 16);
static_assert(offsetof(LayoutRecord, ParentKey) == 20);
static_assert(offsetof(LayoutRecord, OwnKey) == 24);
static_assert(offsetof(LayoutRecord, StyleId) == 28);

// Removes, for each id, the first record (before the end record, within *Count) whose own key
// is the id: the later records move up by one and the slot they leave is cleared. *Count then
// becomes the records before the end record plus one, never more than it was.
// EFI_INVALID_PARAMETER for a null array or count or a zero count (nothing changed).
EFI_STATUS RemoveLayoutRecordsById(LayoutRecord *Records, UINT32 *Count, const UINT32 *Ids, UINT32 IdCount);

}  // namespace vexo::toolkit
