// Host images from arbitrary bytes: the PE32+ reader stays inside the buffer.
#include "platform/host/fv/HostImageParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vexo::host::HostImageInfo info;
  vexo::host::ParseHostImage(std::span<const UINT8>(data, size), &info);
  return 0;
}
