// Config Access callbacks of the interactive questions and the engine's Form Browser 2.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr UINTN kBrowserActionFormClose = 4;

// Calls every interactive control's driver with the browser action.
VOID CallFormCallbacks(UINTN Action);

// Removes a Form Browser 2 that another driver installed.
VOID RemoveOtherFormBrowser();

// The engine's Form Browser 2 interface (SendForm and BrowserCallback).
VOID *FormBrowser2Interface();

}  // namespace vexo
