#include "pages/PageServices.h"
#include "pages/dialogs/MessageBox.h"

namespace vexo::pages {

VOID ReleaseResidentPages() { ReleaseMessageBoxPage(); }

}  // namespace vexo::pages
