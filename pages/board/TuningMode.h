// The tuning mode ("Setup" byte 440: 0 Power Saving, 1 Normal, 2 the board's optimal tuning,
// 3 Customized) and the two overclock-store bytes it stands for.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::pages {

inline constexpr UINTN kTuningModeByte = 440;
inline constexpr UINT8 kTuningModeCount = 4;
inline constexpr UINT8 kTuningCustomized = 3;

// Writes the overclock-store bytes of the current mode (modes 0-2).
VOID ApplyTuningMode();
// Remembers the overclock-store bytes as they are now.
VOID SnapshotTuningBytes();
// Marks the mode Customized when the overclock store was changed by hand.
VOID CheckTuningOverride();

}  // namespace vexo::pages
