// The settings-profile page as another driver opens it: built afresh with the caller's worker,
// shown modally over the current page, which comes back afterwards.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::pages {

// Runs the page until the user leaves it; 0 then.
EFI_STATUS RunUserProfilePage(VOID *Worker);

}  // namespace vexo::pages
