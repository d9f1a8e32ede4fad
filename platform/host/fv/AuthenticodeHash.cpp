/*
 * Finds the parts of a PE32+ file that a signature covers, hashes them, and computes the PE
 * checksum. ReadPeImageLayout checks offsets and sizes against the file's length and records them;
 * AuthenticodeSha256 needs that layout together with the same image and feeds the ranges to
 * SHA-256 in order. Both add up header and section sizes in the same way to tell where trailing
 * data begins, so the two counts must change together. PeChecksum stands apart and needs only the
 * checksum field's offset.
 */
#include "platform/host/fv/AuthenticodeHash.h"

#include "lib/ByteReader.h"
#include "platform/host/fv/PeHeaders.h"

#include <uefi/ImageAuthentication.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>
#include <memory>

namespace vexo::host {
namespace {

constexpr UINT32 kDirectoryOffset = offsetof(EFI_IMAGE_OPTIONAL_HEADER64, DataDirectory);
// End of the security entry within the optional header: index 4 with 8-byte entries puts it 40
// bytes past the directory's start.
constexpr UINT32 kSecurityEntryEnd = kDirectoryOffset + sizeof(EFI_IMAGE_DATA_DIRECTORY) * (EFI_IMAGE_DIRECTORY_ENTRY_SECURITY + 1);

EFI_STATUS Refuse(std::string *reason, const char *why) {
  *reason = why;
  return EFI_SECURITY_VIOLATION;
}

}  // namespace

EFI_STATUS ReadPeImageLayout(std::span<const UINT8> image, PeImageLayout *layout, std::string *reason) {
  PeHeaders headers;
  if (!ReadPeHeaders(image, &headers)) return Refuse(reason, "not a PE32+ image");
  *layout = {};
  const EFI_IMAGE_OPTIONAL_HEADER64 &optional = headers.optional;
  layout->checkSumOffset = headers.optionalOffset + offsetof(EFI_IMAGE_OPTIONAL_HEADER64, CheckSum);
  EFI_IMAGE_DATA_DIRECTORY certTable{};
  // Both the declared entry count and the header's real size must reach the entry; otherwise
  // securityEntryOffset stays 0 and the image counts as unsigned.
  if (optional.NumberOfRvaAndSizes > EFI_IMAGE_DIRECTORY_ENTRY_SECURITY &&
      headers.file.SizeOfOptionalHeader >= kSecurityEntryEnd) {
    layout->securityEntryOffset = headers.optionalOffset + kSecurityEntryEnd - sizeof(EFI_IMAGE_DATA_DIRECTORY);
    certTable = optional.DataDirectory[EFI_IMAGE_DIRECTORY_ENTRY_SECURITY];
  }
  const UINT64 sectionTableEnd =
      (UINT64)headers.sectionTableOffset + (UINT64)headers.file.NumberOfSections * sizeof(EFI_IMAGE_SECTION_HEADER);
  if (optional.SizeOfHeaders > image.size() || optional.SizeOfHeaders < sectionTableEnd) {
    return Refuse(reason, "the image's headers do not fit the file");
  }
  layout->sizeOfHeaders = optional.SizeOfHeaders;

  ByteReader reader(image.data(), image.size());
  reader.Seek(headers.sectionTableOffset);
  // A total of bytes, not a file offset: headers of 0x400 with sections of 0x200 and 0x600 give
  // 0xC00.
  UINT64 hashed = layout->sizeOfHeaders;
  for (UINT16 i = 0; i < headers.file.NumberOfSections; ++i) {
    EFI_IMAGE_SECTION_HEADER section;
    if (!reader.Read(&section)) return Refuse(reason, "the section table runs past the end of the file");
    if (section.SizeOfRawData == 0) continue;
    // Added in 64 bits, because 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass the
    // check.
    if ((UINT64)section.PointerToRawData + section.SizeOfRawData > image.size()) {
      return Refuse(reason, "a section runs past the end of the file");
    }
    layout->sections.push_back({section.PointerToRawData, section.SizeOfRawData});
    hashed += section.SizeOfRawData;
  }
  // The section table need not follow file order, but the hash does; sections with equal offsets
  // keep their table order.
  std::stable_sort(layout->sections.begin(), layout->sections.end(),
                   [](const PeImageLayout::Range &a, const PeImageLayout::Range &b) { return a.offset < b.offset; });

  if (certTable.Size != 0) {
    if ((UINT64)certTable.VirtualAddress + certTable.Size > image.size()) {
      return Refuse(reason, "the certificate table runs past the end of the file");
    }
    // The signature covers everything before the table, so the table must come last.
    if (certTable.VirtualAddress < hashed || (UINT64)certTable.VirtualAddress + certTable.Size != image.size()) {
      return Refuse(reason, "the certificate table is not at the end of the file");
    }
    layout->certTableOffset = certTable.VirtualAddress;
    layout->certTableSize = certTable.Size;
  }
  return EFI_SUCCESS;
}

EFI_STATUS AuthenticodeSha256(std::span<const UINT8> image, const PeImageLayout &layout, Sha256Digest *digest,
                              std::string *reason) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1) return Refuse(reason, "no SHA-256");
  bool ok = true;
  // Feeds the bytes [from, to). An empty range adds nothing, and once an update fails ok stays
  // false, so the check at the end reports it.
  auto hash = [&](UINT64 from, UINT64 to) {
    if (from < to && to <= image.size()) ok = ok && EVP_DigestUpdate(md.get(), image.data() + from, to - from) == 1;
  };
  // Headers: the checksum and the certificate-table entry change when the image is signed.
  const UINT32 afterCheckSum = layout.checkSumOffset + sizeof(UINT32);
  if (layout.securityEntryOffset != 0) {
    hash(0, layout.checkSumOffset);
    hash(afterCheckSum, layout.securityEntryOffset);
    hash(layout.securityEntryOffset + sizeof(EFI_IMAGE_DATA_DIRECTORY), layout.sizeOfHeaders);
  } else {
    hash(0, layout.checkSumOffset);
    hash(afterCheckSum, layout.sizeOfHeaders);
  }
  UINT64 hashed = layout.sizeOfHeaders;
  for (const PeImageLayout::Range &section : layout.sections) {
    hash(section.offset, (UINT64)section.offset + section.size);
    hashed += section.size;
  }
  // Data after the sections (and before the certificate table) is covered too.
  hash(hashed, layout.certTableSize != 0 ? layout.certTableOffset : image.size());
  unsigned int size = 0;
  if (!ok || EVP_DigestFinal_ex(md.get(), digest->data(), &size) != 1 || size != kSha256Size) {
    return Refuse(reason, "the image could not be hashed");
  }
  return EFI_SUCCESS;
}

UINT32 PeChecksum(std::span<const UINT8> image, UINT32 checkSumOffset) {
  UINT64 sum = 0;
  for (UINTN i = 0; i < image.size(); i += 2) {
    // Skips both 16-bit words of the field; the loop visits even offsets, so checkSumOffset must
    // be even.
    if (i == checkSumOffset || i == (UINTN)checkSumOffset + 2) continue;
    // In a file of odd length the last byte is the low half of a word whose high half is zero.
    UINT32 word = image[i] | (i + 1 < image.size() ? (UINT32)image[i + 1] << 8 : 0);
    sum += word;
    // Folds the carry back in: 0xFFFF + 2 = 0x10001 becomes 0x0001 + 1 = 2.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return (UINT32)(sum + image.size());
}

}  // namespace vexo::host
