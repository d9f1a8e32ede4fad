// The boot screen's graphics mode (the panel's native size from its EDID, a mode of the same
// shape, or 1024 x 768), the bilinear image scaler of the logo and the build-year strings.
#pragma once

#include <uefi/GraphicsOutput.h>
#include <uefi/Uefi.h>

#include "engine/core/EngineVariable.h"

namespace vexo {

inline constexpr UINTN kOzrVynSetupSize = 81;
inline constexpr UINTN kScreenModeSelectorByte = 80;
inline constexpr UINT8 kEdidModeChoice = 2;

VOID ChooseScreenMode();

// Bilinear resize with 8 fraction bits; the destination's fourth byte stays as it was.
VOID ScaleImageBilinear(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Source, UINTN SourceWidth, UINTN SourceHeight,
                        EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Destination, UINTN DestinationWidth,
                        UINTN DestinationHeight);

VOID FillBuildYear();

}  // namespace vexo
