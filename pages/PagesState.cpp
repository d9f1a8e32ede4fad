#include "pages/PagesState.h"

namespace vexo::pages {

PagesState gPages;

VOID ResetPagesState() {
  // The pages' blocks were pool blocks of the previous boot's platform: forget them.
  gPages = PagesState{};
}

}  // namespace vexo::pages
