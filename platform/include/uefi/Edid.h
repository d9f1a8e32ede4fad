// EDID Discovered and EDID Active protocols (UEFI 2.x, section 12.9) and the parts of a VESA
// EDID 1.3 block that the firmware reads.
#pragma once

#include "Tables.h"

inline constexpr EFI_GUID EFI_EDID_DISCOVERED_PROTOCOL_GUID = {
    0x1c0c34f6, 0xd380, 0x41fa, {0xa0, 0x49, 0x8a, 0xd0, 0x6c, 0x1a, 0x66, 0xaa}};
inline constexpr EFI_GUID EFI_EDID_ACTIVE_PROTOCOL_GUID = {
    0xbd8c1056, 0x9f36, 0x44ec, {0x92, 0xa8, 0xa6, 0x33, 0x7f, 0x81, 0x79, 0x86}};

struct EFI_EDID_DISCOVERED_PROTOCOL {
  UINT32 SizeOfEdid;
  UINT8 *Edid;
};

struct EFI_EDID_ACTIVE_PROTOCOL {
  UINT32 SizeOfEdid;
  UINT8 *Edid;
};

inline constexpr UINTN EDID_BLOCK_SIZE = 128;
inline constexpr UINTN EDID_FEATURE_SUPPORT = 24;            // bit 1: first timing is preferred
inline constexpr UINT8 EDID_PREFERRED_TIMING_MODE = 0x02;
inline constexpr UINTN EDID_DETAILED_TIMING_1 = 54;          // first 18-byte detailed timing
