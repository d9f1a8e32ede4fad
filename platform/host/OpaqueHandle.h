// Handles, events and registrations are opaque non-null values that are never reused, even
// across platforms, so a stale one from an earlier boot is always recognised as invalid.
#pragma once

#include <uefi/BaseTypes.h>

namespace vexo::host {

enum class HandleKind : UINT64 { Handle = 0x4A, Event = 0x4E, Registration = 0x52 };

// A fresh value of the kind; never 0, 0xFFFF or all ones.
VOID *NewOpaqueHandle(HandleKind kind);

}  // namespace vexo::host
