// Builders for firmware file sections. Each returns one whole section (header included);
// sizes of 0xFFFFFF and more take the extended 8-byte header.
#pragma once

#include "fwbuild/fv/Bytes.h"

#include <uefi/FirmwareSection.h>

#include <optional>
#include <string_view>

namespace vexo::fwbuild {

// A leaf section of any type: the common header followed by Body.
Bytes MakeSection(EFI_SECTION_TYPE type, ByteSpan body);

inline Bytes MakePe32Section(ByteSpan image) { return MakeSection(EFI_SECTION_PE32, image); }
inline Bytes MakeRawSection(ByteSpan data) { return MakeSection(EFI_SECTION_RAW, data); }
inline Bytes MakeFvImageSection(ByteSpan volume) { return MakeSection(EFI_SECTION_FIRMWARE_VOLUME_IMAGE, volume); }
Bytes MakeFreeformSection(const EFI_GUID &subType, ByteSpan data);
Bytes MakeUserInterfaceSection(std::u16string_view name);
Bytes MakeVersionSection(UINT16 buildNumber, std::u16string_view version);

// Sections of a file or an encapsulation follow each other at 4-byte alignment.
void AppendSection(Bytes &run, ByteSpan section);

enum class Compression { None, Lzma };

// A compression section over a run of sections (None stores them as they are).
std::optional<Bytes> MakeCompressionSection(ByteSpan sections, Compression compression);
// A GUID-defined section; DataOffset follows the 24-byte header (8 more when extended).
Bytes MakeGuidDefinedSection(const EFI_GUID &definition, UINT16 attributes, ByteSpan data);
// The LZMA GUID-defined form: processing required, data = the 13-byte header LZMA stream.
std::optional<Bytes> MakeLzmaGuidedSection(ByteSpan sections);

}  // namespace vexo::fwbuild
