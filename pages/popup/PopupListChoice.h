// The modal popup list as the list box reaches it: a running popup list takes a chosen row
// as its choice and ends its modal loop, in place of the list box's owner event.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::pages {

// True while a modal popup list runs.
BOOLEAN IsPopupListRunning();
// Stores the index as the running popup list's choice, marks the choice made and tells the
// modal loop to end.
VOID TakePopupListChoice(INT32 Index);

}  // namespace vexo::pages
