/*
 * Replaces the text block behind a caller's pointer with a zero-filled one, so later appends start
 * from empty text.
 */
#include "pages/board/BoardText.h"

#include "engine/core/Memory.h"

namespace vexo::pages {

EFI_STATUS RenewBoardText(CHAR16 **Text) {
  if (Text == nullptr) return EFI_INVALID_PARAMETER;
  if (*Text != nullptr) FreeAndClear(Text);
  *Text = static_cast<CHAR16 *>(AllocateZeroPool(kBoardTextBytes));
  return *Text == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

}  // namespace vexo::pages
