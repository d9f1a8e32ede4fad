// Returns every global of the boot options (lists, hot keys, shell notifications, boot menu)
// to its start-up value: a new boot, or a new test platform.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

VOID ResetBootOptionsState();

}  // namespace vexo
