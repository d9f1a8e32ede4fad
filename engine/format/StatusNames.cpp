/*
 * Names a status by picking a table from its top three bits and indexing that table with the rest.
 * Bit 63 separates errors from warnings, and bits 61 and 62 select the special ranges. A value
 * without an entry gives nullptr, which PutStatus in the wide formatter answers with a numeric
 * form.
 */
#include "engine/format/StatusNames.h"

#include <array>

namespace vexo {
namespace {

constexpr UINT64 kBit61 = 1ULL << 61;
constexpr UINT64 kBit62 = 1ULL << 62;
constexpr UINT64 kBit63 = 1ULL << 63;

// Entry 0 is not reached: a status of 0 is answered as EFI_SUCCESS before this table is read.
constexpr std::array<const CHAR8 *, 5> kWarnings = {nullptr, "EFI_WARN_UNKNOWN_GLYPH", "EFI_WARN_DELETE_FAILURE",
                                                    "EFI_WARN_WRITE_FAILURE", "EFI_WARN_BUFFER_TOO_SMALL"};
constexpr std::array<const CHAR8 *, 2> kInterruptWarnings = {"EFI_WARN_INTERRUPT_SOURCE_PENDING",
                                                             "EFI_WARN_INTERRUPT_SOURCE_QUIESCED"};
constexpr std::array<const CHAR8 *, 3> kInterruptErrors = {"EFI_INTERRUPT_PENDING", "EFI_REQUEST_UNLOAD_IMAGE",
                                                           "EFI_NOT_AVAILABLE_YET"};
constexpr std::array<const CHAR8 *, 3> kDatabaseErrors = {nullptr, "EFI_DBE_EOF", "EFI_DBE_BOF"};
constexpr std::array<const CHAR8 *, 31> kErrors = {
    nullptr,
    "EFI_LOAD_ERROR",
    "EFI_INVALID_PARAMETER",
    "EFI_UNSUPPORTED",
    "EFI_BAD_BUFFER_SIZE",
    "EFI_BUFFER_TOO_SMALL",
    "EFI_NOT_READY",
    "EFI_DEVICE_ERROR",
    "EFI_WRITE_PROTECTED",
    "EFI_OUT_OF_RESOURCES",
    "EFI_VOLUME_CORRUPTED",
    "EFI_VOLUME_FULL",
    "EFI_NO_MEDIA",
    "EFI_MEDIA_CHANGED",
    "EFI_NOT_FOUND",
    "EFI_ACCESS_DENIED",
    "EFI_NO_RESPONSE",
    "EFI_NO_MAPPING",
    "EFI_TIMEOUT",
    "EFI_NOT_STARTED",
    "EFI_ALREADY_STARTED",
    "EFI_ABORTED",
    "EFI_ICMP_ERROR",
    "EFI_TFTP_ERROR",
    "EFI_PROTOCOL_ERROR",
    "EFI_INCOMPATIBLE_VERSION",
    "EFI_SECURITY_VIOLATION",
    "EFI_CRC_ERROR",
    "EFI_END_OF_MEDIA",
    "EFI_UNDEFINED_29",
    "EFI_UNDEFINED_30",
};

// The TCP connection statuses, EFIERR(104) to EFIERR(106).
constexpr UINT64 kFirstConnectionError = 104;
constexpr std::array<const CHAR8 *, 3> kConnectionErrors = {"EFI_CONNECTION_FIN", "EFI_CONNECTION_RESET",
                                                            "EFI_CONNECTION_REFUSED"};

// Callers pass the index unchecked. An index past the end and a nullptr entry both mean "no name".
template <UINTN N>
const CHAR8 *Lookup(const std::array<const CHAR8 *, N> &names, UINT64 index) {
  return index < N ? names[index] : nullptr;
}

}  // namespace

const CHAR8 *GetStatusName(EFI_STATUS Status) {
  const UINT64 low = Status & ~(kBit61 | kBit62 | kBit63);
  if (Status == 0) return "EFI_SUCCESS";
  if ((Status & kBit63) == 0) {
    if (Status & kBit61) return Lookup(kInterruptWarnings, low);
    // The whole status is the index here, so a warning with bit 62 set lies far past the table and
    // has no name.
    return Lookup(kWarnings, Status);
  }
  if (Status & kBit61) return Lookup(kInterruptErrors, low);
  if (Status & kBit62) return Lookup(kDatabaseErrors, low);
  // EFIERR(105) has low 105, so index 1, EFI_CONNECTION_RESET. Values from 31 to 103 go on to
  // kErrors and get nullptr there.
  if (low >= kFirstConnectionError) return Lookup(kConnectionErrors, low - kFirstConnectionError);
  return Lookup(kErrors, low);
}

}  // namespace vexo
