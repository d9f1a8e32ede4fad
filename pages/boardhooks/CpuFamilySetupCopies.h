// The copies of the processor's setup variable taken for family 80h and 81h processors.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr EFI_GUID CPU_SPECIFIC_SETUP_GUID = {
    0x3a997502, 0x647a, 0x4c82, {0x99, 0x8e, 0x52, 0xef, 0x94, 0x86, 0xa2, 0x47}};

struct CpuSetupCopy {
  UINT8 *Bytes = nullptr;
  UINT64 Size = 0;
  BOOLEAN Loaded = FALSE;
};

struct CpuSpecificSetupState {
  CpuSetupCopy Family[2];  // 80h, 81h
};
extern CpuSpecificSetupState gCpuSpecificSetup;
VOID ResetCpuSpecificSetupState();

}  // namespace vexo
