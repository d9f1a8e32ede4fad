// The screen capture's state: the drive popup's page, the snapshot of the screen taken at F12
// (kept until the next capture), the page and focus to return to, the drives the popup offers,
// and the flag that keeps F12 out while the failure message is shown.
#pragma once

#include <uefi/Uefi.h>

#include "pages/builder/PageBuilder.h"
#include "pages/savechanges/SaveChangesState.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

struct CaptureState {
  StaticPage Page;
  // The screen's pixels (32-bit, blue first in memory), Width x Height packed rows; a pool
  // block. Size is set only together with the block.
  UINT32 *Snapshot = nullptr;
  UINTN SnapshotSize = 0;  // bytes
  UINT32 SnapshotWidth = 0;
  UINT32 SnapshotHeight = 0;
  toolkit::LayoutNode *ReturnPage = nullptr;
  toolkit::NodeDescriptor *ReturnFocus = nullptr;
  // The popup's rows: the sized names of the USB volumes that have one, and for each row the
  // volume's position among all volumes (a pool block of Drives.Count entries).
  ListTexts Drives;
  UINT64 *DriveVolumes = nullptr;
  BOOLEAN Busy = FALSE;
};

}  // namespace vexo::pages
