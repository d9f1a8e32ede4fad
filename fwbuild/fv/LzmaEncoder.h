// LZMA compression into the 13-byte header form (5 property bytes, 64-bit decoded size),
// through liblzma's LZMA_Alone encoder.
#pragma once

#include "fwbuild/fv/Bytes.h"

#include <optional>

namespace vexo::fwbuild {

// Nullopt when liblzma fails (it reports only out-of-memory for in-range presets).
std::optional<Bytes> LzmaCompress(ByteSpan data, UINT32 preset = 6);

}  // namespace vexo::fwbuild
