// The date and time dialog the frame's and the dashboard's clocks open: six fields that follow
// the real-time clock until the user edits one, stored by the dialog's rules as each is
// committed (the toolkit's date fields) and written with SetTime on Save.
#pragma once

#include <uefi/Uefi.h>

#include "pages/builder/PageBuilder.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

// The dialog's page and whether it follows the clock (cleared once a field is edited).
struct DateTimeState {
  StaticPage Page;
  BOOLEAN Live = FALSE;
};

VOID BuildDateTimePage();
VOID ReleaseDateTimePage();
toolkit::LayoutNode *DateTimeRoot();
// The root's tick: while live, the clock read again into the fields.
EFI_STATUS OnDateTimeTick(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
// A field began editing (a detail) or was committed (none).
EFI_STATUS OnDateTimeField(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
// Save: the edited time as a real date through SetTime; the current page shown again. A
// refused SetTime leaves the dialog open.
EFI_STATUS SaveDateTime(toolkit::NodeDescriptor *Descriptor, VOID *Detail);

}  // namespace vexo::pages
