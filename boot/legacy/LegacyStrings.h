// String ids of the engine's own package that name legacy devices and their locations.
#pragma once

#include <uefi/Hii.h>

namespace vexo {

inline constexpr EFI_STRING_ID kFddString = 8;              // "FDD"
inline constexpr EFI_STRING_ID kHddString = 9;              // "HDD"
inline constexpr EFI_STRING_ID kCdDvdString = 10;           // "CD/DVD ROM"
inline constexpr EFI_STRING_ID kEmbeddedNetworkString = 11; // "Embedded Network"
inline constexpr EFI_STRING_ID kBevString = 12;             // "BEV"
inline constexpr EFI_STRING_ID kPrimaryMasterString = 13;   // "Primary Master", then 14-16
inline constexpr EFI_STRING_ID kSataNumberString = 17;      // "SATA %d"
inline constexpr EFI_STRING_ID kUsbString = 84;             // "USB"
inline constexpr EFI_STRING_ID kUsbPortString = 89;         // "USB %d"
inline constexpr EFI_STRING_ID kScsiString = 90;            // "SCSI %d LUN %d"
inline constexpr EFI_STRING_ID kFibreChannelString = 91;    // "Fibre Channel %ld LUN %ld"
inline constexpr EFI_STRING_ID k1394String = 92;            // "1394 Device"
inline constexpr EFI_STRING_ID kI2oString = 93;             // "I20 (Tid: %x)"
inline constexpr EFI_STRING_ID kInfiniBandString = 94;      // "InfiniBand Device %ld"
inline constexpr EFI_STRING_ID kVendorString = 95;          // "Vendor Specific Device"
inline constexpr EFI_STRING_ID kMacString = 96;             // "Mac: %a"
inline constexpr EFI_STRING_ID kIpv4String = 97;            // "Network IPv4 Device %d"
inline constexpr EFI_STRING_ID kIpv6String = 98;            // "Network IPv6 Device %d"
inline constexpr EFI_STRING_ID kUartString = 99;            // "UART Device (Baud Rate: %ld)"
inline constexpr EFI_STRING_ID kUsbClassString = 100;       // "USB %xh - Class Device"
inline constexpr EFI_STRING_ID kUsbPhysicalString = 101;    // "USB %xh - Physical Device"
inline constexpr EFI_STRING_ID kUsbMassStorageString = 102; // "USB %xh - Mass Storage Device"
inline constexpr EFI_STRING_ID kUsbLogicalString = 103;     // "USB Logical Device %d"
inline constexpr EFI_STRING_ID kUsbSataString = 104;        // "USB SATA Device %d"
inline constexpr EFI_STRING_ID kUsbIscsiString = 105;       // "USB iSCSI Device %ld"

}  // namespace vexo
