// The stored form of the driver's build settings: one freeform section of the driver's own
// firmware file, written by the board build. A header, then entries {id, size, bytes}; ids
// the reader does not know are skipped, so later settings join without a new format.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

// Sub-type GUID of the freeform section that holds the build settings.
inline constexpr EFI_GUID kBuildSettingsSectionGuid = {
    0x3c6f8a21, 0x5b07, 0x4e94, {0xa2, 0x1d, 0x7e, 0x40, 0x9c, 0x35, 0xb8, 0x6f}};

inline constexpr UINT32 kBuildSettingsSignature = 0x53425856;  // "VXBS"
inline constexpr UINT16 kBuildSettingsVersion = 1;

#pragma pack(push, 1)
struct BuildSettingsHeader {
  UINT32 Signature;
  UINT16 Version;
  UINT16 EntryCount;
};
static_assert(sizeof(BuildSettingsHeader) == 8);

// Followed by Size bytes of value.
struct BuildSettingEntry {
  UINT16 Id;
  UINT16 Size;
};
static_assert(sizeof(BuildSettingEntry) == 4);
#pragma pack(pop)

enum class BuildSettingId : UINT16 {
  ConsoleLockPassword = 1,  // UTF-16 without terminator, at most 11 characters
  ModelId = 2,              // ASCII without terminator: "KYX-Q770-NOVA-MARINE" on the demo board
  ModelName = 3,
  VersionPart1 = 4,
  VersionPart2 = 5,
  BuildDate = 6,
  UpdateServerHost1 = 7,    // ASCII without terminator: the update server "FTMActiveFlag" 1 picks
  UpdateServerHost2 = 8,    // ASCII without terminator: the other update server
  PublicResolver = 9,       // 4 bytes: the name server tried when the network's own is silent
  TcpReceiveIdleLimit = 10, // UINT32 milliseconds a receive may wait without data
  TcpCloseLimit = 11,       // UINT32 milliseconds a close may wait for the peer
  PppPhaseLimit = 12,       // UINT32 milliseconds each PPPoE session phase may wait for the peer
};

}  // namespace vexo
