// The setup search's state: its page, the query, the matches of the last scan, the result
// rows, and the page, focus and frame form page it was opened from.
#pragma once

#include <uefi/Uefi.h>

#include "pages/builder/PageBuilder.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

struct QuestionRef;

inline constexpr UINTN kSearchQueryChars = 32;
inline constexpr UINTN kSearchResultRoom = 512;

struct SearchState {
  StaticPage Page;
  CHAR16 *Query = nullptr;            // pool block of kSearchQueryChars + 1 characters
  QuestionRef *Results = nullptr;     // pool block of kSearchResultRoom references
  UINTN ResultCount = 0;
  toolkit::LayoutNode **Rows = nullptr;  // pool block: per result its row, or null
  UINTN RowCount = 0;
  toolkit::LayoutNode *ReturnPage = nullptr;
  toolkit::NodeDescriptor *ReturnFocus = nullptr;
  toolkit::LayoutNode *ReturnFormPage = nullptr;
};

}  // namespace vexo::pages
