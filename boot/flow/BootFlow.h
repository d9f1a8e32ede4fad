// The boot-flow handshake (post-manager slot 0): boot screen, hot-key wait, the boot-flow
// table, setup entry, BootNext and the BootOrder loop with its fall-backs.
#pragma once

#include <uefi/Uefi.h>

#include "boot/options/BootOptionRecord.h"

namespace vexo {

// The steps of the handshake that other parts provide; tests swap them.
struct BootFlowRoutines {
  EFI_STATUS (*EnterSetup)();
  EFI_STATUS (*PrepareSetupEngine)();
  BootOptionRecord *(*FindBootOption)(UINT16 OptionNumber);
  EFI_STATUS (*LaunchBootOption)(UINT16 OptionNumber, const UINT16 *OrderTail, UINTN Count);
};
extern const BootFlowRoutines kBootFlowRoutines;

// The routines of the handshake that runs (the defaults outside one).
const BootFlowRoutines &ActiveBootFlowRoutines();

EFI_STATUS EFIAPI RunBootFlow();
EFI_STATUS RunBootFlowWith(const BootFlowRoutines &Routines);

// Condition 0, one nesting level less, "BootFlow" := 0; the write's status.
EFI_STATUS ResetBootFlow();

// Setup through the graphical session, or on the text console when it cannot start there.
EFI_STATUS EnterSetupOrTextFallback();

inline constexpr UINT64 kBootFlowTickUnits = 1'000'000;  // 100 ms in 100 ns units
inline constexpr UINT16 kDefaultBootTimeout = 10;         // seconds

}  // namespace vexo
