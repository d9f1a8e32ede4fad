/*
 * Unwraps the two section forms that carry LZMA data and passes the payload to LzmaDecode.
 * BuiltInSectionCodecs bundles both as callbacks for a section walk.
 */
#include "platform/host/fv/LzmaSections.h"

#include "lib/ByteReader.h"
#include "platform/host/fv/LzmaDecoder.h"

namespace vexo::host {

EFI_STATUS DecompressSectionData(UINT8 compressionType, ByteView data, std::vector<UINT8> *out) {
  // Standard (EFI) compression is not served; every other type is read as LZMA.
  if (compressionType == EFI_STANDARD_COMPRESSION) return EFI_UNSUPPORTED;
  // A bare header with no data after it is refused here.
  if (data.size() <= sizeof(LZMA_STREAM_HEADER)) return EFI_INVALID_PARAMETER;
  return LzmaDecode(data, out);
}

EFI_STATUS ExtractLzmaGuidedSection(ByteView section, std::vector<UINT8> *out) {
  UINT32 size = 0, headerSize = 0;
  EFI_SECTION_TYPE type = 0;
  if (!ReadSectionHeader(section, &size, &headerSize, &type) || type != EFI_SECTION_GUID_DEFINED) {
    return EFI_INVALID_PARAMETER;
  }
  ByteReader reader(section.data() + headerSize, size - headerSize);
  EFI_GUID_DEFINED_SECTION_INFO info;
  // DataOffset counts from the start of the section, not from the end of its common header. With a
  // 4-byte header and the 20-byte info, the smallest valid value is 24.
  if (!reader.Read(&info) || info.DataOffset < headerSize + sizeof(info) || info.DataOffset > size) {
    return EFI_VOLUME_CORRUPTED;
  }
  if (!(info.SectionDefinitionGuid == LZMA_CUSTOM_DECOMPRESS_GUID)) return EFI_UNSUPPORTED;
  return LzmaDecode(section.subspan(info.DataOffset, size - info.DataOffset), out);
}

SectionCodecs BuiltInSectionCodecs() {
  SectionCodecs codecs;
  codecs.decompress = DecompressSectionData;
  // The definition GUID goes unused because ExtractLzmaGuidedSection checks the one inside the
  // section.
  codecs.extractGuided = [](const EFI_GUID &definition, ByteView section, std::vector<UINT8> *out, UINT32 *auth) {
    *auth = 0;
    return ExtractLzmaGuidedSection(section, out);
  };
  return codecs;
}

}  // namespace vexo::host
