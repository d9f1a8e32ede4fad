// Configuration strings: the bytes read as UTF-16 text, parsed, and every value decoded.
#include <cstring>
#include <string>

#include "lib/ConfigString.h"

// Rejected text must report an error position within the string; accepted text has each element's
// value decoded both as bytes and as an integer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::u16string text(size / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
  std::vector<vexo::ConfigBlock> blocks;
  UINTN error = 0;
  if (!vexo::ParseConfigString(text, &blocks, &error)) {
    // A position equal to the length is allowed, so an error may be reported at the end.
    if (error > text.size()) __builtin_trap();
    return 0;
  }
  for (const vexo::ConfigBlock &b : blocks) {
    for (const vexo::ConfigElement &e : b.elements) {
      std::vector<UINT8> bytes;
      UINT64 v;
      vexo::DecodeConfigNumber(e.value, &bytes);
      vexo::DecodeConfigUint(e.value, &v);
    }
  }
  return 0;
}
