// The function keys of the graphical pages that this folder serves: F2, F5, F1, Esc and F11.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::pages {

// F2: Load Previous Values, on the advanced frame only.
UINTN OnLoadPreviousHotKey(UINTN, UINTN, UINTN);
// F5: Load Optimized Defaults, on the frame or the dashboard.
UINTN OnLoadDefaultsHotKey(UINTN, UINTN, UINTN);
// F1 and the frame's hot-key button: the hot-key help, on the frame only.
UINTN ShowHotKeyHelp(UINTN, UINTN, UINTN);
// Esc that no item took: Exit Without Saving on the frame, else the current page again.
UINTN AskExitDiscard(UINTN, UINTN, UINTN);
// F10.
UINTN OnSaveChangesHotKey(UINTN, UINTN, UINTN);
// F11 does nothing.
UINTN IgnoreHotKey(UINTN, UINTN, UINTN);

}  // namespace vexo::pages
