// Resource packages from arbitrary bytes: every id's lookup stays inside the package.
#include "platform/host/resource/ResourcePackageReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // A copy of exactly the input, so any read past it is caught.
  std::vector<UINT8> package(data, data + size);
  for (UINT32 id : {0u, 1u, 2385u, 2560u, 2561u, 0xFFFFu}) {
    const UINT8 *blob = nullptr;
    size_t blobSize = 0;
    if (vexo::host::FindResourceImage(package.data(), package.size(), (UINT16)id, &blob, &blobSize)) {
      volatile UINT8 sink = blob[0] ^ blob[blobSize - 1];
      (void)sink;
    }
  }
  return 0;
}
