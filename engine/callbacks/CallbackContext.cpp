#include "engine/callbacks/CallbackContext.h"

#include "engine/callbacks/ConfigAccessCallbacks.h"

namespace vexo {

CallbackState gCallbacks;
UINT8 gInConfigCall = 0;
UINT8 gInCallback = 0;
UINT8 gFormDiscarded = 0;

VOID ResetCallbackState() {
  gCallbacks = {};
  gInConfigCall = 0;
  gInCallback = 0;
  gFormDiscarded = 0;
  // A kept value may hold a typed password: it is wiped, never carried into the next boot.
  KeepOldValue(nullptr);
  KeepPendingValue(nullptr, nullptr);
}

EFI_STATUS PushCallbackContext(EFI_HII_HANDLE PackageList, UINT32 VariableIndex) {
  CallbackState &s = gCallbacks;
  if (PackageList != nullptr) {
    if (s.Depth >= kCallbackContextDepth) return EFI_OUT_OF_RESOURCES;
    s.Stack[s.Depth++] = {PackageList, VariableIndex};
    s.Current = s.Stack[s.Depth - 1];
    return EFI_SUCCESS;
  }
  if (s.Depth == 0) return EFI_SUCCESS;
  --s.Depth;
  s.Current = s.Depth > 0 ? s.Stack[s.Depth - 1] : CallbackContext{};
  return EFI_SUCCESS;
}

}  // namespace vexo
