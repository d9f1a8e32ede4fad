// "BiosEventLog": the stamp and the change lines of the latest Save & Exit that changed
// something, as NUL-terminated UTF-16 strings without a count or a byte-order mark.
#pragma once

#include <uefi/Uefi.h>

#include "pages/savechanges/SaveChangesState.h"

namespace vexo::pages {

inline constexpr EFI_GUID kEventLogGuid = {0x4034591c, 0x48ea, 0x4cdc, {0x86, 0x4f, 0xe7, 0xcb, 0x61, 0xcf, 0xd0, 0xf2}};
inline constexpr const CHAR16 *kEventLogName = u"BiosEventLog";
inline constexpr UINT32 kEventLogAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// Replaces the variable with the pending log when it holds changes, then frees the log.
// EFI_NOT_STARTED when there was nothing to write; else the write's status.
EFI_STATUS WritePendingLog();
// The variable's strings as new texts (each read within the variable's size, so a last string
// without its terminator ends there); EFI_NOT_FOUND and no texts when it cannot be read or is
// empty.
EFI_STATUS ReadEventLogLines(ListTexts *Lines);

}  // namespace vexo::pages
