// After a legacy boot came back: the option named by "BootCurrent" is tried again once for
// each further device of its group; the BBS priorities choose which device boots.
#include <uefi/GlobalVariable.h>
#include <uefi/Uefi.h>

#include "boot/legacy/LegacyBiosAccess.h"
#include "boot/legacy/LegacyState.h"
#include "boot/options/BootOptionLists.h"
#include "engine/core/EngineGlobals.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {

VOID ReplayBbsBootCurrent() {
  BbsInfo info;
  if (EFI_ERROR(GetBbsInfo(&info))) return;
  UINT16 current = 0;
  UINTN size = sizeof(current);
  if (EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(u"BootCurrent"), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE),
                                 nullptr, &size, &current)) ||
      size != sizeof(current)) {
    return;
  }
  const BootOptionRecord *option = FindBootOption(current);
  if (option == nullptr || !IsBbsDevicePath(option->Path())) return;
  const UINT16 devices = option->LegacyDeviceCount;
  if (devices < 2) return;
  for (UINT16 i = 1; i < devices; ++i) {
    // Found again each time: what a returning boot ran may have rebuilt the option list.
    option = FindBootOption(current);
    if (option == nullptr) return;
    if (EFI_ERROR(LocateLegacyBios()) || gLegacy.LegacyBios->LegacyBoot == nullptr) continue;
    gLegacy.LegacyBios->LegacyBoot(gLegacy.LegacyBios,
                                   reinterpret_cast<BBS_BBS_DEVICE_PATH *>(const_cast<EFI_DEVICE_PATH_PROTOCOL *>(option->Path())),
                                   0, nullptr);
  }
}

}  // namespace vexo
