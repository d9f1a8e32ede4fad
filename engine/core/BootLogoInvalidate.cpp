/*
 * Wraps the boot-logo table refresh in an EFIAPI routine and exposes it through a protocol
 * instance.
 */
#include "engine/core/BootLogoInvalidate.h"

#include "engine/core/BootFlowServices.h"

namespace vexo {

EFI_STATUS EFIAPI InvalidateBootLogo() {
  InvalidateBootLogoTable();
  return EFI_SUCCESS;
}

BootLogoInvalidateProtocol gBootLogoInvalidateProtocol = {InvalidateBootLogo};

}  // namespace vexo
