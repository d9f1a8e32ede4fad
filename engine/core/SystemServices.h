// Lookups on the system table and the status-code protocol, with the driver's debug lines.
#pragma once

#include <uefi/Uefi.h>

#include "engine/format/WideFormat.h"

namespace vexo {

struct SystemServicesState {
  EFI_STATUS_CODE_PROTOCOL *StatusCode = nullptr;  // located on first use and kept
};
extern SystemServicesState gSystemServices;
VOID ResetSystemServicesState();

// The table of the configuration-table entry with that GUID, or nullptr.
VOID *GetSystemConfigTable(const EFI_GUID *Guid);

// Reports a code through the status-code protocol (instance 0, no caller id, no data).
EFI_STATUS SendStatusCode(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value);

// Debug levels, as UEFI firmware names them.
inline constexpr UINT32 kDebugInfo = 0x00000040;
inline constexpr UINT32 kDebugError = 0x80000000;

// A debug line of the given level, formatted by the wide formatter and reported as ASCII text.
// The firmware build also writes it to the board's debug port, where a bring-up reads it.
EFI_STATUS DebugPrintV(UINT32 Level, const CHAR16 *Format, std::span<const FormatArg> Args);

template <class... Args>
EFI_STATUS DebugPrint(UINT32 Level, const CHAR16 *Format, const Args &...args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return DebugPrintV(Level, Format, list);
}

}  // namespace vexo
