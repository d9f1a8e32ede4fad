// The board bus: I/O ports, MMIO, CPUID and MSRs.
//
// On real hardware these are CPU instructions; here they are one small protocol that the host
// platform installs and backs with its board model, located by GUID like any other protocol.
#pragma once

#include "Guid.h"
#include "Tables.h"

inline constexpr EFI_GUID VEXO_BOARD_BUS_PROTOCOL_GUID = {
    0x5d2f6a31, 0x8c4e, 0x4b7a, {0x9e, 0x12, 0x3b, 0x77, 0xa0, 0x4c, 0xd1, 0x58}};

enum BOARD_BUS_WIDTH { BoardBusWidth8 = 1, BoardBusWidth16 = 2, BoardBusWidth32 = 4, BoardBusWidth64 = 8 };

struct BOARD_BUS_PROTOCOL;
typedef UINT64(EFIAPI *BOARD_BUS_IO_READ)(BOARD_BUS_PROTOCOL *This, UINT16 Port, BOARD_BUS_WIDTH Width);
typedef VOID(EFIAPI *BOARD_BUS_IO_WRITE)(BOARD_BUS_PROTOCOL *This, UINT16 Port, BOARD_BUS_WIDTH Width, UINT64 Value);
typedef UINT64(EFIAPI *BOARD_BUS_MMIO_READ)(BOARD_BUS_PROTOCOL *This, UINT64 Address, BOARD_BUS_WIDTH Width);
typedef VOID(EFIAPI *BOARD_BUS_MMIO_WRITE)(BOARD_BUS_PROTOCOL *This, UINT64 Address, BOARD_BUS_WIDTH Width,
                                           UINT64 Value);
typedef VOID(EFIAPI *BOARD_BUS_CPUID)(BOARD_BUS_PROTOCOL *This, UINT32 Leaf, UINT32 SubLeaf, UINT32 *Eax,
                                      UINT32 *Ebx, UINT32 *Ecx, UINT32 *Edx);
typedef UINT64(EFIAPI *BOARD_BUS_READ_MSR)(BOARD_BUS_PROTOCOL *This, UINT32 Index);
typedef VOID(EFIAPI *BOARD_BUS_WRITE_MSR)(BOARD_BUS_PROTOCOL *This, UINT32 Index, UINT64 Value);
typedef UINT64(EFIAPI *BOARD_BUS_READ_TSC)(BOARD_BUS_PROTOCOL *This);

struct BOARD_BUS_PROTOCOL {
  BOARD_BUS_IO_READ IoRead;
  BOARD_BUS_IO_WRITE IoWrite;
  BOARD_BUS_MMIO_READ MmioRead;
  BOARD_BUS_MMIO_WRITE MmioWrite;
  BOARD_BUS_CPUID Cpuid;
  BOARD_BUS_READ_MSR ReadMsr;
  BOARD_BUS_WRITE_MSR WriteMsr;
  BOARD_BUS_READ_TSC ReadTsc;  // time-stamp counter, from the platform clock
};

// Ports the board model answers.
inline constexpr UINT16 BOARD_PORT_CMOS_INDEX = 0x70;
inline constexpr UINT16 BOARD_PORT_CMOS_DATA = 0x71;
inline constexpr UINT16 BOARD_PORT_CMOS_EXT_INDEX = 0x72;
inline constexpr UINT16 BOARD_PORT_CMOS_EXT_DATA = 0x73;
inline constexpr UINT16 BOARD_PORT_POST_CODE = 0x80;
inline constexpr UINT16 BOARD_PORT_IO_DELAY = 0xEB;  // a read pauses about 1 us
inline constexpr UINT16 BOARD_PORT_RESET_CONTROL = 0xCF9;
