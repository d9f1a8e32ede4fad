// State of the legacy device orders and option deletion: the Legacy BIOS protocol once found,
// the current legacy group the setup edits, and the options deleted in this boot.
#pragma once

#include <uefi/LegacyBios.h>

#include <vector>

#include "boot/options/BootOptionRecord.h"

namespace vexo {

struct LegacyState {
  EFI_LEGACY_BIOS_PROTOCOL *LegacyBios = nullptr;
  BOOLEAN HaveCurrentGroup = FALSE;
  UINT16 CurrentGroupOption = 0;  // option number of the current legacy group
  std::vector<BootOptionRecord> DeletedBoot;
  std::vector<BootOptionRecord> DeletedDriver;
};
extern LegacyState gLegacy;
VOID ResetLegacyState();

}  // namespace vexo
