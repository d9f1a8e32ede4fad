// Reading update images: the firmware volumes, files and sections of an image (through
// GUID-defined and compressed sections), the check that finds and starts the image's own flash
// driver, the write through its flash interface, and the capsule of the flash-update boot.
//
// Every walk is bounded by its buffer; nesting through firmware-volume images, GUID-defined
// and compression sections stops at kMaxImageNesting. What a finder hands back is a copy in a
// new pool block that the caller frees with FreeAndClear, since a hit may lie in data that
// was decompressed for the walk.
#pragma once

#include <uefi/FirmwareSection.h>
#include <uefi/Uefi.h>

#include "update/image/FlashInterface.h"

namespace vexo {

inline constexpr UINTN kMaxImageNesting = 8;
inline constexpr UINTN kFirmwareVolumeScanStep = 4096;
// LZMA sections that declare more decoded bytes than this fail (the walk goes on).
inline constexpr UINT64 kMaxLzmaSectionSize = 256ull << 20;
inline constexpr UINT32 kLzmaScratchSize = 0x10000;
// Size in characters of the error-text buffer of FlashFirmwareImage (terminator included).
inline constexpr UINTN kFlashErrorTextChars = 256;
// Bound of each identity text copied out of a flash interface (terminator included).
inline constexpr UINTN kFlashIdentityChars = 64;

// The firmware file named FileGuid in the firmware volumes found at 4 KiB steps of Buffer
// (firmware-volume image files searched inside). *File gets a copy of the whole file.
EFI_STATUS FindFfsFileInImage(const VOID *Buffer, UINTN Length, const EFI_GUID *FileGuid, VOID **File,
                              UINTN *FileSize);
// The first section of Type: in the file FileGuid of the image, or, with no GUID, in the
// run of sections that Buffer is. *Section gets a copy of the section, header included.
EFI_STATUS FindSectionInImage(const VOID *Buffer, UINTN Length, const EFI_GUID *FileGuid, EFI_SECTION_TYPE Type,
                              VOID **Section, UINTN *SectionSize);
// Opens a compression section (type 0 as it is, 1 through the Decompress protocol, any other
// as LZMA) and finds the first section of Type in it.
EFI_STATUS ExtractCompressedSection(const VOID *Section, UINTN Size, EFI_SECTION_TYPE Type, VOID **Found,
                                    UINTN *FoundSize);

// Decodes LZMA data of the 13-byte header form into Destination, which must hold exactly the
// size the header declares. A negative status when the data is bad.
EFI_STATUS LzmaDecompressBuffer(const VOID *Source, UINTN SourceSize, VOID *Destination, UINTN DestinationSize,
                                VOID *Scratch, UINTN ScratchSize);

// Finds the image's flash driver, removes every installed flash interface, then loads (under
// the platform's verification policy) and starts the driver, which installs its own.
EFI_STATUS CheckFirmwareImage(VOID *Image, UINTN Length);
// The located flash interface, or the locate status.
EFI_STATUS LocateFlashInterface(FlashInterface **Interface);
// Runs the check entry of Interface on the image: Status when it accepts (or when Status is
// already an error), EFI_UNSUPPORTED when it refuses, EFI_NOT_FOUND without an interface.
EFI_STATUS VerifyImageWithFlashInterface(VOID *Image, EFI_STATUS Status, FlashInterface *Interface);
// Writes the image through the installed flash interface (ErrorText: kFlashErrorTextChars).
// 0 when written; the locate status with "Updating failed!" when there is no interface;
// EFI_UNSUPPORTED with the interface's error text when the update entry fails.
EFI_STATUS FlashFirmwareImage(VOID *Image, CHAR16 *ErrorText);
// Locks console input with the build's console-lock password (nothing unlocks it again: a
// write ends in a reset); without the console-control protocol or a password nothing happens.
VOID LockConsoleInput();
// The image of the flash-update boot's capsule (the inner image-capsule header and what
// follows); both outputs null when there is none.
VOID FindUpdateCapsule(VOID **Image, UINTN *Length);

// Model, version parts and release date of the image an interface describes, each copied
// bounded from the interface's data (an unset text stays empty).
struct FlashImageIdentity {
  CHAR8 ModelName[kFlashIdentityChars];
  CHAR8 VersionPart1[kFlashIdentityChars];
  CHAR8 VersionPart2[kFlashIdentityChars];
  CHAR8 ReleaseDate[kFlashIdentityChars];
};
EFI_STATUS ReadFlashImageIdentity(const FlashInterface *Interface, FlashImageIdentity *Identity);
// Copies an ASCII text of the flash driver into Dest (DestChars, terminator included).
VOID CopyFlashText(CHAR8 *Dest, UINTN DestChars, const CHAR8 *Source);

}  // namespace vexo
