// Update indexes as downloaded: the record walk over a text without a terminating NUL.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "FuzzPlatform.h"
#include "Platform.h"
#include "engine/core/EngineGlobals.h"
#include "update/net/UpdateIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vexo::fuzz::FuzzPlatform();
  std::unique_ptr<CHAR8[]> text(new CHAR8[size]);
  if (size != 0) std::memcpy(text.get(), data, size);
  vexo::UpdateIndexEntry *records = nullptr;
  vexo::AnalyzeIdx(nullptr, text.get(), size, &records);
  if (records != nullptr && records[0].Version != vexo::kUpdateIndexNoVersion && records[0].Name == nullptr) {
    __builtin_trap();  // a result without a name
  }
  vexo::ReleaseIndexEntries(&records);
  return 0;
}
