/*
 * Builds firmware sections, each a common header, an optional type-specific header and the data.
 * One helper writes the common header and picks its short or extended form from the total size, so
 * it must be given the full body size before anything is appended. Finished sections are joined
 * into a run, which can then be wrapped in a compression or GUID-defined section. The two wrappers
 * that use LZMA return nullopt when compression fails.
 */
#include "fwbuild/fv/SectionWriter.h"

#include "fwbuild/fv/LzmaEncoder.h"

namespace vexo::fwbuild {
namespace {

// Writes the common header for a section whose type-specific header plus data is BodySize.
void AppendSectionHeader(Bytes &out, EFI_SECTION_TYPE type, UINT64 bodySize) {
  UINT64 total = sizeof(EFI_COMMON_SECTION_HEADER) + bodySize;
  // A total equal to the mark must also take the extended form, since that value in the 24-bit
  // field means the real size is in ExtendedSize.
  if (total < SECTION_EXTENDED_SIZE_MARK) {
    EFI_COMMON_SECTION_HEADER header{};
    StoreSize24(header.Size, (UINT32)total);
    header.Type = type;
    AppendValue(out, header);
    return;
  }
  EFI_COMMON_SECTION_HEADER2 header{};
  StoreSize24(header.Size, SECTION_EXTENDED_SIZE_MARK);
  header.Type = type;
  header.ExtendedSize = (UINT32)(sizeof(EFI_COMMON_SECTION_HEADER2) + bodySize);
  AppendValue(out, header);
}

}  // namespace

Bytes MakeSection(EFI_SECTION_TYPE type, ByteSpan body) {
  Bytes out;
  AppendSectionHeader(out, type, body.size());
  Append(out, body);
  return out;
}

Bytes MakeFreeformSection(const EFI_GUID &subType, ByteSpan data) {
  Bytes out;
  AppendSectionHeader(out, EFI_SECTION_FREEFORM_SUBTYPE_GUID, sizeof(EFI_GUID) + data.size());
  AppendValue(out, subType);
  Append(out, data);
  return out;
}

Bytes MakeUserInterfaceSection(std::u16string_view name) {
  // The extra zeroed character is the terminator: a 5-character name gives a 12-byte body.
  Bytes body((name.size() + 1) * sizeof(CHAR16), 0);
  std::memcpy(body.data(), name.data(), name.size() * sizeof(CHAR16));
  return MakeSection(EFI_SECTION_USER_INTERFACE, body);
}

Bytes MakeVersionSection(UINT16 buildNumber, std::u16string_view version) {
  Bytes body;
  AppendValue(body, buildNumber);
  for (char16_t c : version) AppendValue(body, c);
  AppendValue(body, (char16_t)0);
  return MakeSection(EFI_SECTION_VERSION, body);
}

void AppendSection(Bytes &run, ByteSpan section) {
  // Pads before a section, not after it, so the run has no trailing fill. Offsets count from the
  // start of the run, which must itself be placed on a 4-byte boundary.
  PadTo(run, 4);
  Append(run, section);
}

std::optional<Bytes> MakeCompressionSection(ByteSpan sections, Compression compression) {
  EFI_COMPRESSION_SECTION_INFO info{};
  info.UncompressedLength = (UINT32)sections.size();
  Bytes data;
  if (compression == Compression::Lzma) {
    auto packed = LzmaCompress(sections);
    if (!packed) return std::nullopt;
    data = std::move(*packed);
    info.CompressionType = VEXO_LZMA_COMPRESSION;
  } else {
    data.assign(sections.begin(), sections.end());
    info.CompressionType = EFI_NOT_COMPRESSED;
  }
  Bytes out;
  AppendSectionHeader(out, EFI_SECTION_COMPRESSION, sizeof(info) + data.size());
  AppendValue(out, info);
  Append(out, data);
  return out;
}

Bytes MakeGuidDefinedSection(const EFI_GUID &definition, UINT16 attributes, ByteSpan data) {
  Bytes out;
  UINT64 bodySize = sizeof(EFI_GUID_DEFINED_SECTION_INFO) + data.size();
  AppendSectionHeader(out, EFI_SECTION_GUID_DEFINED, bodySize);
  EFI_GUID_DEFINED_SECTION_INFO info{};
  info.SectionDefinitionGuid = definition;
  // Taken after the common header is in out, so the offset follows its form: 4 + 20 = 24 with the
  // short header, 8 + 20 = 28 with the extended one.
  info.DataOffset = (UINT16)(out.size() + sizeof(info));
  info.Attributes = attributes;
  AppendValue(out, info);
  Append(out, data);
  return out;
}

std::optional<Bytes> MakeLzmaGuidedSection(ByteSpan sections) {
  auto packed = LzmaCompress(sections);
  if (!packed) return std::nullopt;
  return MakeGuidDefinedSection(LZMA_CUSTOM_DECOMPRESS_GUID, EFI_GUIDED_SECTION_PROCESSING_REQUIRED, *packed);
}

}  // namespace vexo::fwbuild
