// Opening LZMA-encoded sections: the compression-section form and the GUID-defined form.
// One implementation serves the section walker, the guided-section extraction protocol and
// the Decompress protocol.
#pragma once

#include "platform/host/fv/FvParser.h"

namespace vexo::host {

// Data of a compression section whose type is not 0 (this tree writes LZMA as type 2).
EFI_STATUS DecompressSectionData(UINT8 compressionType, ByteView data, std::vector<UINT8> *out);
// A whole GUID-defined section with the LZMA definition GUID; EFI_UNSUPPORTED for another GUID.
EFI_STATUS ExtractLzmaGuidedSection(ByteView section, std::vector<UINT8> *out);
// The codecs above, for walks that need no platform.
SectionCodecs BuiltInSectionCodecs();

}  // namespace vexo::host
