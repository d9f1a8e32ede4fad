// The OS-loader stand-ins that boot options start: host entry points that a host image's
// marker names. The boot loader shows "Booting <description>" with the option and the path it
// came from on a screen of its own, records the boot in the platform's LoaderOutcome, keeps
// the screen until the session ends it and ends the boot with ResetSystem(EfiResetShutdown),
// which unwinds to the harness (a test catches host::PlatformReset; vexo-sim stops). The
// others return at once: one with an error status, one with EFI_SECURITY_VIOLATION.
#pragma once

#include <uefi/Uefi.h>

#include <optional>
#include <string>
#include <vector>

namespace vexo::host {

class Platform;

inline constexpr const char *kOsLoaderEntry = "vexo-os-loader";
inline constexpr const char *kFailingLoaderEntry = "vexo-os-loader-error";
inline constexpr const char *kViolatingLoaderEntry = "vexo-os-loader-violation";
inline constexpr EFI_STATUS kFailingLoaderStatus = EFI_LOAD_ERROR;

inline constexpr const char *kLegacyBootEntry = "legacy-boot";  // a boot through the CSM stand-in

// One start of a loader stand-in (or a legacy boot), in start order.
struct LoaderStart {
  std::string entry;
  std::u16string description;  // what "Booting ..." named (boot loader and legacy boots)
  std::optional<UINT16> option;  // "BootCurrent" when it named an option
  std::u16string path;         // the image's device path as text, or the legacy device booted
  std::vector<UINT8> loadOptions;
};

// Attached to the Platform on the first start; lives as long as the boot.
struct LoaderOutcome {
  std::vector<LoaderStart> starts;
  // The description the boot loader booted, or empty when none booted.
  std::u16string Booted() const;
  // The first start that booted (the boot loader or a legacy device), or nullptr.
  const LoaderStart *Boot() const;
};

// Registers the three entry points (idempotent).
void RegisterOsLoaderEntryPoints();

// "BootCurrent" and the description of the option it names; false when there is none.
bool ReadBootCurrentOption(EFI_SYSTEM_TABLE *st, UINT16 *current, std::u16string *description);

// "Boot0000" for option 0.
std::u16string BootOptionName(UINT16 number);

// A legacy device booted through the CSM stand-in, recorded as a loader start.
void RecordLegacyBoot(Platform &platform, std::optional<UINT16> option, std::u16string description,
                      std::u16string device);

// The platform's outcome, or nullptr before any loader started.
LoaderOutcome *FindLoaderOutcome(Platform &platform);

}  // namespace vexo::host
