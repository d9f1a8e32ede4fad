// The save confirmation ("Save & reset": the settings that will change, Ok saves and resets)
// and the last-modified popup (the lines of the latest saved changes). Their builders, the
// release of their trees and ShowLastModifiedPopup are declared in pages/PageRoutines.h.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

// The lists' data routines: with a pointer to the index -1 they fill the list node's block
// (the change lines of this session, or the lines of "BiosEventLog"; the no-changes line when
// there is none). Any other index does nothing. Return EFI_SUCCESS.
EFI_STATUS LoadPendingChanges(toolkit::NodeDescriptor *Descriptor, VOID *Index);
EFI_STATUS LoadLastModifiedLog(toolkit::NodeDescriptor *Descriptor, VOID *Index);
// Ok of the save confirmation: the dashboard's choices into the cache, the engine's save, and
// only when it succeeded the log, the favourites, the start page's order and the end of the
// session with a reset. A refused or failed save keeps setup on the page the popup covered.
EFI_STATUS CommitAndExit(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
// Cancel: the main page the popup covers, with its focus.
EFI_STATUS ReturnToCurrentPage(toolkit::NodeDescriptor *Descriptor, VOID *Detail);

toolkit::LayoutNode *LastModifiedRoot();
VOID ReleaseLastModifiedPage();

}  // namespace vexo::pages
