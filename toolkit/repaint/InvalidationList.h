// The list of objects whose updates wait for the end of the loop pass: each member asks with
// RequestUpdate, and the pass's FlushInvalidationList runs every asking member once.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

class CViewListener;

struct CInvalidationList {
  BOOLEAN FlushRequested = FALSE;
  CViewListener *Head = nullptr;  // members link themselves in at the head
};

// Made on first use; null when memory runs out.
CInvalidationList *GetInvalidationList();
// Forgets every member (the toolkit's reset): their links are cleared, they stay alive.
VOID DetachInvalidationList();

}  // namespace vexo::toolkit
