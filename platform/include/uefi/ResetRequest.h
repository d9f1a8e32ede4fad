// The reset request another driver publishes: a flag and the EFI_RESET_TYPE to reset with.
#pragma once

#include <cstddef>

#include "Guid.h"
#include "Tables.h"

inline constexpr EFI_GUID RESET_REQUEST_PROTOCOL_GUID = {
    0x6cecd5bb, 0x28b5, 0x479a, {0x95, 0x32, 0x69, 0x9b, 0x9a, 0x09, 0x12, 0xde}};

struct RESET_REQUEST_PROTOCOL {
  UINT8 Requested;  // non-zero: a reset is asked for
  UINT8 ResetType;  // EFI_RESET_TYPE
};
static_assert(sizeof(RESET_REQUEST_PROTOCOL) == 2);
static_assert(offsetof(RESET_REQUEST_PROTOCOL, ResetType) == 1);
