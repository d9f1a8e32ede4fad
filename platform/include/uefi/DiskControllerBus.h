// The disk-controller bus protocol of the board's storage driver, as typed views over its
// interface and drive records, and the ATA command record its send routine takes.
#pragma once

#include <cstddef>

#include "Guid.h"
#include "Tables.h"

inline constexpr EFI_GUID DISK_CONTROLLER_BUS_PROTOCOL_GUID = {
    0xb2fa4764, 0x3b6e, 0x43d3, {0x91, 0xdf, 0x87, 0xd1, 0x5a, 0x3e, 0x56, 0x68}};

// 49 bytes, packed: only the feature, count and command fields are named.
#pragma pack(push, 1)
struct ATA_COMMAND_RECORD {
  UINT8 Reserved0[12];
  UINT8 Feature;
  UINT8 Reserved13;
  UINT16 Count;
  UINT8 Reserved16[7];
  UINT8 Command;
  UINT8 Reserved24[25];
};
#pragma pack(pop)
static_assert(sizeof(ATA_COMMAND_RECORD) == 49);
static_assert(offsetof(ATA_COMMAND_RECORD, Feature) == 12);
static_assert(offsetof(ATA_COMMAND_RECORD, Count) == 14);
static_assert(offsetof(ATA_COMMAND_RECORD, Command) == 23);

inline constexpr UINT8 ATA_CMD_SET_FEATURES = 0xEF;
inline constexpr UINT8 ATA_FEATURE_ENABLE_SATA_FEATURE = 0x90;
inline constexpr UINT16 ATA_SATA_FEATURE_SETTINGS_PRESERVATION = 6;

// A drive record: IDENTIFY DEVICE data from byte 35, the list link at byte 920.
#pragma pack(push, 1)
struct DISK_CONTROLLER_DRIVE {
  UINT8 Header[35];
  UINT16 Identify[256];  // IDENTIFY DEVICE words
  UINT8 Reserved547[373];
  VOID *Link;  // the next drive's link, or NULL
};
#pragma pack(pop)
static_assert(offsetof(DISK_CONTROLLER_DRIVE, Identify) == 35);
static_assert(offsetof(DISK_CONTROLLER_DRIVE, Identify) + 2 * 76 == 187);
static_assert(offsetof(DISK_CONTROLLER_DRIVE, Identify) + 2 * 78 == 191);
static_assert(offsetof(DISK_CONTROLLER_DRIVE, Identify) + 2 * 128 == 291);
static_assert(offsetof(DISK_CONTROLLER_DRIVE, Link) == 920);
inline constexpr UINTN DISK_CONTROLLER_DRIVE_LINK_OFFSET = 920;

typedef EFI_STATUS(EFIAPI *DISK_CONTROLLER_SEND_ATA)(DISK_CONTROLLER_DRIVE *Drive, ATA_COMMAND_RECORD *Command);

#pragma pack(push, 1)
struct DISK_CONTROLLER_BUS_PROTOCOL {
  UINT8 Reserved0[88];
  VOID *DriveList;  // the first drive's link, or NULL
  UINT8 Reserved96[80];
  DISK_CONTROLLER_SEND_ATA SendAtaCommand;
};
#pragma pack(pop)
static_assert(offsetof(DISK_CONTROLLER_BUS_PROTOCOL, DriveList) == 88);
static_assert(offsetof(DISK_CONTROLLER_BUS_PROTOCOL, SendAtaCommand) == 176);

// The drive record that holds a link.
inline DISK_CONTROLLER_DRIVE *DiskControllerDriveOfLink(VOID *Link) {
  return reinterpret_cast<DISK_CONTROLLER_DRIVE *>(static_cast<UINT8 *>(Link) - DISK_CONTROLLER_DRIVE_LINK_OFFSET);
}
