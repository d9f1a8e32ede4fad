// The edit-box dialog: one line of text typed into the caller's buffer, modally.
#pragma once

#include <uefi/HiiPackage.h>
#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

// Shows the box over the caller's buffer of Length characters and its terminator; Ok or Enter
// puts at most Length characters and the terminator there, Cancel and Esc leave it. Without a
// package the title and prompt are strings 503 and 504 of the driver's own.
VOID ShowEditBox(EFI_HII_HANDLE Package, EFI_STRING_ID TitleId, EFI_STRING_ID PromptId, CHAR16 *Buffer,
                 UINTN Length);
VOID BuildEditBoxPage();
// Ok commits the field as Enter does; the field's commit and Cancel end the dialog.
EFI_STATUS OnEditBoxOk(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS CloseEditBox(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
VOID ReleaseEditBoxPage();

}  // namespace vexo::pages
