// The engine's place inside Config Access and Config Routing calls: the flags that let a driver
// call back into the engine while it runs, and the stack of current-callback contexts.
#pragma once

#include <uefi/HiiPackage.h>
#include <uefi/Uefi.h>

#include <array>

namespace vexo {

struct CallbackContext {
  EFI_HII_HANDLE PackageList = nullptr;
  UINT32 VariableIndex = 0;
};

inline constexpr UINTN kCallbackContextDepth = 10;

struct CallbackState {
  std::array<CallbackContext, kCallbackContextDepth> Stack{};
  UINTN Depth = 0;
  CallbackContext Current{};  // none: no package list and variable 0
};
extern CallbackState gCallbacks;

// Set while the engine runs a Config Access or Config Routing call.
extern UINT8 gInConfigCall;
// Set while a value set is loaded and while a Config Access callback runs.
extern UINT8 gInCallback;
// Set by the form-discard action requests; while set a callback's value is not written back.
extern UINT8 gFormDiscarded;

// Also wipes the kept old and pending callback values.
VOID ResetCallbackState();

// A package list pushes (EFI_OUT_OF_RESOURCES beyond 10 entries, nothing pushed); NULL pops.
EFI_STATUS PushCallbackContext(EFI_HII_HANDLE PackageList, UINT32 VariableIndex);

// Sets gInConfigCall for its lifetime and clears it again only when it was clear before.
class ConfigCallScope {
 public:
  ConfigCallScope() : was_(gInConfigCall) { gInConfigCall = 1; }
  ~ConfigCallScope() {
    if (!was_) gInConfigCall = 0;
  }
  ConfigCallScope(const ConfigCallScope &) = delete;
  ConfigCallScope &operator=(const ConfigCallScope &) = delete;

 private:
  UINT8 was_;
};

}  // namespace vexo
