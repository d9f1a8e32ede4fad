/*
 * Turns a status into its engine name in board builds, or into hex text when no name is found.
 */
#include "StatusText.h"

#include <cstdio>

#ifdef VEXO_SIM_BOARD
#include "engine/format/StatusNames.h"
#endif

namespace vexo::sim {

std::string StatusText(EFI_STATUS status) {
#ifdef VEXO_SIM_BOARD
  if (const CHAR8 *name = GetStatusName(status)) return reinterpret_cast<const char *>(name);
#endif
  char text[32];
  std::snprintf(text, sizeof(text), "status 0x%llx", static_cast<unsigned long long>(status));
  return text;
}

}  // namespace vexo::sim
