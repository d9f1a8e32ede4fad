/*
 * Holds the queue of notification records and tears it down, dealing with each record's event and
 * buffer before the array itself.
 */
#include "engine/pending/PackageNotifications.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"

namespace vexo {

PackageNotificationState gPackageNotifications;

VOID ResetPackageNotificationState() { gPackageNotifications = {}; }

VOID ReleasePackageNotifications() {
  PackageNotificationState &queue = gPackageNotifications;
  if (queue.Records == nullptr) return;
  for (UINTN i = 0; i < queue.Count; ++i) {
    PackageNotificationRecord &record = queue.Records[i];
    if (record.Event != nullptr && !EFI_ERROR(gBS->CloseEvent(record.Event))) record.Event = nullptr;
    FreeAndClear(&record.Buffer);
  }
  // The array goes last, since the loop reads the event and buffer pointers from it.
  FreeAndClear(&queue.Records);
  queue.Count = 0;
}

}  // namespace vexo
