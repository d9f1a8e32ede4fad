/*
 * Exposes the LZMA decoder to UEFI callers through two protocols, one for bare streams and one for
 * GUID-defined sections. In each, the info call reports the output and scratch sizes from the
 * headers alone, and the second call does the decoding. Both decode into a temporary vector and
 * copy out only after success, so a failed decode leaves the caller's buffer untouched.
 */
#include "platform/host/fv/SectionExtraction.h"

#include "platform/host/fv/LzmaDecoder.h"
#include "platform/host/fv/LzmaSections.h"

#include <uefi/Decompress.h>
#include <uefi/GuidedSectionExtraction.h>

#include <cstring>

namespace vexo::host {
namespace {

EFI_STATUS EFIAPI DecompressGetInfo(EFI_DECOMPRESS_PROTOCOL *This, VOID *Source, UINT32 SourceSize,
                                    UINT32 *DestinationSize, UINT32 *ScratchSize) {
  if (Source == nullptr || DestinationSize == nullptr || ScratchSize == nullptr) return EFI_INVALID_PARAMETER;
  UINT64 size = 0;
  // LzmaDecodedSize caps the result at 256 MiB, so the narrowing to UINT32 below loses nothing.
  EFI_STATUS status = LzmaDecodedSize(ByteView((const UINT8 *)Source, SourceSize), &size);
  if (EFI_ERROR(status)) return status;
  *DestinationSize = (UINT32)size;
  *ScratchSize = kLzmaScratchSize;
  return EFI_SUCCESS;
}

// Scratch is ignored, as the decoder manages its own memory; callers may pass null for it.
EFI_STATUS EFIAPI DecompressDecompress(EFI_DECOMPRESS_PROTOCOL *This, VOID *Source, UINT32 SourceSize,
                                       VOID *Destination, UINT32 DestinationSize, VOID *Scratch, UINT32 ScratchSize) {
  if (Source == nullptr || Destination == nullptr) return EFI_INVALID_PARAMETER;
  std::vector<UINT8> out;
  EFI_STATUS status = LzmaDecode(ByteView((const UINT8 *)Source, SourceSize), &out);
  if (EFI_ERROR(status)) return status;
  // The decoded length is compared, not the header's claim. A larger destination is fine, and the
  // bytes past the output are left as they were.
  if (out.size() > DestinationSize) return EFI_BUFFER_TOO_SMALL;
  std::memcpy(Destination, out.data(), out.size());
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LzmaExtractSection(const EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL *This, const VOID *InputSection,
                                     VOID **OutputBuffer, UINTN *OutputSize, UINT32 *AuthenticationStatus) {
  if (InputSection == nullptr || OutputBuffer == nullptr || OutputSize == nullptr || AuthenticationStatus == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // The section measures itself; its header gives the length to walk.
  const UINT8 *bytes = (const UINT8 *)InputSection;
  // The 24-bit size field holds a marker when the section is too large for it; the real 32-bit
  // size then follows the common header.
  UINT32 size = SectionSize24(bytes);
  if (size == SECTION_EXTENDED_SIZE_MARK) std::memcpy(&size, bytes + sizeof(EFI_COMMON_SECTION_HEADER), sizeof(size));
  std::vector<UINT8> out;
  EFI_STATUS status = ExtractLzmaGuidedSection(ByteView(bytes, size), &out);
  if (EFI_ERROR(status)) return status;
  // The protocol call carries no platform pointer, so the current platform supplies the pool.
  EFI_BOOT_SERVICES *bs = Platform::Current()->BootServices();
  // A null *OutputBuffer asks for an allocation, which the caller then owns and frees with
  // FreePool. Empty output still requests one byte, so success gives a real buffer. A non-null
  // buffer is used as it is and must hold the size LzmaGetInfo reports.
  if (*OutputBuffer == nullptr) {
    status = bs->AllocatePool(EfiBootServicesData, out.size() ? out.size() : 1, OutputBuffer);
    if (EFI_ERROR(status)) return status;
  }
  std::memcpy(*OutputBuffer, out.data(), out.size());
  *OutputSize = out.size();
  *AuthenticationStatus = 0;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LzmaGetInfo(const EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL *This, const VOID *InputSection,
                              UINTN *OutputBufferSize, UINTN *ScratchBufferSize, UINT16 *SectionAttribute) {
  if (InputSection == nullptr || OutputBufferSize == nullptr || ScratchBufferSize == nullptr ||
      SectionAttribute == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const UINT8 *bytes = (const UINT8 *)InputSection;
  UINT32 size = SectionSize24(bytes);
  if (size == SECTION_EXTENDED_SIZE_MARK) std::memcpy(&size, bytes + sizeof(EFI_COMMON_SECTION_HEADER), sizeof(size));
  UINT32 headerSize = 0;
  EFI_SECTION_TYPE type = 0;
  // Sets headerSize, which differs between the normal and extended forms and locates the
  // GUID-defined info.
  if (!ReadSectionHeader(ByteView(bytes, size), &size, &headerSize, &type)) return EFI_INVALID_PARAMETER;
  EFI_GUID_DEFINED_SECTION_INFO info;
  if (size < headerSize + sizeof(info)) return EFI_INVALID_PARAMETER;
  std::memcpy(&info, bytes + headerSize, sizeof(info));
  if (info.DataOffset > size) return EFI_VOLUME_CORRUPTED;
  UINT64 decoded = 0;
  // Reads just the stream header at the payload, so a corrupt body shows up only on extraction.
  EFI_STATUS status = LzmaDecodedSize(ByteView(bytes + info.DataOffset, size - info.DataOffset), &decoded);
  if (EFI_ERROR(status)) return status;
  *OutputBufferSize = decoded;
  *ScratchBufferSize = kLzmaScratchSize;
  *SectionAttribute = info.Attributes;
  return EFI_SUCCESS;
}

// Installed by address, so these tables need static lifetime.
EFI_DECOMPRESS_PROTOCOL gDecompress = {DecompressGetInfo, DecompressDecompress};
EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL gLzmaExtraction = {LzmaExtractSection, LzmaGetInfo};

}  // namespace

EFI_STATUS InstallSectionExtraction(Platform &platform) {
  EFI_BOOT_SERVICES *bs = platform.BootServices();
  VOID *existing = nullptr;
  EFI_GUID decompressGuid = EFI_DECOMPRESS_PROTOCOL_GUID;
  // An existing Decompress protocol ends the call with success and installs neither protocol,
  // which makes a repeated call harmless.
  if (bs->LocateProtocol(&decompressGuid, nullptr, &existing) == EFI_SUCCESS) return EFI_SUCCESS;
  EFI_HANDLE handle = nullptr;
  // The null handle makes this call create a new one; the second install then adds the LZMA
  // protocol to that same handle.
  EFI_STATUS status = bs->InstallProtocolInterface(&handle, &decompressGuid, EFI_NATIVE_INTERFACE, &gDecompress);
  if (EFI_ERROR(status)) return status;
  EFI_GUID lzmaGuid = LZMA_CUSTOM_DECOMPRESS_GUID;
  return bs->InstallProtocolInterface(&handle, &lzmaGuid, EFI_NATIVE_INTERFACE, &gLzmaExtraction);
}

}  // namespace vexo::host
