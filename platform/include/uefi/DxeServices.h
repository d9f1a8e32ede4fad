// The DXE Services Table (PI): the dispatcher entries a boot manager uses to bring in a firmware
// volume that was not in the flash (ProcessFirmwareVolume, then Dispatch). The GCD memory and
// I/O space entries are kept as untyped slots: nothing here calls them.
#pragma once

#include "Tables.h"

inline constexpr EFI_GUID DXE_SERVICES_TABLE_GUID = {
    0x05ad34ba, 0x6f02, 0x4214, {0x95, 0x2e, 0x4d, 0xa0, 0x39, 0x8e, 0x2b, 0xb9}};

typedef EFI_STATUS(EFIAPI *EFI_DISPATCH)();
typedef EFI_STATUS(EFIAPI *EFI_PROCESS_FIRMWARE_VOLUME)(const VOID *FirmwareVolumeHeader, UINTN Size,
                                                        EFI_HANDLE *FirmwareVolumeHandle);

struct EFI_DXE_SERVICES {
  EFI_TABLE_HEADER Hdr;
  VOID *AddMemorySpace;
  VOID *AllocateMemorySpace;
  VOID *FreeMemorySpace;
  VOID *RemoveMemorySpace;
  VOID *GetMemorySpaceDescriptor;
  VOID *SetMemorySpaceAttributes;
  VOID *GetMemorySpaceMap;
  VOID *AddIoSpace;
  VOID *AllocateIoSpace;
  VOID *FreeIoSpace;
  VOID *RemoveIoSpace;
  VOID *GetIoSpaceDescriptor;
  VOID *GetIoSpaceMap;
  EFI_DISPATCH Dispatch;
  VOID *Schedule;
  VOID *Trust;
  EFI_PROCESS_FIRMWARE_VOLUME ProcessFirmwareVolume;
  VOID *SetMemorySpaceCapabilities;
};
static_assert(sizeof(EFI_TABLE_HEADER) == 24);
static_assert(offsetof(EFI_DXE_SERVICES, Dispatch) == 24 + 13 * 8);
static_assert(offsetof(EFI_DXE_SERVICES, ProcessFirmwareVolume) == 24 + 16 * 8);
