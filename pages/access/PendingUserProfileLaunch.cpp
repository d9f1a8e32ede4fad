#include "pages/access/UserProfileLaunch.h"

namespace vexo::pages {

// TODO(UserProfilePage): the settings-profile page is not built yet; nothing is shown.
EFI_STATUS RunUserProfilePage(VOID *) { return EFI_UNSUPPORTED; }

}  // namespace vexo::pages
