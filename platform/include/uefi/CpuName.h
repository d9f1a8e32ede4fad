// The processor name as the board's CPU driver reports it.
#pragma once

#include "Tables.h"

#include <cstddef>

inline constexpr EFI_GUID CPU_NAME_PROTOCOL_GUID = {
    0xf109f361, 0x370c, 0x4d9c, {0xb1, 0xab, 0x7c, 0xa2, 0xd4, 0xc8, 0xb3, 0xff}};

struct CPU_NAME_RECORD {
  UINT64 Reserved0;
  UINT64 Reserved1;
  const CHAR8 *Name;  // ASCII, NUL-terminated
};
static_assert(offsetof(CPU_NAME_RECORD, Name) == 16);

struct CPU_NAME_PROTOCOL;
typedef EFI_STATUS(EFIAPI *CPU_NAME_GET_RECORD)(CPU_NAME_PROTOCOL *This, UINTN Reserved, CPU_NAME_RECORD **Record);

struct CPU_NAME_PROTOCOL {
  CPU_NAME_GET_RECORD GetRecord;
};
