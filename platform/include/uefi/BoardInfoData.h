// The board information record its platform driver publishes: clocks and memory as the
// firmware set them up. The interface is the record itself.
#pragma once

#include "Tables.h"

#include <cstddef>

inline constexpr EFI_GUID BOARD_INFO_DATA_PROTOCOL_GUID = {
    0xc95f8bd2, 0x6c07, 0x488d, {0x95, 0xd3, 0x60, 0x35, 0x97, 0xac, 0xfa, 0xbf}};

struct BOARD_INFO_DATA_PROTOCOL {
  UINT32 CpuClockMhz;
  UINT32 ReferenceClock;  // units of 0.1 MHz
  UINT32 CpuRatio;        // times 1000
  UINT32 MemoryClockMhz;
  UINT32 MemorySizeMb;
};
static_assert(sizeof(BOARD_INFO_DATA_PROTOCOL) == 20);
static_assert(offsetof(BOARD_INFO_DATA_PROTOCOL, MemorySizeMb) == 16);
