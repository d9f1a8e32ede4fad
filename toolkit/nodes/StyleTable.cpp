/*
 * Turns static style rows into the property lists that layout nodes hold. ApplyStyleTable walks a
 * node tree, finds the block for each node's style id and hands the table from there on to
 * BuildPropertyList, which looks up each row's property and appends a record. Values tied to an
 * axis are multiplied by gToolkit's scale factors on the way, so those must be set before the
 * walk.
 */
#include "toolkit/nodes/StyleTable.h"

#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/PropertyTable.h"

#include <cstring>

namespace vexo::toolkit {
namespace {

// The 32-bit table value read as signed or unsigned, times the axis factor, truncated toward
// zero.
UINT32 ScaleValue(const UINT8 *Value, PropertyScale Scale) {
  UINT32 raw = 0;
  std::memcpy(&raw, Value, sizeof(raw));
  switch (Scale) {
    // The signed cases go through INT32 so that negatives survive: 0xFFFFFFFD is -3, times 1.5
    // gives -4.5, cut to -4 and stored as 0xFFFFFFFC.
    case PropertyScale::XSigned:
      return (UINT32)(INT32)((float)(INT32)raw * gToolkit.ScaleX);
    case PropertyScale::YSigned:
      return (UINT32)(INT32)((float)(INT32)raw * gToolkit.ScaleY);
    case PropertyScale::XUnsigned:
      return (UINT32)((float)raw * gToolkit.ScaleX);
    case PropertyScale::YUnsigned:
      return (UINT32)((float)raw * gToolkit.ScaleY);
    case PropertyScale::None:
      break;
  }
  return raw;
}

// The row index of the style's first row, or -1 before the end row (or the table's end).
INTN FindStyleBlock(StyleTable Table, UINT32 StyleId) {
  for (size_t i = 0; i < Table.size() && Table[i].StyleId != 0; ++i) {
    if (Table[i].StyleId == StyleId) return (INTN)i;
  }
  return -1;
}

}  // namespace

VOID BuildPropertyList(PropertyRecord **List, StyleTable Rows) {
  if (List == nullptr) return;
  FreePropertyList(*List);
  PropertyRecord *built = nullptr;
  for (const StyleRow &row : Rows) {
    if (row.PropertyId == 0) break;
    const PropertySpec *entry = FindPropertySpec(row.PropertyId);
    if (entry == nullptr || entry->Size == 0) continue;
    if (entry->Scale != PropertyScale::None) {
      // A scaled property is stored as four bytes whatever Size its table entry gives, because
      // ScaleValue reads and returns 32 bits.
      const UINT32 scaled = ScaleValue(row.Value, entry->Scale);
      AppendProperty(&built, row.PropertyId, sizeof(scaled), &scaled);
    } else {
      AppendProperty(&built, row.PropertyId, entry->Size, row.Value);
    }
  }
  *List = built;
}

VOID ApplyStyleTable(LayoutNode *Root, StyleTable Table) {
  if (Root == nullptr) return;
  Root->DirtyLevel = kDirtyValue;
  const INTN block = FindStyleBlock(Table, Root->StyleId);
  if (block >= 0) BuildPropertyList(&Root->Properties, Table.subspan((size_t)block));
  for (LayoutNode *child = Root->FirstChild; child != nullptr; child = child->NextSibling) {
    ApplyStyleTable(child, Table);
  }
}

}  // namespace vexo::toolkit
