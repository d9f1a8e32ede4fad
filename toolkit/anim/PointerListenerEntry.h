// The pointer-listener entry a drag or resize holds for its time: given back only while it
// still names the listener (a pointer-button reset may have handed it to another).
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/loop/GuiManager.h"

namespace vexo::toolkit {

inline VOID ReleasePointerListenerEntry(CGuiManager *Manager, const CPointerListener *Listener, INT32 *Index) {
  const INT32 index = *Index;
  *Index = -1;
  if (Manager == nullptr || index < 0 || (UINTN)index >= kPointerListenerCount) return;
  if (Manager->PointerListeners[index] == Listener) Manager->PointerListeners[index] = nullptr;
}

}  // namespace vexo::toolkit
