/*
 * Takes the flash driver out of an update image, runs it, and uses the interface it installs to
 * check the image and read its identity. CheckFirmwareImage comes first, since it starts the
 * driver; LocateFlashInterface then finds what the driver installed, and the verify and identity
 * calls work on that pointer. The interface's data record is packed, so its pointers are fetched
 * through ReadFlashDataField.
 */
#include <uefi/Capsule.h>
#include <uefi/StatusCode.h>

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "update/image/UpdateImages.h"

namespace vexo {
namespace {

// Where the firmware image starts in an update file: after the image-capsule header when the
// file carries one (longer than 28 bytes, its image size equals the file's length, the GUID).
UINTN ImageSearchStart(const UINT8 *Image, UINTN Length) {
  const UINT32 length32 = (UINT32)Length;
  if (length32 <= sizeof(EFI_CAPSULE_HEADER) || Length < sizeof(EFI_IMAGE_CAPSULE_HEADER)) return 0;
  EFI_IMAGE_CAPSULE_HEADER header;
  std::memcpy(&header, Image, sizeof(header));
  // Both tests must hold, so a plain image whose first bytes merely resemble a capsule header is
  // searched from offset 0.
  if (header.Header.CapsuleImageSize != length32 || !(header.Header.CapsuleGuid == EFI_IMAGE_CAPSULE_GUID)) return 0;
  return header.ImageOffset;
}

// Removes the flash interface from every handle that carries one (failures are ignored).
VOID UninstallFlashInterfaces() {
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&FLASH_INTERFACE_PROTOCOL_GUID), nullptr,
                                        &count, &handles))) {
    return;
  }
  for (UINTN i = 0; i < count; ++i) {
    VOID *iface = nullptr;
    if (EFI_ERROR(gBS->HandleProtocol(handles[i], const_cast<EFI_GUID *>(&FLASH_INTERFACE_PROTOCOL_GUID), &iface))) {
      continue;
    }
    // UninstallProtocolInterface needs the exact interface pointer that was installed, hence the
    // HandleProtocol lookup before it.
    gBS->UninstallProtocolInterface(handles[i], const_cast<EFI_GUID *>(&FLASH_INTERFACE_PROTOCOL_GUID), iface);
  }
  gBS->FreePool(handles);
}

// The check shows no progress.
VOID EFIAPI NoCheckProgress() {}

}  // namespace

EFI_STATUS CheckFirmwareImage(VOID *Image, UINTN Length) {
  if (Image == nullptr || gBS == nullptr) return EFI_INVALID_PARAMETER;
  const UINTN start = ImageSearchStart((const UINT8 *)Image, Length);
  // The offset comes from the file itself; without this test Length - start would wrap to a huge
  // size.
  if (start >= Length) return EFI_NOT_FOUND;
  VOID *section = nullptr;
  UINTN sectionSize = 0;
  EFI_STATUS status = FindSectionInImage((const UINT8 *)Image + start, Length - start, &FLASH_DRIVER_FILE_GUID,
                                         EFI_SECTION_PE32, &section, &sectionSize);
  if (EFI_ERROR(status)) return status;
  // The section comes back with its header still in front, 8 bytes in the extended form and 4
  // otherwise, while LoadImage needs the bare PE image.
  const UINTN header = SectionSize24((const UINT8 *)section) == SECTION_EXTENDED_SIZE_MARK
                           ? sizeof(EFI_COMMON_SECTION_HEADER2)
                           : sizeof(EFI_COMMON_SECTION_HEADER);

  // Older interfaces go first, because LocateProtocol returns a single instance and could
  // otherwise pick one from an earlier image.
  UninstallFlashInterfaces();
  // The platform's verification policy decides whether code from outside the firmware runs.
  EFI_HANDLE driver = nullptr;
  status = sectionSize > header ? gBS->LoadImage(FALSE, gImageHandle, nullptr, (UINT8 *)section + header,
                                                 sectionSize - header, &driver)
                                : EFI_LOAD_ERROR;
  // LoadImage has made its own copy of the PE image by now, so the section block can go whether or
  // not loading worked.
  FreeAndClear(&section);
  if (EFI_ERROR(status)) {
    DebugPrint(DEBUG_ERROR, u"Flash driver of the image not loaded: %r", status);
    return status;
  }
  status = gBS->StartImage(driver, nullptr, nullptr);
  if (EFI_ERROR(status)) DebugPrint(DEBUG_ERROR, u"Flash driver of the image failed: %r", status);
  return status;
}

EFI_STATUS LocateFlashInterface(FlashInterface **Interface) {
  if (Interface == nullptr) return EFI_INVALID_PARAMETER;
  *Interface = nullptr;
  EFI_STATUS status = gBS->LocateProtocol(const_cast<EFI_GUID *>(&FLASH_INTERFACE_PROTOCOL_GUID), nullptr,
                                          (VOID **)Interface);
  if (!EFI_ERROR(status) && *Interface == nullptr) status = EFI_NOT_FOUND;
  return status;
}

// Status is the result of the preceding step: an error passes straight through without touching
// Interface, and a passing check returns Status unchanged.
EFI_STATUS VerifyImageWithFlashInterface(VOID *Image, EFI_STATUS Status, FlashInterface *Interface) {
  if (EFI_ERROR(Status)) return Status;
  if (Interface == nullptr || Interface->Data == nullptr || Interface->Check == nullptr) return EFI_NOT_FOUND;
  // The options word must be in place before the driver's entry runs, as it is before an update.
  WriteFlashWord(ReadFlashDataField<UINT32 *>(Interface->Data, FlashDataField::OptionsWord), kFlashOptionsWord);
  return Interface->Check(Image, NoCheckProgress, kFlashEntryArgument) != 0 ? EFI_UNSUPPORTED : Status;
}

VOID CopyFlashText(CHAR8 *Dest, UINTN DestChars, const CHAR8 *Source) {
  if (Dest == nullptr || DestChars == 0) return;
  UINTN i = 0;
  for (; Source != nullptr && i + 1 < DestChars && Source[i] != 0; ++i) Dest[i] = Source[i];
  // Clears the rest of the field, which also terminates the text. With DestChars 4 and "ABCDE",
  // "ABC" is copied and one zero follows; a null Source leaves the field all zeros.
  std::memset(Dest + i, 0, DestChars - i);
}

EFI_STATUS ReadFlashImageIdentity(const FlashInterface *Interface, FlashImageIdentity *Identity) {
  if (Interface == nullptr || Interface->Data == nullptr || Identity == nullptr) return EFI_INVALID_PARAMETER;
  const FlashInterfaceData *data = Interface->Data;
  CopyFlashText(Identity->ModelName, kFlashIdentityChars, ReadFlashDataField<CHAR8 *>(data, FlashDataField::ModelName));
  CopyFlashText(Identity->VersionPart1, kFlashIdentityChars,
                ReadFlashDataField<CHAR8 *>(data, FlashDataField::VersionPart1));
  CopyFlashText(Identity->VersionPart2, kFlashIdentityChars,
                ReadFlashDataField<CHAR8 *>(data, FlashDataField::VersionPart2));
  CopyFlashText(Identity->ReleaseDate, kFlashIdentityChars,
                ReadFlashDataField<CHAR8 *>(data, FlashDataField::ReleaseDate));
  return EFI_SUCCESS;
}

}  // namespace vexo
