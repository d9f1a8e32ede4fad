/*
 * Turns the caller's untyped worker into a PROFILE_WORKER for the update code's page.
 */
#include "pages/access/UserProfileLaunch.h"

#include "update/profile/UserProfilePage.h"

namespace vexo::pages {

EFI_STATUS RunUserProfilePage(VOID *Worker) { return update::RunUserProfile(reinterpret_cast<PROFILE_WORKER>(Worker)); }

}  // namespace vexo::pages
