// The demo board's settings profiles: a profile file is a small header (platform, CPU family
// and control version of the board) followed by the bytes of the "Setup" working copy. The
// worker is what the board hands to the front end's profile page.
#pragma once

#include <uefi/Uefi.h>

#include <cstddef>

namespace vexo::board {

#pragma pack(push, 1)
struct DemoProfileHeader {
  CHAR8 Magic[4];          // "VXPF"
  UINT32 Platform;         // kDemoProfilePlatform
  UINT32 CpuFamily;        // kDemoProfileCpuFamily
  UINT32 ControlVersion;   // kDemoProfileControlVersion
  UINT32 SettingsSize;     // bytes of "Setup" that follow
};
#pragma pack(pop)
static_assert(sizeof(DemoProfileHeader) == 20);
static_assert(offsetof(DemoProfileHeader, Platform) == 4);
static_assert(offsetof(DemoProfileHeader, SettingsSize) == 16);

inline constexpr UINT32 kDemoProfilePlatform = 0x51770;
inline constexpr UINT32 kDemoProfileCpuFamily = 0x19;
inline constexpr UINT32 kDemoProfileControlVersion = 3;

// Mode 0 loads a file's bytes into the "Setup" working copy: 0, or -1 damaged (too short, bad
// mark or size), -2 another platform, -3 another CPU family, -4 another control version.
// Mode 1 gives a new pool block with the header and the working copy. Without the front end's
// setup variable access (no setup running) loading gives -1 and saving gives no bytes.
INT64 EFIAPI DemoProfileWorker(UINT64 Mode, UINT64 *Size, VOID **Buffer);

// Opens the front end's profile page with the worker.
VOID LaunchDemoUserProfile(EFI_BOOT_SERVICES *BootServices);

}  // namespace vexo::board
