#include "toolkit/repaint/InvalidationList.h"

#include "toolkit/ToolkitState.h"
#include "toolkit/anim/ViewListener.h"
#include "toolkit/repaint/Invalidation.h"

#include <new>

namespace vexo::toolkit {

CInvalidationList *GetInvalidationList() {
  if (!gToolkit.InvalidationList) gToolkit.InvalidationList.reset(new (std::nothrow) CInvalidationList());
  return gToolkit.InvalidationList.get();
}

VOID DetachInvalidationList() {
  CInvalidationList *list = gToolkit.InvalidationList.get();
  if (list == nullptr) return;
  while (list->Head != nullptr) list->Head->Unlink();
}

// While a flush is asked for: clear the request and run every pending member from the head.
// A member that asks again, or one posted during the walk, makes a further walk. Each member
// is held while it runs, so one that releases itself or its neighbour cannot pull the list
// from under the walk.
void FlushInvalidationList() {
  CInvalidationList *list = gToolkit.InvalidationList.get();
  if (list == nullptr) return;
  while (list->FlushRequested) {
    list->FlushRequested = FALSE;
    CViewListener *member = list->Head;
    if (member != nullptr) member->AddRef();
    while (member != nullptr) {
      if (member->IsPending()) {
        member->ClearPending();
        member->Update();
      }
      // A member that left the list during its update has no next: walk again from the head.
      if (!member->IsLinked()) {
        list->FlushRequested = TRUE;
        member->Release();
        break;
      }
      CViewListener *next = member->Next();
      if (next != nullptr) next->AddRef();
      member->Release();
      member = next;
    }
  }
}

}  // namespace vexo::toolkit
