// "BiosEventLog" as the OS may write it (runtime access): the last-modified popup's read of its
// strings, within the variable's size whatever its terminators.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzPlatform.h"
#include "engine/core/DriverEntry.h"
#include "pages/savechanges/EventLog.h"
#include "pages/savechanges/ListTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vexo::host::Platform &platform =
      vexo::fuzz::FuzzPlatform([](vexo::host::Platform &p) { vexo::RunLibraryConstructors(nullptr, p.SystemTable()); });
  if (size == 0) return 0;  // a write of no bytes deletes the variable
  std::vector<UINT8> copy(data, data + size);
  EFI_GUID guid = vexo::pages::kEventLogGuid;
  if (platform.RuntimeServices()->SetVariable(const_cast<CHAR16 *>(vexo::pages::kEventLogName), &guid,
                                              vexo::pages::kEventLogAttributes, copy.size(), copy.data()) != EFI_SUCCESS) {
    return 0;
  }
  vexo::pages::ListTexts texts;
  vexo::pages::ReadEventLogLines(&texts);
  vexo::pages::FreeListTexts(&texts);
  return 0;
}
