// The chipset's identity and where it hangs off the processor's bridges.
#pragma once

#include "Tables.h"

#include <cstddef>

inline constexpr EFI_GUID CHIPSET_INFO_PROTOCOL_GUID = {
    0xdb4a79ac, 0x5bbb, 0x4625, {0xa6, 0x9e, 0xfe, 0xbf, 0x9d, 0x6d, 0x95, 0xeb}};

#pragma pack(push, 1)
struct CHIPSET_INFO_RECORD {
  UINT8 Reserved0[0x1C];
  UINT8 BridgeNumber;  // index of the bus-0 bridge leading to the chipset, 0xFF none
  UINT8 Reserved1[9];
  UINT32 ChipsetId;  // PCI vendor and device id
  UINT8 Reserved2[6];
};
#pragma pack(pop)
static_assert(offsetof(CHIPSET_INFO_RECORD, BridgeNumber) == 0x1C);
static_assert(offsetof(CHIPSET_INFO_RECORD, ChipsetId) == 0x26);
static_assert(sizeof(CHIPSET_INFO_RECORD) == 0x30);

struct CHIPSET_INFO_PROTOCOL {
  UINT64 Revision;
  VOID *Reserved0;
  VOID *Reserved1;
  const CHIPSET_INFO_RECORD *Record;
};
static_assert(offsetof(CHIPSET_INFO_PROTOCOL, Record) == 24);
