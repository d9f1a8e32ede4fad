// The message box as the widgets call it: a title and a text of the driver's own strings, a
// button style (1 Ok only), the answer chosen.
#pragma once

#include <uefi/HiiPackage.h>
#include <uefi/Uefi.h>

namespace vexo::pages {

inline constexpr UINT8 kMessageBoxOk = 1;

// Shows the box modally until it is answered; an error status when it could not be shown.
EFI_STATUS RunMessageBox(EFI_STRING_ID TitleId, EFI_STRING_ID TextId, UINT8 Style, UINT8 *Answer);

}  // namespace vexo::pages
