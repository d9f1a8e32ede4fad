// When setup's data is ready on a two-package processor of family 80h or 81h: a copy of the
// processor's setup variable is kept for the processor's own setup code.
#include <uefi/Uefi.h>

#include <cstring>

#include "engine/cache/VariableCache.h"
#include "engine/core/BoardBusAccess.h"
#include "engine/core/Memory.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/hooks/HookRoutines.h"
#include "pages/boardhooks/CpuFamilySetupCopies.h"

namespace vexo {

CpuSpecificSetupState gCpuSpecificSetup;

// The copies were pool blocks of the previous boot's platform: forget them.
VOID ResetCpuSpecificSetupState() { gCpuSpecificSetup = CpuSpecificSetupState{}; }

namespace {

constexpr UINT32 kSignatureMask = 0x0FFF0F00;
constexpr UINT32 kTwoPackages = 2;

VOID LoadCpuSpecificSetup(UINTN Slot, UINT32 Signature) {
  UINT32 eax = 0, ebx = 0;
  AsmCpuid(0x80000001, &eax, &ebx, nullptr, nullptr);
  if ((eax & kSignatureMask) != Signature || (ebx >> 28) != kTwoPackages) return;
  const UINT32 count = VariableCount(gForms.Tables);
  for (UINT32 i = 0; i < count; ++i) {
    const SetupVariable *record = VariableAt(gForms.Tables, i);
    if (record == nullptr || std::memcmp(&record->VariableGuid, &CPU_SPECIFIC_SETUP_GUID, sizeof(EFI_GUID)) != 0) {
      continue;
    }
    CpuSetupCopy &copy = gCpuSpecificSetup.Family[Slot];
    FreeAndClear(&copy.Bytes);
    copy.Size = 0;
    copy.Bytes = static_cast<UINT8 *>(CopyCachedVariable(i, &copy.Size));
    copy.Loaded = copy.Bytes != nullptr;
    return;
  }
}

}  // namespace

VOID LoadCpuSpecificSetupFamily80() { LoadCpuSpecificSetup(0, 0x00800F00); }
VOID LoadCpuSpecificSetupFamily81() { LoadCpuSpecificSetup(1, 0x00810F00); }

}  // namespace vexo
