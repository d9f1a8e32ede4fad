// The flash interface that the flash driver inside an update image installs, and the GUIDs of
// update images. Its byte layout is shared with the flash driver, so every member sits at a
// fixed offset; the data record is packed and its pointers lie at odd offsets, so they are
// read and written through memcpy (FlashDataField).
#pragma once

#include <uefi/Uefi.h>

#include <cstring>

#include "update/image/UpdateImageFormat.h"

namespace vexo {

inline constexpr EFI_GUID FLASH_INTERFACE_PROTOCOL_GUID = {
    0x87d4c966, 0x0b3d, 0x486b, {0x8d, 0x53, 0xe5, 0xd1, 0xc9, 0xd8, 0x2e, 0x40}};
// Vendor GUID of "FwUpdCapGuid", which names the capsule GUID of the flash-update boot.
inline constexpr EFI_GUID FW_UPDATE_CAPSULE_VARIABLE_GUID = {
    0x8e99c26b, 0x2c18, 0x44ce, {0x9f, 0x89, 0x1d, 0x93, 0x48, 0x57, 0xce, 0xa2}};
// The capsule GUID of the flash-update boot when "FwUpdCapGuid" cannot be read.
inline constexpr EFI_GUID DEFAULT_UPDATE_CAPSULE_GUID = {
    0xb1866ace, 0x5e49, 0x5b3a, {0x83, 0x65, 0x20, 0x7b, 0xec, 0x90, 0x72, 0xbe}};

// Set before every check and update; its bits are the flash driver's.
inline constexpr UINT32 kFlashOptionsWord = 0x40101;
// The third argument of both entries; its meaning is the flash driver's.
inline constexpr UINTN kFlashEntryArgument = 16;

// Called by the update entry while it writes; the counter in the data record tells how far.
typedef VOID(EFIAPI *FLASH_PROGRESS_ROUTINE)(VOID);
// Check and update entries: 0 means acceptable / written.
typedef INT32(EFIAPI *FLASH_IMAGE_ENTRY)(VOID *Image, FLASH_PROGRESS_ROUTINE Progress, UINTN Argument);

#pragma pack(push, 1)
struct FlashInterfaceData {
  UINT8 Reserved0[25];
  CHAR8 *VersionPart1;   // NUL-terminated ASCII
  CHAR8 *VersionPart2;
  UINT8 Reserved1[8];
  CHAR8 *ReleaseDate;
  UINT8 Reserved2[4];
  UINT32 *OptionsWord;
  UINT32 *ProgressCounter;  // counts down while the update entry writes
  CHAR8 *ModelName;
  CHAR8 *ErrorText;         // of the last failure
};
#pragma pack(pop)
static_assert(offsetof(FlashInterfaceData, VersionPart1) == 25);
static_assert(offsetof(FlashInterfaceData, VersionPart2) == 33);
static_assert(offsetof(FlashInterfaceData, ReleaseDate) == 49);
static_assert(offsetof(FlashInterfaceData, OptionsWord) == 61);
static_assert(offsetof(FlashInterfaceData, ProgressCounter) == 69);
static_assert(offsetof(FlashInterfaceData, ModelName) == 77);
static_assert(offsetof(FlashInterfaceData, ErrorText) == 85);
static_assert(sizeof(FlashInterfaceData) == 93);

struct FlashInterface {
  UINT64 Reserved;
  FlashInterfaceData *Data;
  FLASH_IMAGE_ENTRY Update;
  FLASH_IMAGE_ENTRY Check;
};
static_assert(offsetof(FlashInterface, Data) == 8);
static_assert(offsetof(FlashInterface, Update) == 16);
static_assert(offsetof(FlashInterface, Check) == 24);
static_assert(sizeof(FlashInterface) == 32);

// The pointer members of a data record by offset, read and written whatever their alignment.
enum class FlashDataField : UINTN {
  VersionPart1 = offsetof(FlashInterfaceData, VersionPart1),
  VersionPart2 = offsetof(FlashInterfaceData, VersionPart2),
  ReleaseDate = offsetof(FlashInterfaceData, ReleaseDate),
  OptionsWord = offsetof(FlashInterfaceData, OptionsWord),
  ProgressCounter = offsetof(FlashInterfaceData, ProgressCounter),
  ModelName = offsetof(FlashInterfaceData, ModelName),
  ErrorText = offsetof(FlashInterfaceData, ErrorText),
};
template <class T>
T ReadFlashDataField(const FlashInterfaceData *Data, FlashDataField Field) {
  T value{};
  if (Data != nullptr) std::memcpy(&value, (const UINT8 *)Data + (UINTN)Field, sizeof(T));
  return value;
}
template <class T>
VOID WriteFlashDataField(FlashInterfaceData *Data, FlashDataField Field, T Value) {
  if (Data != nullptr) std::memcpy((UINT8 *)Data + (UINTN)Field, &Value, sizeof(T));
}
// A u32 the record points at (options word, progress counter), read and written unaligned.
inline UINT32 ReadFlashWord(const UINT32 *Word) {
  UINT32 value = 0;
  if (Word != nullptr) std::memcpy(&value, Word, sizeof(value));
  return value;
}
inline VOID WriteFlashWord(UINT32 *Word, UINT32 Value) {
  if (Word != nullptr) std::memcpy(Word, &Value, sizeof(Value));
}

}  // namespace vexo
