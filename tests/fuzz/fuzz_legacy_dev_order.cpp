// The "LegacyDevOrder" group reader over arbitrary variable bytes: every group it accepts lies
// inside the buffer, and its slots read without leaving it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "boot/legacy/LegacyDevOrder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<UINT8> copy(data, data + size);
  std::vector<vexo::GroupView> groups;
  vexo::ReadAllGroups(copy, &groups);
  for (const vexo::GroupView &group : groups) {
    if (group.Offset + group.Bytes() > copy.size()) __builtin_trap();
    for (UINT16 slot : vexo::GroupSlots(copy, group)) (void)slot;
    (void)vexo::GroupBytes(copy, group);
  }
  for (UINTN offset = 0; offset < copy.size(); offset += 7) {
    vexo::GroupView group;
    if (vexo::ReadGroupAt(copy, offset, &group) && group.Offset + group.Bytes() > copy.size()) __builtin_trap();
  }
  return 0;
}
