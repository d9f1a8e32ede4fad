// The search page's tables: its 12 layout rows, its style blocks followed by the form pages'
// question-row blocks, and the forms the scan leaves out.
#pragma once

#include <uefi/Uefi.h>

#include <span>

#include "pages/builder/PageBuilder.h"
#include "toolkit/nodes/StyleTable.h"

namespace vexo::pages {

inline constexpr UINT32 kSearchQueryStyle = 17;
inline constexpr UINT32 kSearchResultListStyle = 23;

const StaticPageTable &SearchPageTable();
// The search's styles in the order they apply: the page's own blocks, then the question-row
// blocks of the form pages' table (the same table the form pages use, not a copy).
struct SearchStyleTable {
  toolkit::StyleTable PageBlocks;
  toolkit::StyleTable RowBlocks;
};
SearchStyleTable SearchStyles();
VOID ApplySearchStyleTable(toolkit::LayoutNode *Node);
std::span<const UINT16> SearchExcludedForms();

}  // namespace vexo::pages
