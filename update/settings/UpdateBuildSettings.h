// The build settings of the update subsystem: the console-lock password of the flash write,
// the build identity of the running firmware, and the network client's servers and wait limits.
// Read once from the build-settings section of the driver's own file; without one the defaults
// hold (no password: input is not locked; no server names and no public resolver: nothing is
// asked of any network until the board's build names them).
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr UINTN kConsoleLockPasswordChars = 11;
inline constexpr UINTN kServerHostChars = 63;

struct UpdateBuildSettings {
  CHAR16 ConsoleLockPassword[kConsoleLockPasswordChars + 1];
  CHAR8 ModelId[32];      // update-server paths
  CHAR8 ModelName[32];    // profile page
  CHAR8 VersionPart1[4];  // "04" and "09", compared as 409
  CHAR8 VersionPart2[4];
  CHAR8 BuildDate[12];    // "08/24/2018"
  CHAR8 UpdateServerHost1[kServerHostChars + 1];  // empty: no server
  CHAR8 UpdateServerHost2[kServerHostChars + 1];
  EFI_IPv4_ADDRESS PublicResolver;                // 0.0.0.0: none
  UINT32 TcpReceiveIdleLimitMs;
  UINT32 TcpCloseLimitMs;
  UINT32 PppPhaseLimitMs;  // each phase of a PPPoE session's set-up
};

inline constexpr UINT32 kDefaultTcpReceiveIdleLimitMs = 30'000;
inline constexpr UINT32 kDefaultTcpCloseLimitMs = 2'000;
inline constexpr UINT32 kDefaultPppPhaseLimitMs = 10'000;

// The defaults: the build identity of this firmware, no console-lock password.
UpdateBuildSettings DefaultUpdateBuildSettings();
// Applies the entries of a build-settings section (the bytes after its sub-type GUID) over
// Settings. FALSE when the data is not a settings record; entries that do not fit are skipped.
BOOLEAN ParseBuildSettings(const VOID *Data, UINTN Size, UpdateBuildSettings *Settings);
// The settings, read from the driver's own file on first use.
const UpdateBuildSettings &GetUpdateBuildSettings();
// Replaces the settings (tests and boards that carry them elsewhere).
VOID SetUpdateBuildSettings(const UpdateBuildSettings &Settings);

}  // namespace vexo
