// Nodes a page adds below a built node (one row per boot option, one button per boot-menu
// entry): each a pool block of its own with its descriptor and data block, freed with its
// widget when the page lets the rows go.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

// What every added row of one kind has in common.
struct AddedRowTemplate {
  UINT32 WidgetKind;
  UINT32 ValueKind;
  UINT32 SubKind;
};

// A new static node of the template with the style and a zero-filled data block of DataSize
// bytes (reported to the engine callback), appended under Parent; null without memory (nothing
// is appended then).
toolkit::LayoutNode *AppendAddedRow(toolkit::LayoutNode *Parent, const AddedRowTemplate &Template, UINT32 StyleId,
                                    UINTN DataSize);
// Every child of Parent unlinked, its widget let go and its blocks freed.
VOID FreeAddedRows(toolkit::LayoutNode *Parent);

}  // namespace vexo::pages
