// Bounded waits of the transports: poll an instance until a completion flag is set or a limit
// of platform time passes, so no wait on a peer lasts for ever.
#pragma once

#include <uefi/Uefi.h>

#include "engine/core/EngineGlobals.h"

namespace vexo {

inline constexpr UINT64 k100nsPerMs = 10'000;

// A one-shot timer of Limit100ns, read with CheckEvent; nullptr when none could be made.
EFI_EVENT StartWaitLimit(UINT64 Limit100ns);
BOOLEAN WaitLimitPassed(EFI_EVENT Limit);
VOID EndWaitLimit(EFI_EVENT Limit);

// Calls Instance->Poll until *Flag is set: EFI_SUCCESS, EFI_TIMEOUT when the limit passed
// first, or EFI_OUT_OF_RESOURCES when no timer could be made (nothing is waited for then).
template <class Protocol>
EFI_STATUS PollUntilFlag(Protocol *Instance, const UINT8 *Flag, UINT64 Limit100ns) {
  if (*Flag) return EFI_SUCCESS;
  EFI_EVENT limit = StartWaitLimit(Limit100ns);
  if (limit == nullptr) return EFI_OUT_OF_RESOURCES;
  EFI_STATUS status = EFI_SUCCESS;
  while (!*Flag) {
    if (WaitLimitPassed(limit)) {
      status = EFI_TIMEOUT;
      break;
    }
    Instance->Poll(Instance);
  }
  EndWaitLimit(limit);
  return status;
}

}  // namespace vexo
