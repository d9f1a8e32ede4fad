// The dialogs' temporary strings: a text kept under one id of the driver's package, made on
// first use and overwritten in every language after that.
#pragma once

#include <uefi/HiiPackage.h>
#include <uefi/Uefi.h>

namespace vexo::pages {

// FALSE when no id could be had (the id stays as it was).
BOOLEAN KeepTemporaryString(EFI_STRING_ID *Id, const CHAR16 *Text);

}  // namespace vexo::pages
