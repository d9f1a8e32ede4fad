// A boot services table with only pool allocation, counting the blocks outstanding, installed
// as the driver's gBS for the decoders (which reach the firmware through pool calls alone).
#pragma once

#include <uefi/Uefi.h>

#include <cstddef>

#include "engine/core/EngineGlobals.h"

namespace vexo::test {

class FakePool {
 public:
  // Requests above the limit fail as the firmware's pool would when memory runs out.
  explicit FakePool(size_t limitBytes = 256u << 20);
  ~FakePool();
  size_t Outstanding() const;
  void FailNextAllocations(int count);
};

}  // namespace vexo::test
