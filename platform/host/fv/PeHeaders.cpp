/*
 * Walks from the DOS header through the PE signature and file header to the optional header, and
 * records where the section table starts. On failure the output may be partly filled.
 */
#include "platform/host/fv/PeHeaders.h"

#include "lib/ByteReader.h"

#include <algorithm>
#include <cstddef>

namespace vexo::host {
namespace {

// The optional header up to and including NumberOfRvaAndSizes.
constexpr UINT16 kMinOptionalHeader = offsetof(EFI_IMAGE_OPTIONAL_HEADER64, DataDirectory);

}  // namespace

bool ReadPeHeaders(std::span<const UINT8> image, PeHeaders *headers) {
  ByteReader reader(image.data(), image.size());
  EFI_IMAGE_DOS_HEADER dos;
  UINT32 signature;
  if (!reader.Read(&dos) || dos.e_magic != EFI_IMAGE_DOS_SIGNATURE || !reader.Seek(dos.e_lfanew) ||
      !reader.Read(&signature) || signature != EFI_IMAGE_NT_SIGNATURE || !reader.Read(&headers->file)) {
    return false;
  }
  const EFI_IMAGE_FILE_HEADER &file = headers->file;
  if (file.SizeOfOptionalHeader < kMinOptionalHeader || file.NumberOfSections == 0 ||
      file.NumberOfSections > kMaxPeSections || reader.Remaining() < file.SizeOfOptionalHeader) {
    return false;
  }
  headers->optionalOffset = (UINT32)reader.Offset();
  headers->optional = {};
  // Copies no more than the file declares: with a size of 112 the data directories stay zero.
  std::memcpy(&headers->optional, reader.Current(), std::min<UINTN>(sizeof(headers->optional), file.SizeOfOptionalHeader));
  // Uses the declared size, not the struct's, since the table follows whatever length the file
  // gives.
  headers->sectionTableOffset = headers->optionalOffset + file.SizeOfOptionalHeader;
  return headers->optional.Magic == EFI_IMAGE_NT_OPTIONAL_HDR64_MAGIC;
}

}  // namespace vexo::host
