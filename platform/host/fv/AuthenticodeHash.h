// The Authenticode hash of a PE32+ image: what a signature over the image covers. Shared by
// the platform's verification and fwbuild's signer, so both hash exactly the same bytes.
#pragma once

#include <uefi/Uefi.h>

#include <array>
#include <span>
#include <string>
#include <vector>

namespace vexo::host {

inline constexpr UINTN kSha256Size = 32;
using Sha256Digest = std::array<UINT8, kSha256Size>;

// Where the parts of a PE32+ file lie, checked against the file's length.
struct PeImageLayout {
  UINT32 checkSumOffset = 0;      // of OptionalHeader.CheckSum
  UINT32 securityEntryOffset = 0; // of DataDirectory[SECURITY]; 0 when the directory has no such entry
  UINT32 sizeOfHeaders = 0;
  struct Range {
    UINT32 offset;
    UINT32 size;
  };
  std::vector<Range> sections;    // raw data of the sections with any, in file order
  UINT32 certTableOffset = 0;     // the certificate table; size 0 when the image is unsigned
  UINT32 certTableSize = 0;
};

// EFI_SUCCESS with *Layout, or EFI_SECURITY_VIOLATION with the reason: a header outside the
// file, a section whose raw data runs past it, or a certificate table that does, that
// overlaps the hashed bytes or that is not the file's last part.
EFI_STATUS ReadPeImageLayout(std::span<const UINT8> image, PeImageLayout *layout, std::string *reason);

// SHA-256 over the headers without the checksum and the certificate-table entry, each
// section's raw data in file order, then the bytes between the last section and the
// certificate table (or the file's end).
EFI_STATUS AuthenticodeSha256(std::span<const UINT8> image, const PeImageLayout &layout, Sha256Digest *digest,
                              std::string *reason);

// The PE checksum (the 16-bit one's-complement sum of the file without the checksum field,
// plus the file's length), as linkers and signers write it.
UINT32 PeChecksum(std::span<const UINT8> image, UINT32 checkSumOffset);

}  // namespace vexo::host
