// What the engine rows and the node widgets ask of the graphical pages: the form page's row
// routine, its page nodes, the resident pages, the exit items and the on-screen keyboard's
// placement (PendingPageNodeNeeds.cpp until the pages and the keyboard bridge are built).
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"

namespace vexo::toolkit {

// The routine a question row keeps: shows the question's help in the frame's help pane.
VOID FormPageRowRoutine(NodeDescriptor *Descriptor);
// The advanced-mode page node of the engine page id, or null.
LayoutNode *FindPageNodeById(UINT16 PageId);
// True while the advanced frame is the current page.
BOOLEAN IsAdvancedFrameCurrent();
// The resident pages that have widgets, in the order a refresh of every page takes them (the
// start page, the password dialog, the popup list, the message box); null where none exists.
inline constexpr UINTN kResidentPageCount = 4;
LayoutNode *ResidentPageRoot(UINTN Index);
// UpdateNodeValues on the frame's visible pages.
VOID RefreshVisiblePages();
// The handler of a legacy action id of the setup's exit items, or null.
using ExitItemHandler = VOID (*)();
ExitItemHandler FindExitItemHandler(UINT32 Id);
// The message box's "Save configuration and reset?" (preset 9) and the "WARNING" on enabling
// an EFI shell under Secure Boot (preset 20), shown after a failed launch.
VOID AskSaveAndReset();
VOID ShowLaunchWarning();
// The on-screen keyboard after a page change: toggled away for the dialog pages and back
// after them, re-placed for the others.
VOID UpdateKeyboardForPage(LayoutNode *Root);

}  // namespace vexo::toolkit
