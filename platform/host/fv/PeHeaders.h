// The bounded read of a PE32+ file's headers (DOS header, PE signature, COFF header, optional
// header), shared by the host-image parser and the Authenticode hash.
#pragma once

#include <uefi/PeImage.h>

#include <span>

namespace vexo::host {

inline constexpr UINT16 kMaxPeSections = 96;

struct PeHeaders {
  EFI_IMAGE_FILE_HEADER file{};
  // Zero beyond SizeOfOptionalHeader when the file's optional header is shorter.
  EFI_IMAGE_OPTIONAL_HEADER64 optional{};
  UINT32 optionalOffset = 0;
  UINT32 sectionTableOffset = 0;
};

// False unless the file holds an MZ header, a PE signature, a COFF header with 1 to 96
// sections and a PE32+ optional header at least up to its directory count, all inside it.
bool ReadPeHeaders(std::span<const UINT8> image, PeHeaders *headers);

}  // namespace vexo::host
