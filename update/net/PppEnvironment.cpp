// The PPP environment of a connection and the dispatcher of accepted session frames.
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "update/net/NetPppoeProtocol.h"

namespace vexo {

EFI_STATUS InitPppEnvironment(PppContext *Context) {
  if (Context == nullptr) return EFI_INVALID_PARAMETER;
  return EFI_SUCCESS;
}

VOID FreePppEnvironment(PppContext *Context) {}

EFI_STATUS DispatchPppPacket(PppContext *Context, const UINT8 *Frame, UINTN Length) { return EFI_SUCCESS; }

}  // namespace vexo
