// Downloaded archives: the first local header with its lengths, the raw inflate bounded by the
// announced size, and the CRC check. The first byte picks the unzip or the bare inflate.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "FuzzPlatform.h"
#include "Platform.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "update/zip/RawInflate.h"
#include "update/zip/ZipEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vexo::fuzz::FuzzPlatform();
  if (size == 0) return 0;
  // Exact-size copies, so a read past the input is a fault the sanitizer sees.
  std::unique_ptr<UINT8[]> input(new UINT8[size - 1]);
  std::memcpy(input.get(), data + 1, size - 1);
  if (data[0] & 1) {
    static UINT8 out[1 << 16];
    UINTN produced = 0;
    vexo::RawInflate(out, data[0] < 0x80 ? sizeof(out) : data[0], input.get(), size - 1, &produced);
    if (produced > sizeof(out)) __builtin_trap();
    return 0;
  }
  UINT8 *rom = nullptr;
  UINTN romSize = 0;
  CHAR16 name[vexo::kZipNameMax + 1] = {};
  if (vexo::UnzipArchive(input.get(), size - 1, &rom, &romSize, name) == EFI_SUCCESS) {
    CHAR16 safe[vexo::kZipNameMax + 1];
    vexo::SafeDownloadFileName(name, safe);
    vexo::FreeAndClear(&rom);
  }
  return 0;
}
