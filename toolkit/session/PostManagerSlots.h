// The five post-manager routines the graphical session replaces while it runs, and their
// write-back.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

// The popup menu, the message box and the progress box by the graphical dialogs, the progress
// bar by a routine that does nothing. Nothing without the protocol.
VOID ReplacePostManagerRoutines();
// Writes the post manager's own routines back (nothing when none were replaced).
VOID RestorePostManagerRoutines();

}  // namespace vexo::toolkit
