// Writer of EFI_LOAD_OPTION records (Boot####, Driver####): attributes, the device-path list
// length, the description, the device paths and the optional data.
#pragma once

#include "fwbuild/fv/Bytes.h"

#include <uefi/LoadOption.h>

#include <optional>
#include <string_view>

namespace vexo::fwbuild {

// Nullopt when the device-path list exceeds its 16-bit length field.
std::optional<Bytes> BuildLoadOption(UINT32 attributes, std::u16string_view description, ByteSpan devicePaths,
                                     ByteSpan optionalData = {});

}  // namespace vexo::fwbuild
