// The graphical provider of the post-manager popups, located until found and then kept.
#pragma once

#include "boot/flow/PostManagerProtocol.h"

namespace vexo {

// Locates the provider (kept once found) and shares the engine's state with it; an error
// status means there is no provider and the text fallbacks run.
EFI_STATUS LocatePostUiProvider();

// The kept provider after a successful LocatePostUiProvider, else nullptr.
PostUiProviderProtocol *PostUiProvider();

}  // namespace vexo
