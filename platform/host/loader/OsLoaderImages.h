// The OS-loader stand-ins that boot options start: host entry points that a host image's
// marker names. The boot loader shows "Booting <description>" on the console, records the
// boot in the platform's LoaderOutcome and ends the boot with ResetSystem(EfiResetShutdown),
// which unwinds to the harness (a test catches host::PlatformReset; vexo-sim stops). The
// others return at once: one with an error status, one with EFI_SECURITY_VIOLATION.
#pragma once

#include <uefi/Uefi.h>

#include <string>
#include <vector>

namespace vexo::host {

class Platform;

inline constexpr const char *kOsLoaderEntry = "vexo-os-loader";
inline constexpr const char *kFailingLoaderEntry = "vexo-os-loader-error";
inline constexpr const char *kViolatingLoaderEntry = "vexo-os-loader-violation";
inline constexpr EFI_STATUS kFailingLoaderStatus = EFI_LOAD_ERROR;

// One start of a loader stand-in, in start order.
struct LoaderStart {
  std::string entry;
  std::u16string description;  // what "Booting ..." named (boot loader only)
  std::vector<UINT8> loadOptions;
};

// Attached to the Platform on the first start; lives as long as the boot.
struct LoaderOutcome {
  std::vector<LoaderStart> starts;
  // The description the boot loader booted, or empty when none booted.
  std::u16string Booted() const;
};

// Registers the three entry points (idempotent).
void RegisterOsLoaderEntryPoints();

// The platform's outcome, or nullptr before any loader started.
LoaderOutcome *FindLoaderOutcome(Platform &platform);

}  // namespace vexo::host
