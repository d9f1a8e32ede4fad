/*
 * Lays the parts of a load option end to end without padding; no field records the optional data's
 * length, so it runs to the end of the record.
 */
#include "fwbuild/image/LoadOptionWriter.h"

namespace vexo::fwbuild {

std::optional<Bytes> BuildLoadOption(UINT32 attributes, std::u16string_view description, ByteSpan devicePaths,
                                     ByteSpan optionalData) {
  if (devicePaths.size() > 0xFFFF) return std::nullopt;
  Bytes out;
  AppendValue(out, EFI_LOAD_OPTION_HEAD{attributes, (UINT16)devicePaths.size()});
  for (char16_t c : description) AppendValue(out, c);
  // The terminator is what tells a reader where the device paths begin.
  AppendValue(out, (char16_t)0);
  Append(out, devicePaths);
  Append(out, optionalData);
  return out;
}

}  // namespace vexo::fwbuild
