// Which board and processor this is: the board variant register, the processor family test
// and the page-animation switch of "Setup".
#pragma once

#include <uefi/Uefi.h>

namespace vexo::pages {

// Board register 0x83B0: Variant = bits 3-0, Flag = bit 7; both 0 when the register cannot be
// read (the status says why). Either pointer may be null.
EFI_STATUS ReadBoardVariant(UINT8 *Variant, UINT8 *Flag);
// Family 17h model 08h (CPUID 0x80000001).
BOOLEAN IsCpuFamilyMatch();
// Pages slide in when "Setup" byte 441 is 0.
BOOLEAN IsPageAnimationOn();

}  // namespace vexo::pages
