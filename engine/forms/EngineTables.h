// Bounded views of the engine tables: pages, controls, variables, form sets and the side tables,
// over either the stored blob or the joined run-time lists (the same layout).
#pragma once

#include <uefi/Uefi.h>

#include "engine/forms/SetupDataFormat.h"

namespace vexo {

struct ByteSpan {
  UINT8 *Data = nullptr;
  UINTN Size = 0;
};

// A list is a u32 count followed by count u32 offsets. Page offsets count from PageBase (the
// header start in the blob, the list start at run time); the other lists count from their own
// start; control offsets count from the control data.
struct EngineTables {
  ByteSpan PageList;
  ByteSpan PageBase;
  ByteSpan ControlData;
  // The control records alone: in the blob up to the list after them (ControlData, which a
  // record is bounded by, runs to the blob's end); at run time the same as ControlData.
  ByteSpan ControlRecords;
  ByteSpan VariableList;
  ByteSpan FormSetList;
  ByteSpan ActionVariableList;
  ByteSpan FormPackageSizes;
};

UINT32 PageCount(const EngineTables &Tables);
UINT32 VariableCount(const EngineTables &Tables);
UINT32 FormSetCount(const EngineTables &Tables);
UINT32 ActionVariableCount(const EngineTables &Tables);

// Each lookup gives nullptr for an index at or past the list's count, or for a record that
// would not lie inside its table.
SetupPage *PageAt(const EngineTables &Tables, UINTN Index);
SetupControl *ControlAt(const EngineTables &Tables, const SetupPage *Page, UINTN Position);

// Visits the controls of one type on the pages in use (pages with a package list), in page
// order; returns true as soon as Visit does.
template <class Visit>
bool AnyControlOfType(const EngineTables &Tables, UINT16 Type, Visit &&visit) {
  const UINT32 pages = PageCount(Tables);
  for (UINT32 i = 0; i < pages; ++i) {
    const SetupPage *page = PageAt(Tables, i);
    if (page == nullptr || page->HiiHandle == 0) continue;
    for (UINT32 j = 0; j < page->ControlCount; ++j) {
      const SetupControl *c = ControlAt(Tables, page, j);
      if (c != nullptr && c->ControlType == Type && visit(c)) return true;
    }
  }
  return false;
}
SetupVariable *VariableAt(const EngineTables &Tables, UINTN Index);
FormSetRecord *FormSetAt(const EngineTables &Tables, UINTN Index);
ActionVariableEntry *ActionVariableAt(const EngineTables &Tables, UINTN Index);
// Stored form-package length of form-set record K (K from 1); 0 when there is none.
UINT32 FormPackageLengthOf(const EngineTables &Tables, UINTN FormSetIndex);

// The control offsets that follow a page head.
UINT32 PageControlOffset(const SetupPage *Page, UINTN Position);

// Value slots of a control record.
inline UINT8 *ControlManufacturingDefault(SetupControl *Control) { return (UINT8 *)(Control + 1); }
inline UINT8 *ControlStandardDefault(SetupControl *Control) {
  return (UINT8 *)(Control + 1) + Control->ValueWidth;
}
// Default-store entry I: u16 id then the value.
inline UINT8 *ControlDefaultStoreEntry(SetupControl *Control, UINTN I) {
  return (UINT8 *)(Control + 1) + 2 * Control->ValueWidth + I * (Control->ValueWidth + 2);
}

}  // namespace vexo
