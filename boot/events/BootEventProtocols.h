// The board and framework protocols the boot-event hooks call, known by GUID and call site
// only: each declares just the slots those hooks use.
#pragma once

#include <uefi/Uefi.h>

#include "boot/options/LaunchLoadOption.h"
#include "engine/cache/SettingsStore.h"

namespace vexo {

inline constexpr EFI_GUID BOARD_POST_KEY_PROTOCOL_GUID = {
    0xc7d5f90c, 0x142d, 0x4378, {0x9c, 0xea, 0x50, 0x99, 0x9c, 0x88, 0x39, 0x13}};
inline constexpr EFI_GUID BOARD_SETUP_ENTRY_PROTOCOL_GUID = {
    0x473a2909, 0xed0e, 0x4a61, {0x87, 0x92, 0xdc, 0x33, 0x83, 0xc8, 0xc0, 0x1a}};
inline constexpr EFI_GUID BOARD_EFI_BOOT_PROTOCOL_GUID = {
    0xa33319b5, 0x8ee1, 0x45e0, {0x8c, 0x9f, 0x80, 0x9f, 0x5b, 0x09, 0x02, 0xcc}};
// Also the GUID of "Exitflag".
inline constexpr EFI_GUID LEGACY_REGION_COPY_PROTOCOL_GUID = {
    0x01fa319e, 0xc36c, 0x4f19, {0x9d, 0x9d, 0xd0, 0x29, 0x0d, 0xbe, 0xe9, 0x28}};
inline constexpr EFI_GUID TPM_DATA_PROTOCOL_GUID = {
    0xbb6cbeff, 0xe072, 0x40d2, {0xa6, 0xeb, 0xba, 0xb7, 0x5b, 0xde, 0x87, 0xe7}};
inline constexpr EFI_GUID MULTI_HASH_PROTOCOL_GUID = {
    0x5f87ba17, 0x957d, 0x433d, {0x9e, 0x15, 0xc0, 0xe7, 0xc8, 0x79, 0x88, 0x99}};
inline constexpr EFI_GUID HASH_ALGORITHM_SHA256_GUID = {
    0x51aa59de, 0xfdf2, 0x4ea3, {0xbc, 0x63, 0x87, 0x5f, 0xb7, 0x84, 0x2e, 0xe9}};
// Signalled (protocol notifications) before a disk boot manager starts, as before every EFI image.
inline constexpr const EFI_GUID &DISK_BOOT_MANAGER_START_GUID = kBeforeImageStartGroup;
// The CSM decision is applied when this is installed: it is the save's before-save group.
inline constexpr const EFI_GUID &CSM_POLICY_READY_PROTOCOL_GUID = kBeforeSaveGroup;
inline constexpr EFI_GUID CONSOLE_INPUT_READY_GROUP_GUID = {
    0x1bb13967, 0x8b24, 0x411b, {0x98, 0x28, 0x18, 0xd2, 0x85, 0xa9, 0xcc, 0x4d}};

struct BoardPostKeyProtocol {
  VOID *Reserved0;
  EFI_STATUS(EFIAPI *CheckPostKeys)(BoardPostKeyProtocol *This, UINTN Reserved);
};

// The disk boot manager request: byte 0 the request flag, from byte 2 a UTF-16 folder name.
inline constexpr UINTN kDiskBootRequestSize = 201;
inline constexpr UINTN kDiskBootFolderOffset = 2;

struct BoardSetupEntryProtocol {
  VOID *Reserved0;
  VOID(EFIAPI *BeforeSetup)();
  BOOLEAN(EFIAPI *DiskBootAllowed)();
  VOID(EFIAPI *GetDiskBootRequest)(UINT8 *Record);
};

struct BoardEfiBootProtocol {
  VOID(EFIAPI *BeforeEfiBoot)();
  VOID(EFIAPI *AfterEfiBoot)();
};

struct LegacyRegionCopyProtocol {
  VOID *Reserved0;
  EFI_STATUS(EFIAPI *CopyToLegacyRegion)(const VOID *Data, UINTN Alignment, UINTN Length, VOID **Address);
};

struct HashElement {
  const UINT8 *Data;
  UINTN Length;
};

struct MultiHashProtocol {
  EFI_STATUS(EFIAPI *HashElements)(MultiHashProtocol *This, const EFI_GUID *Algorithm, UINTN ElementCount,
                                   const HashElement *Elements, UINT8 *Digest);
};

// The TPM readout record, read as bytes.
inline constexpr UINTN kTpmDataRecordSize = 28;
inline constexpr UINTN kTpmFlagWordOffset = 24;

}  // namespace vexo
