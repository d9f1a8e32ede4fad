// Process-wide registry of host entry points: the code a host image's marker names (the OS
// loader stand-in, the shell, flash drivers, the driver itself).
#pragma once

#include <uefi/Tables.h>

#include <string>

namespace vexo::host {

// Registers or replaces the entry for Name.
void RegisterHostEntryPoint(const std::string &name, EFI_IMAGE_ENTRY_POINT entry);
void UnregisterHostEntryPoint(const std::string &name);
// nullptr when no entry has that name.
EFI_IMAGE_ENTRY_POINT FindHostEntryPoint(const std::string &name);

}  // namespace vexo::host
