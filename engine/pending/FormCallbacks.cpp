#include "engine/pending/FormCallbacks.h"

namespace vexo {

// TODO(CallFormCallbacks): placeholder with no effect; no control has a callback yet.
VOID CallFormCallbacks(UINTN) {}

// TODO(RemoveOtherFormBrowser): placeholder with no effect.
VOID RemoveOtherFormBrowser() {}

// TODO(FormBrowser2Interface): placeholder; no engine browser exists yet, so nothing is offered.
VOID *FormBrowser2Interface() { return nullptr; }

}  // namespace vexo
