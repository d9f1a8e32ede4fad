// Legacy BIOS protocol of the framework's compatibility support module (CSM): the slot table,
// the LegacyBoot and GetBbsInfo calls and the BBS table they work on. The other slots are
// kept as opaque routine pointers.
#pragma once

#include "DevicePath.h"

#include <cstddef>

inline constexpr EFI_GUID EFI_LEGACY_BIOS_PROTOCOL_GUID = {
    0xdb9a1e3d, 0x45cb, 0x4abb, {0x85, 0x3b, 0xe5, 0x38, 0x7f, 0xdb, 0x2e, 0x2d}};

struct EFI_LEGACY_BIOS_PROTOCOL;

typedef VOID *EFI_LEGACY_BIOS_OPAQUE;  // routines not called through this header

#pragma pack(push, 1)
// One entry of the BBS table (the BBS 1.01 layout with the CSM's additions).
struct BBS_TABLE {
  UINT16 BootPriority;
  UINT32 Bus;
  UINT32 Device;
  UINT32 Function;
  UINT8 Class;
  UINT8 SubClass;
  UINT16 MfgStringOffset;
  UINT16 MfgStringSegment;
  UINT16 DeviceType;
  UINT16 StatusFlags;
  UINT16 BootHandlerOffset;
  UINT16 BootHandlerSegment;
  UINT16 DescStringOffset;
  UINT16 DescStringSegment;
  UINT32 InitPerReserved;
  UINT32 AdditionalIrq13Handler;
  UINT32 AdditionalIrq18Handler;
  UINT32 AdditionalIrq19Handler;
  UINT32 AdditionalIrq40Handler;
  UINT8 AssignedDriveNumber;
  UINT32 AdditionalIrq41Handler;
  UINT32 AdditionalIrq46Handler;
  UINT32 IBV1;  // IBV1 and IBV2 together hold the device's EFI handle
  UINT32 IBV2;
};

// One IDE channel as the CSM reports it, with the IDENTIFY data of its master and slave.
struct HDD_INFO {
  UINT16 Status;
  UINT32 Bus;
  UINT32 Device;
  UINT32 Function;
  UINT16 CommandBaseAddress;
  UINT16 ControlBaseAddress;
  UINT16 BusMasterAddress;
  UINT8 HddIrq;
  UINT8 IdentifyDrive[2][512];
};
#pragma pack(pop)
static_assert(sizeof(BBS_TABLE) == 69);
static_assert(offsetof(BBS_TABLE, DeviceType) == 20);
static_assert(offsetof(BBS_TABLE, DescStringOffset) == 28);
static_assert(offsetof(BBS_TABLE, AssignedDriveNumber) == 52);
static_assert(offsetof(BBS_TABLE, IBV1) == 61);
static_assert(sizeof(HDD_INFO) == 1045);
static_assert(offsetof(HDD_INFO, IdentifyDrive) == 21);

// BootPriority values with a meaning of their own; lower numbers boot first.
inline constexpr UINT16 BBS_DO_NOT_BOOT_FROM = 0xFFFC;
inline constexpr UINT16 BBS_LOWEST_PRIORITY = 0xFFFD;
inline constexpr UINT16 BBS_UNPRIORITIZED_ENTRY = 0xFFFE;
inline constexpr UINT16 BBS_IGNORE_ENTRY = 0xFFFF;

// The CSM's HDD information and BBS table; the caller may change the priorities in place.
typedef EFI_STATUS(EFIAPI *EFI_LEGACY_BIOS_GET_BBS_INFO)(EFI_LEGACY_BIOS_PROTOCOL *This, UINT16 *HddCount,
                                                         HDD_INFO **HddInfo, UINT16 *BbsCount, BBS_TABLE **BbsTable);
// Boots the BBS device of BootOption by the BBS priorities set beforehand.
typedef EFI_STATUS(EFIAPI *EFI_LEGACY_BIOS_BOOT)(EFI_LEGACY_BIOS_PROTOCOL *This, BBS_BBS_DEVICE_PATH *BootOption,
                                                 UINT32 LoadOptionsSize, VOID *LoadOptions);

struct EFI_LEGACY_BIOS_PROTOCOL {
  EFI_LEGACY_BIOS_OPAQUE Int86;
  EFI_LEGACY_BIOS_OPAQUE FarCall86;
  EFI_LEGACY_BIOS_OPAQUE CheckPciRom;
  EFI_LEGACY_BIOS_OPAQUE InstallPciRom;
  EFI_LEGACY_BIOS_BOOT LegacyBoot;
  EFI_LEGACY_BIOS_OPAQUE UpdateKeyboardLedStatus;
  EFI_LEGACY_BIOS_GET_BBS_INFO GetBbsInfo;
  EFI_LEGACY_BIOS_OPAQUE ShadowAllLegacyOproms;
  EFI_LEGACY_BIOS_OPAQUE PrepareToBootEfi;
  EFI_LEGACY_BIOS_OPAQUE GetLegacyRegion;
  EFI_LEGACY_BIOS_OPAQUE CopyLegacyRegion;
  EFI_LEGACY_BIOS_OPAQUE BootUnconventionalDevice;
};
static_assert(offsetof(EFI_LEGACY_BIOS_PROTOCOL, LegacyBoot) == 32);
static_assert(sizeof(EFI_LEGACY_BIOS_PROTOCOL) == 96);
