// Bytes from a serial terminal, fed in pieces of every size: each key decoded carries a scan
// code or a character, and no sequence split anywhere reads outside what was fed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/Vt100Keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vexo::host::Vt100Decoder decoder;
  size_t offset = 0;
  while (offset < size) {
    // The first byte of each piece says how long the piece is.
    const size_t piece = 1 + data[offset] % 16;
    const size_t take = piece < size - offset ? piece : size - offset;
    for (const auto &key : decoder.Feed(std::string(reinterpret_cast<const char *>(data) + offset, take))) {
      if (key.scanCode == 0 && key.unicodeChar == 0) __builtin_trap();
    }
    offset += take;
    if (data[offset - 1] == 0) decoder.Idle();
  }
  decoder.Idle();
  return 0;
}
