// Legacy BIOS protocol of the framework's compatibility support module (CSM): the slot table
// and the LegacyBoot call. The other slots are kept as opaque routine pointers.
#pragma once

#include "DevicePath.h"

inline constexpr EFI_GUID EFI_LEGACY_BIOS_PROTOCOL_GUID = {
    0xdb9a1e3d, 0x45cb, 0x4abb, {0x85, 0x3b, 0xe5, 0x38, 0x7f, 0xdb, 0x2e, 0x2d}};

struct EFI_LEGACY_BIOS_PROTOCOL;

typedef VOID *EFI_LEGACY_BIOS_OPAQUE;  // routines not called through this header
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
  EFI_LEGACY_BIOS_OPAQUE GetBbsInfo;
  EFI_LEGACY_BIOS_OPAQUE ShadowAllLegacyOproms;
  EFI_LEGACY_BIOS_OPAQUE PrepareToBootEfi;
  EFI_LEGACY_BIOS_OPAQUE GetLegacyRegion;
  EFI_LEGACY_BIOS_OPAQUE CopyLegacyRegion;
  EFI_LEGACY_BIOS_OPAQUE BootUnconventionalDevice;
};
static_assert(offsetof(EFI_LEGACY_BIOS_PROTOCOL, LegacyBoot) == 32);
static_assert(sizeof(EFI_LEGACY_BIOS_PROTOCOL) == 96);
