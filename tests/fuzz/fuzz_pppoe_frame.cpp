// PPPoE frames as the PPPoE client takes them off the wire: the header check, the tag
// validation and the tag walk stay inside the frame, and a walk visits only whole tags.
#include <cstddef>
#include <cstdint>

#include "update/net/PppoeFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (vexo::CheckSessionFrame(data, size) != EFI_SUCCESS) return 0;
  vexo::ValidatePppoeTags(data, size);
  vexo::PppoeTag tag{};
  for (bool more = vexo::FirstPppoeTag(data, size, &tag); more; more = vexo::NextPppoeTag(data, size, &tag)) {
    if (tag.Value < data || tag.Value + tag.Length > data + size) __builtin_trap();
  }
  return 0;
}
