// TODO(update): the update utility replaces this; until it is built no utility runs.
#include "update/FlashUtility.h"

namespace vexo::update {

EFI_STATUS StartFlashUtility(UINTN, UINTN, UINTN) { return EFI_UNSUPPORTED; }

}  // namespace vexo::update
