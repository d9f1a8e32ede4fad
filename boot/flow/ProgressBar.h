// The post manager's progress bar (slots 8 and 9): set up in whole steps, stepped and drawn on
// the Graphics Output screen while the full-screen logo is up.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

EFI_STATUS EFIAPI SetupProgressBar(UINT64 X, UINT64 Y, UINT64 Width, UINT64 Height, UINT64 Steps);
EFI_STATUS EFIAPI StepProgressBar();

}  // namespace vexo
