#include <uefi/Capsule.h>
#include <uefi/Hob.h>

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "update/image/UpdateImages.h"

namespace vexo {
namespace {

// A HOB list ends with its end HOB; this bounds a list that lost it.
constexpr UINTN kMaxHobs = 0x10000;

// The capsule GUID of the flash-update boot: "FwUpdCapGuid" when it holds a GUID.
EFI_GUID UpdateCapsuleGuid() {
  EFI_GUID guid = DEFAULT_UPDATE_CAPSULE_GUID;
  UINTN size = 0;
  VOID *value = ReadVariableAlloc(u"FwUpdCapGuid", &FW_UPDATE_CAPSULE_VARIABLE_GUID, nullptr, &size);
  if (value != nullptr && size >= sizeof(EFI_GUID)) std::memcpy(&guid, value, sizeof(guid));
  FreeAndClear(&value);
  return guid;
}

// The inner image of one capsule, or FALSE: the platform's capsule header (when it carries
// the capsule GUID) is skipped, and the image-capsule header must fit and name the image.
BOOLEAN InnerImage(const UINT8 *Capsule, UINT64 Length, const EFI_GUID &CapsuleGuid, VOID **Image, UINTN *ImageLength) {
  if (Capsule == nullptr || Length < sizeof(EFI_GUID)) return FALSE;
  if (std::memcmp(Capsule, &CapsuleGuid, sizeof(EFI_GUID)) == 0) {
    if (Length < sizeof(EFI_CAPSULE_HEADER)) return FALSE;
    UINT32 headerSize = 0;
    std::memcpy(&headerSize, Capsule + offsetof(EFI_CAPSULE_HEADER, HeaderSize), sizeof(headerSize));
    if (headerSize > Length) return FALSE;
    Capsule += headerSize;
    Length -= headerSize;
  }
  if (Length == 0 || Length < sizeof(EFI_CAPSULE_HEADER)) return FALSE;
  EFI_CAPSULE_HEADER inner;
  std::memcpy(&inner, Capsule, sizeof(inner));
  if (inner.CapsuleImageSize > Length || !(inner.CapsuleGuid == EFI_IMAGE_CAPSULE_GUID)) return FALSE;
  *Image = const_cast<UINT8 *>(Capsule);
  *ImageLength = (UINTN)Length;
  return TRUE;
}

}  // namespace

VOID FindUpdateCapsule(VOID **Image, UINTN *Length) {
  if (Image == nullptr || Length == nullptr) return;
  *Image = nullptr;
  *Length = 0;
  const auto *hob = static_cast<const UINT8 *>(GetSystemConfigTable(&EFI_HOB_LIST_GUID));
  if (hob == nullptr) return;
  const EFI_GUID capsuleGuid = UpdateCapsuleGuid();
  for (UINTN n = 0; n < kMaxHobs; ++n) {
    EFI_HOB_GENERIC_HEADER header;
    std::memcpy(&header, hob, sizeof(header));
    if (header.HobType == EFI_HOB_TYPE_END_OF_HOB_LIST || header.HobLength < sizeof(header)) return;
    if (header.HobType == EFI_HOB_TYPE_UEFI_CAPSULE && header.HobLength >= sizeof(EFI_HOB_UEFI_CAPSULE)) {
      EFI_HOB_UEFI_CAPSULE capsule;
      std::memcpy(&capsule, hob, sizeof(capsule));
      if (InnerImage((const UINT8 *)(UINTN)capsule.BaseAddress, capsule.Length, capsuleGuid, Image, Length)) return;
    }
    hob += header.HobLength;
  }
}

}  // namespace vexo
