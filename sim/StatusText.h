// Status codes in vexo-sim's messages: the UEFI name ("EFI_NOT_FOUND"), as %r prints them.
#pragma once

#include <uefi/Uefi.h>

#include <string>

namespace vexo::sim {

std::string StatusText(EFI_STATUS status);

}  // namespace vexo::sim
