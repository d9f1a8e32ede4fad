// Status code runtime protocol (PI 1.x, volume 2) and the code values the driver reports.
#pragma once

#include "Guid.h"
#include "Tables.h"

// Defines what a caller needs to report progress, errors and debug text through the firmware's
// status code service. A report pairs a type, which gives its kind and severity, with a value
// saying what happened, and may carry extra data behind a common header whose GUID tells the
// receiver how to read it.
inline constexpr EFI_GUID EFI_STATUS_CODE_RUNTIME_PROTOCOL_GUID = {
    0xd2b2b828, 0x0826, 0x48a7, {0xb3, 0xdf, 0x98, 0x3c, 0x00, 0x60, 0x24, 0xf0}};

typedef UINT32 EFI_STATUS_CODE_TYPE;
typedef UINT32 EFI_STATUS_CODE_VALUE;

// Selects the kind and drops the severity held in the high bits: EFI_ERROR_CODE | EFI_ERROR_MAJOR
// is 0x80000002, and masking leaves 2.
inline constexpr EFI_STATUS_CODE_TYPE EFI_STATUS_CODE_TYPE_MASK = 0x000000FF;
inline constexpr EFI_STATUS_CODE_TYPE EFI_PROGRESS_CODE = 0x00000001;
inline constexpr EFI_STATUS_CODE_TYPE EFI_ERROR_CODE = 0x00000002;
inline constexpr EFI_STATUS_CODE_TYPE EFI_DEBUG_CODE = 0x00000003;
inline constexpr EFI_STATUS_CODE_TYPE EFI_ERROR_MINOR = 0x40000000;
inline constexpr EFI_STATUS_CODE_TYPE EFI_ERROR_MAJOR = 0x80000000;
// Contains the EFI_ERROR_MAJOR bit as well, so testing that bit alone also matches unrecovered
// errors.
inline constexpr EFI_STATUS_CODE_TYPE EFI_ERROR_UNRECOVERED = 0x90000000;

inline constexpr EFI_STATUS_CODE_VALUE EFI_SOFTWARE_DXE_BS_DRIVER = 0x03050000;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SOFTWARE_EFI_BOOT_SERVICE = 0x03100000;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_DXE_BS_PC_READY_TO_BOOT_EVENT = 0x03050000 | 0x00000003;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_PC_USER_SETUP = 0x00000007;
inline constexpr EFI_STATUS_CODE_VALUE EFI_DC_UNSPECIFIED = 0x0;

// Debug levels carried in the extended data of a debug code.
inline constexpr UINT32 DEBUG_INIT = 0x00000001;
inline constexpr UINT32 DEBUG_WARN = 0x00000002;
inline constexpr UINT32 DEBUG_INFO = 0x00000040;
inline constexpr UINT32 DEBUG_VERBOSE = 0x00400000;
inline constexpr UINT32 DEBUG_ERROR = 0x80000000;

// Size counts only the bytes after this header, so a 12-byte payload makes a record of 20 + 12 =
// 32 bytes.
struct EFI_STATUS_CODE_DATA {
  UINT16 HeaderSize;
  UINT16 Size;
  EFI_GUID Type;
};
static_assert(sizeof(EFI_STATUS_CODE_DATA) == 20);

// Extended data of a debug line: an ASCII text that follows the header.
inline constexpr EFI_GUID EFI_STATUS_CODE_DATA_TYPE_STRING_GUID = {
    0x92d11080, 0x496f, 0x4d95, {0xbe, 0x7e, 0x03, 0x74, 0x88, 0x38, 0x2b, 0x0a}};

typedef EFI_STATUS(EFIAPI *EFI_REPORT_STATUS_CODE)(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value,
                                                   UINT32 Instance, EFI_GUID *CallerId,
                                                   EFI_STATUS_CODE_DATA *Data);

struct EFI_STATUS_CODE_PROTOCOL {
  EFI_REPORT_STATUS_CODE ReportStatusCode;
};
