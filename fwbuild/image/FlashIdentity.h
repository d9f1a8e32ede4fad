// The identity file of an update image made for the demo flash driver: what the image is
// (model, version parts, release date) and the switches a test sets to make the driver refuse
// the check or fail the write. A raw firmware file of the image's outer volume.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr EFI_GUID kFlashIdentityFileGuid = {
    0x5e1f0b37, 0x94c2, 0x4d8a, {0xb6, 0x03, 0x2f, 0x71, 0xc8, 0x5d, 0x9e, 0x14}};

inline constexpr char kFlashIdentitySignature[8] = {'V', 'X', 'F', 'L', 'I', 'D', '0', '1'};
inline constexpr UINT32 kFlashRefuseCheck = 0x1;  // the check entry refuses the image
inline constexpr UINT32 kFlashFailWrite = 0x2;    // the update entry fails with FailText
inline constexpr UINT32 kDefaultFlashWriteSteps = 8;

#pragma pack(push, 1)
struct FlashIdentityRecord {
  char Signature[8];
  char ModelName[32];     // NUL-terminated ASCII, as every text below
  char VersionPart1[8];
  char VersionPart2[8];
  char ReleaseDate[16];
  UINT32 Switches;
  UINT32 WriteSteps;      // 0: kDefaultFlashWriteSteps
  char FailText[192];
};
#pragma pack(pop)
static_assert(offsetof(FlashIdentityRecord, ModelName) == 8);
static_assert(offsetof(FlashIdentityRecord, VersionPart1) == 40);
static_assert(offsetof(FlashIdentityRecord, ReleaseDate) == 56);
static_assert(offsetof(FlashIdentityRecord, Switches) == 72);
static_assert(offsetof(FlashIdentityRecord, FailText) == 80);
static_assert(sizeof(FlashIdentityRecord) == 272);

}  // namespace vexo
