// HII package add/remove notifications, queued by their notify routines and replayed later.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

struct PackageNotificationRecord {
  EFI_EVENT Event;
  VOID *Buffer;
};

struct PackageNotificationState {
  PackageNotificationRecord *Records = nullptr;  // pool block of Count records
  UINTN Count = 0;
};
extern PackageNotificationState gPackageNotifications;
VOID ResetPackageNotificationState();

// Closes each record's event (clearing it when the close succeeded), frees its buffer, then
// the list.
VOID ReleasePackageNotifications();

}  // namespace vexo
