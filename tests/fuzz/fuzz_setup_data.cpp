// Reads arbitrary bytes as a setup-data blob and visits every page, control, variable and side
// table through the bounded lookups.
#include <cstdint>
#include <vector>

#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/SetupDataLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace vexo;
  std::vector<UINT8> blob(data, data + size);
  // The tables are global, so whatever an earlier input left there, including one whose parse
  // failed, is cleared first.
  ResetFormsState();
  if (!ParseSetupDataBlob(blob.data(), blob.size())) return 0;
  const EngineTables &t = gForms.Tables;
  // Volatile, so the compiler must keep the reads that feed the sum.
  volatile UINTN sum = 0;
  const UINT32 pages = PageCount(t);
  // The loops run one index past the count, so the lookups also meet an index that is out of
  // range; a null page skips the inner loop.
  for (UINT32 i = 0; i <= pages; ++i) {
    const SetupPage *page = PageAt(t, i);
    for (UINT32 j = 0; page && j <= page->ControlCount; ++j) {
      SetupControl *c = ControlAt(t, page, j);
      if (c == nullptr) continue;
      // A width of 0 has no last byte to read, and ValueWidth - 1 would leave the value.
      if (c->ValueWidth > 0) sum += ControlManufacturingDefault(c)[0] + ControlStandardDefault(c)[c->ValueWidth - 1];
      for (UINT32 k = 0; k < c->DefaultStoreCount; ++k) sum += ControlDefaultStoreEntry(c, k)[0];
    }
  }
  for (UINT32 i = 0; i <= VariableCount(t); ++i) sum += VariableAt(t, i) ? VariableAt(t, i)->Size : 0;
  for (UINT32 i = 0; i <= FormSetCount(t); ++i) sum += FormSetAt(t, i) ? FormSetAt(t, i)->Class : 0;
  for (UINT32 i = 0; i <= ActionVariableCount(t); ++i) sum += ActionVariableAt(t, i) ? 1 : 0;
  // Runs two past the last form set: with 3 of them, the indexes are 0 to 4.
  for (UINT32 i = 0; i <= FormSetCount(t) + 1; ++i) sum += FormPackageLengthOf(t, i);
  ResetFormsState();
  return 0;
}
