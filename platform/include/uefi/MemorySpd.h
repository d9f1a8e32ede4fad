// The memory modules as the board's memory driver read them from their SPD.
#pragma once

#include "Tables.h"

#include <cstddef>

inline constexpr EFI_GUID MEMORY_SPD_PROTOCOL_GUID = {
    0x2b1a35ee, 0xe799, 0x40b4, {0xa7, 0xbb, 0xb3, 0xea, 0x35, 0x35, 0xd1, 0xc7}};

inline constexpr UINTN MEMORY_SPD_TEXT_CHARS = 52;

struct MEMORY_SPD_RECORD {
  CHAR16 Text[MEMORY_SPD_TEXT_CHARS];  // the module's maker and part, NUL-terminated
  UINT64 SizeMb;
  UINT64 SpeedMhz;
};
static_assert(offsetof(MEMORY_SPD_RECORD, SizeMb) == 104);
static_assert(sizeof(MEMORY_SPD_RECORD) == 120);

// EFI_NOT_FOUND for an empty slot.
typedef EFI_STATUS(EFIAPI *MEMORY_SPD_GET_MODULE)(UINT8 Slot, MEMORY_SPD_RECORD *Record);

struct MEMORY_SPD_PROTOCOL {
  MEMORY_SPD_GET_MODULE GetModule;
};
