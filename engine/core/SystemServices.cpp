/*
 * Finds configuration tables and sends status codes and debug text through the status code
 * protocol. SendStatusCode and DebugPrintV both obtain the protocol from LocateStatusCode, which
 * keeps it in gSystemServices until ResetSystemServicesState clears it. A failed lookup stores
 * nothing, so the next call tries again.
 */
#include "engine/core/SystemServices.h"

#include <cstring>

#include "engine/core/EngineGlobals.h"
#ifdef VEXO_FIRMWARE
#include "firmware/runtime/FirmwareRuntime.h"
#endif

namespace vexo {
namespace {

constexpr UINTN kDebugLineChars = 256;

EFI_STATUS LocateStatusCode() {
  if (gSystemServices.StatusCode != nullptr) return EFI_SUCCESS;
  if (gBS == nullptr) return EFI_NOT_READY;
  VOID *interface = nullptr;
  auto *guid = const_cast<EFI_GUID *>(&EFI_STATUS_CODE_RUNTIME_PROTOCOL_GUID);
  EFI_STATUS status = gBS->LocateProtocol(guid, nullptr, &interface);
  if (EFI_ERROR(status)) return status;
  // Success with a null interface is turned into an error, because callers use the pointer without
  // a further check.
  if (interface == nullptr) return EFI_NOT_FOUND;
  gSystemServices.StatusCode = static_cast<EFI_STATUS_CODE_PROTOCOL *>(interface);
  return EFI_SUCCESS;
}

}  // namespace

SystemServicesState gSystemServices;

VOID ResetSystemServicesState() { gSystemServices = {}; }

// The table is scanned anew on each call, so entries added later are found; the first entry with a
// matching GUID wins.
VOID *GetSystemConfigTable(const EFI_GUID *Guid) {
  if (Guid == nullptr || gST == nullptr || gST->ConfigurationTable == nullptr) return nullptr;
  for (UINTN i = 0; i < gST->NumberOfTableEntries; ++i) {
    if (gST->ConfigurationTable[i].VendorGuid == *Guid) return gST->ConfigurationTable[i].VendorTable;
  }
  return nullptr;
}

EFI_STATUS SendStatusCode(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value) {
  EFI_STATUS status = LocateStatusCode();
  if (EFI_ERROR(status)) return status;
  return gSystemServices.StatusCode->ReportStatusCode(Type, Value, 0, nullptr, nullptr);
}

EFI_STATUS DebugPrintV(UINT32, const CHAR16 *Format, std::span<const FormatArg> Args) {
  CHAR16 line[kDebugLineChars];
  const UINTN length = FormatWideTextV(line, kDebugLineChars, Format, Args);
  if (length == kFormatError) return EFI_INVALID_PARAMETER;

  // The header, then the ASCII text with its terminator; every level is reported.
  struct {
    EFI_STATUS_CODE_DATA Header;
    CHAR8 Text[kDebugLineChars];
  } record{};
  record.Header.HeaderSize = sizeof(EFI_STATUS_CODE_DATA);
  // Size counts only what follows the header, terminator included: "ok" gives 3.
  record.Header.Size = (UINT16)(length + 1);
  record.Header.Type = EFI_STATUS_CODE_DATA_TYPE_STRING_GUID;
  // The record holds one byte per character, so anything outside ASCII is sent as a question mark.
  // The terminator comes from the zero-initialised record.
  for (UINTN i = 0; i < length; ++i) record.Text[i] = line[i] < 0x80 ? (CHAR8)line[i] : '?';
#ifdef VEXO_FIRMWARE
  // Written before the protocol lookup, so the line is passed on even when that lookup fails and
  // its error is returned.
  firmware::WriteDebugLine(record.Text);
#endif
  EFI_STATUS status = LocateStatusCode();
  if (EFI_ERROR(status)) return status;
  return gSystemServices.StatusCode->ReportStatusCode(EFI_DEBUG_CODE, EFI_DC_UNSPECIFIED, 0, nullptr,
                                                     &record.Header);
}

}  // namespace vexo
