/*
 * Defines the shared security state and resets it, closing its event first.
 */
#include "boot/security/SecurityState.h"

#include "engine/core/Events.h"

namespace vexo {

SecurityState gSecurity;

VOID ResetSecurityState() {
  CloseEventAndClear(&gSecurity.ReadyEvent);
  gSecurity = {};
}

}  // namespace vexo
