// The small runtime the firmware build of the driver links instead of a C and C++ library:
// the boot services it allocates from, the serial line its debug text goes to, and the halt
// that ends the image on a fault that cannot be reported to a caller.
#pragma once

#include <uefi/Tables.h>

namespace vexo::firmware {

// Set by the image entry before anything else runs.
extern EFI_SYSTEM_TABLE *gRuntimeSystemTable;

// One line of debug text to COM1 (the board's debug port), "\r\n" added.
VOID WriteDebugLine(const char *Text);

// Reports the reason on the debug port and through the status code, then stops the processor:
// used where the C++ library would throw (allocation failure in a container, a bad index).
[[noreturn]] VOID HaltWithReason(const char *Reason);

}  // namespace vexo::firmware
