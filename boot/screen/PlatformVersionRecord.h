// The platform protocol that hands out the board's version record, and the fields of that
// record the version line takes: an ASCII text "M.mm.bbbb.yyyy".
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr EFI_GUID PLATFORM_RECORD_PROTOCOL_GUID = {
    0x17843a87, 0x5ec9, 0x4ad4, {0xbe, 0x5e, 0xe9, 0xee, 0xea, 0x70, 0x65, 0x25}};

// Only the fourth slot is called: Record receives a pointer owned by the provider, Length its
// size in bytes.
struct PlatformRecordProtocol {
  VOID *Reserved[3];
  EFI_STATUS(EFIAPI *GetRecord)(UINTN RecordId, VOID **Record, UINT8 *Length);
};

inline constexpr UINTN kVersionRecordId = 18;
inline constexpr UINT8 kVersionRecordSize = 14;

// The version line's characters and the record bytes copied into them.
struct VersionPatch {
  UINT8 Character;
  UINT8 RecordByte;
};
inline constexpr VersionPatch kVersionPatches[] = {{8, 0},   {10, 2},  {11, 3},  {13, 5},  {14, 6},  {15, 7},
                                                   {16, 8},  {33, 10}, {34, 11}, {35, 12}, {36, 13}};

}  // namespace vexo
