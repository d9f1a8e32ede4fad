// CRC-32 as UEFI computes it (reflected polynomial 0xEDB88320, initial and final xor 0xFFFFFFFF),
// which is zlib's crc32(): table headers, CalculateCrc32 and the store files all use this one routine.
#pragma once

#include <uefi/BaseTypes.h>

#include <cstddef>

namespace vexo::host {

UINT32 Crc32(const void *data, size_t size);

}  // namespace vexo::host
