// Style tables: static rows {style id, property id, 16-byte little-endian value}. A style's
// block runs from the first row with its style id to the first following row whose property id
// is 0; the style ids inside the run are not looked at. A row with style id 0 ends the table.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"
#include "toolkit/nodes/PropertyRecord.h"

#include <cstddef>
#include <span>

namespace vexo::toolkit {

struct StyleRow {
  UINT32 StyleId;
  UINT32 PropertyId;  // 0 ends the block
  UINT8 Value[16];
};
static_assert(sizeof(StyleRow) == 24);
static_assert(offsetof(StyleRow, PropertyId) == 4);
static_assert(offsetof(StyleRow, Value) == 8);

// A table with its row count; walks never pass its end, whatever its rows say.
using StyleTable = std::span<const StyleRow>;

// Rows for constexpr tables: a 32-bit value, a GUID, and a block's end.
constexpr StyleRow StyleValue(UINT32 Style, UINT32 Property, UINT32 Value) {
  return {Style, Property, {(UINT8)Value, (UINT8)(Value >> 8), (UINT8)(Value >> 16), (UINT8)(Value >> 24)}};
}
constexpr StyleRow StyleGuid(UINT32 Style, UINT32 Property, const EFI_GUID &Guid) {
  return {Style,
          Property,
          {(UINT8)Guid.Data1, (UINT8)(Guid.Data1 >> 8), (UINT8)(Guid.Data1 >> 16), (UINT8)(Guid.Data1 >> 24),
           (UINT8)Guid.Data2, (UINT8)(Guid.Data2 >> 8), (UINT8)Guid.Data3, (UINT8)(Guid.Data3 >> 8), Guid.Data4[0],
           Guid.Data4[1], Guid.Data4[2], Guid.Data4[3], Guid.Data4[4], Guid.Data4[5], Guid.Data4[6], Guid.Data4[7]}};
}
constexpr StyleRow StyleEnd(UINT32 Style) { return {Style, 0, {}}; }
inline constexpr StyleRow kStyleTableEnd = {0, 0, {}};

// Frees the list's records, then appends one record per row from the first of Rows up to the
// first row with property id 0, scaled by gToolkit's factors where the property table says so;
// rows of dropped ids, and rows whose record cannot be allocated, are skipped.
VOID BuildPropertyList(PropertyRecord **List, StyleTable Rows);
// For the root and every node below it: dirty level 4, and a list rebuilt from the first block
// of the node's style id; a node whose style id has no block keeps its list.
VOID ApplyStyleTable(LayoutNode *Root, StyleTable Table);

}  // namespace vexo::toolkit
