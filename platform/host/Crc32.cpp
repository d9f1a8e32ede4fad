/*
 * Computes a CRC-32 in one zlib call that takes a size_t length.
 */
#include "Crc32.h"

#include <zlib.h>

namespace vexo::host {

UINT32 Crc32(const void *data, size_t size) {
  return (UINT32)crc32_z(0, static_cast<const Bytef *>(data), size);
}

}  // namespace vexo::host
