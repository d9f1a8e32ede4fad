// Reader of NVAR variable stores (the "StdDefaults" and "MfgDefaults" default stores): records
// from the start of the buffer, a GUID table at its end. Every step is bounded by the buffer:
// a record that does not fit, links outside the store or fails its checksum is never used.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr UINT8 kNvarAsciiName = 0x02;
inline constexpr UINT8 kNvarGuidInline = 0x04;
inline constexpr UINT8 kNvarDataOnly = 0x08;
inline constexpr UINT8 kNvarExtHeader = 0x10;
inline constexpr UINT8 kNvarValid = 0x80;
inline constexpr UINT8 kNvarErased = 0xFF;
inline constexpr UINT32 kNvarNoNext = 0xFFFFFF;
inline constexpr UINTN kNvarHeaderSize = 10;

#pragma pack(push, 1)
struct NvarRecordHead {
  UINT32 Signature;  // "NVAR"
  UINT16 Size;
  UINT8 Next[3];
  UINT8 Flags;
};
#pragma pack(pop)
static_assert(sizeof(NvarRecordHead) == 10);

struct NvarStore {
  const UINT8 *Base = nullptr;
  UINTN Size = 0;
  const UINT8 *GuidTableEnd = nullptr;  // Base + Size - 16: where GUID index 0 starts
  const UINT8 *End = nullptr;
  const UINT8 *First = nullptr;
};

VOID InitNvarStore(NvarStore *Store, UINTN StartOffset);
BOOLEAN IsValidNvarRecord(const UINT8 *Record, const NvarStore *Store);
const UINT8 *FirstNvarVariable(const NvarStore *Store);
const UINT8 *NextNvarVariable(const UINT8 *Record, const NvarStore *Store);
BOOLEAN MatchNvarVariable(const UINT8 *Record, const CHAR16 *Name, const EFI_GUID *Guid, UINTN *NameLength,
                          const NvarStore *Store);
const UINT8 *FindNvarVariable(const CHAR16 *Name, const EFI_GUID *Guid, UINTN *NameLength, const NvarStore *Store);
const UINT8 *GetNvarData(const UINT8 *Record, UINTN NameLength, UINTN *DataSize, const NvarStore *Store);
// GetVariable's conventions over the store.
EFI_STATUS GetNvarVariable(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 *Attributes, UINTN *Size, VOID *Buffer,
                           const NvarStore *Store);

}  // namespace vexo
