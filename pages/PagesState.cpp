#include "pages/PagesState.h"

#include "pages/boardhooks/CpuFamilySetupCopies.h"

namespace vexo::pages {

PagesState gPages;

VOID ResetPagesState() {
  // The pages' blocks were pool blocks of the previous boot's platform: forget them.
  gPages = PagesState{};
  ResetCpuSpecificSetupState();
}

}  // namespace vexo::pages
