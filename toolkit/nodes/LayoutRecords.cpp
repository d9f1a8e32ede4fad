#include "toolkit/nodes/LayoutRecord.h"

namespace vexo::toolkit {
namespace {

// Index of the end record (own key 0), or Count when the array has none.
UINT32 FindEndRecord(const LayoutRecord *Records, UINT32 Count) {
  UINT32 i = 0;
  while (i < Count && Records[i].OwnKey != 0) ++i;
  return i;
}

}  // namespace

EFI_STATUS RemoveLayoutRecordsById(LayoutRecord *Records, UINT32 *Count, const UINT32 *Ids, UINT32 IdCount) {
  if (Records == nullptr || Count == nullptr || *Count == 0) return EFI_INVALID_PARAMETER;
  const UINT32 count = *Count;
  for (UINT32 n = 0; Ids != nullptr && n < IdCount; ++n) {
    const UINT32 end = FindEndRecord(Records, count);
    UINT32 i = 0;
    while (i < end && Records[i].OwnKey != Ids[n]) ++i;
    if (i == end) continue;
    // The records behind it up to and including the end record move up; the slot they leave
    // (the last one when there is no end record) is cleared.
    const UINT32 last = end < count ? end : count - 1;
    for (UINT32 j = i; j < last; ++j) Records[j] = Records[j + 1];
    Records[last] = {};
  }
  const UINT32 end = FindEndRecord(Records, count);
  *Count = end < count ? end + 1 : count;
  return EFI_SUCCESS;
}

}  // namespace vexo::toolkit
