// On-disk partition formats: the legacy MBR and the GUID partition table (UEFI 2.x, chapter 5).
#pragma once

#include "Guid.h"
#include "Status.h"

#pragma pack(push, 1)
// Lays out the partition structures as they sit on disk, packed so that a block buffer can be read
// through them. A GPT disk starts with an MBR holding a PMBR_GPT_PARTITION record; the GPT header
// then leads through PartitionEntryLBA to the entry array. The constants at the end are the values
// a reader compares these fields with.
struct MBR_PARTITION_RECORD {
  UINT8 BootIndicator;
  UINT8 StartHead;
  UINT8 StartSector;
  UINT8 StartTrack;
  UINT8 OSIndicator;
  UINT8 EndHead;
  UINT8 EndSector;
  UINT8 EndTrack;
  UINT8 StartingLBA[4];
  UINT8 SizeInLBA[4];
};
static_assert(sizeof(MBR_PARTITION_RECORD) == 16);

struct MASTER_BOOT_RECORD {
  UINT8 BootStrapCode[440];
  UINT8 UniqueMbrSignature[4];
  UINT8 Unknown[2];
  MBR_PARTITION_RECORD Partition[4];
  UINT16 Signature;
};
static_assert(sizeof(MASTER_BOOT_RECORD) == 512);
static_assert(offsetof(MASTER_BOOT_RECORD, Partition) == 446);

struct EFI_PARTITION_TABLE_HEADER {
  UINT64 Signature;
  UINT32 Revision;
  UINT32 HeaderSize;
  // Computed over HeaderSize bytes with this field taken as zero, so a check has to clear it in a
  // copy first.
  UINT32 CRC32;
  UINT32 Reserved;
  UINT64 MyLBA;
  UINT64 AlternateLBA;
  UINT64 FirstUsableLBA;
  UINT64 LastUsableLBA;
  EFI_GUID DiskGUID;
  UINT64 PartitionEntryLBA;
  UINT32 NumberOfPartitionEntries;
  // Stride of the entry array, which may exceed sizeof(EFI_PARTITION_ENTRY): entry i starts at i *
  // SizeOfPartitionEntry.
  UINT32 SizeOfPartitionEntry;
  UINT32 PartitionEntryArrayCRC32;
};
static_assert(sizeof(EFI_PARTITION_TABLE_HEADER) == 92);
static_assert(offsetof(EFI_PARTITION_TABLE_HEADER, PartitionEntryLBA) == 72);

struct EFI_PARTITION_ENTRY {
  EFI_GUID PartitionTypeGUID;
  EFI_GUID UniquePartitionGUID;
  UINT64 StartingLBA;
  // Inclusive: a partition from 2048 to 4095 has 4095 - 2048 + 1 = 2048 blocks.
  UINT64 EndingLBA;
  UINT64 Attributes;
  CHAR16 PartitionName[36];
};
static_assert(sizeof(EFI_PARTITION_ENTRY) == 128);
static_assert(offsetof(EFI_PARTITION_ENTRY, PartitionName) == 56);
#pragma pack(pop)

inline constexpr UINT16 MBR_SIGNATURE = 0xaa55;
inline constexpr UINT8 PMBR_GPT_PARTITION = 0xee;
inline constexpr UINT8 EFI_PARTITION = 0xef;

inline constexpr UINT64 EFI_PTAB_HEADER_ID = 0x5452415020494645ULL;  // "EFI PART"
inline constexpr UINT32 EFI_GPT_REVISION = 0x00010000;
inline constexpr UINT32 EFI_GPT_MIN_ENTRY_SIZE = 128;

// An entry with this type is free, whatever its other fields hold.
inline constexpr EFI_GUID EFI_PART_TYPE_UNUSED_GUID = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr EFI_GUID EFI_PART_TYPE_EFI_SYSTEM_PART_GUID = {
    0xc12a7328, 0xf81f, 0x11d2, {0xba, 0x4b, 0x00, 0xa0, 0xc9, 0x3e, 0xc9, 0x3b}};
inline constexpr EFI_GUID EFI_PART_TYPE_LEGACY_MBR_GUID = {
    0x024dee41, 0x33e7, 0x11d3, {0x9d, 0x69, 0x00, 0x08, 0xc7, 0x81, 0xf3, 0x9f}};
