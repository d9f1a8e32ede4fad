/*
 * Ties a listener to at most one slot of the GUI manager's pointer-listener table.
 */
#include "toolkit/anim/PointerMoveListener.h"

#include "toolkit/ToolkitState.h"

namespace vexo::toolkit {

VOID CPointerMoveListener::TakeListenerEntry() {
  // A repeated take would otherwise lose the old index and leave that slot naming this object.
  ReleaseListenerEntry();
  listenerIndex_ = AddPointerListener(GetGuiManager(), this);
}

VOID CPointerMoveListener::ReleaseListenerEntry() {
  const INT32 index = listenerIndex_;
  listenerIndex_ = -1;
  // Not GetGuiManager: this runs in destructors, which make nothing.
  CGuiManager *manager = gToolkit.GuiManager.get();
  if (manager == nullptr || index < 0 || (UINTN)index >= kPointerListenerCount) return;
  if (manager->PointerListeners[index] == this) manager->PointerListeners[index] = nullptr;
}

}  // namespace vexo::toolkit
