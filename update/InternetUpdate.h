// What the update utility calls of the internet update flow.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::update {

// Opens the internet update (the connection choice and the download).
EFI_STATUS OpenInternetUpdate();
// TRUE when the network stack is enabled, after asking the user to enable it and reboot.
BOOLEAN EnsureNetworkStackEnabled();

}  // namespace vexo::update
