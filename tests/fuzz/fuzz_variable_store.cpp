// Loads the variable store from a file made of the input: once as the raw file, once as the
// payload behind a valid header (so the record walk is reached past the CRC check).
#include "Crc32.h"
#include "StatusCodeLog.h"
#include "VariableStore.h"

#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string &StorePath() {
  static const std::string path = "/tmp/fuzz-variable-store-" + std::to_string(getpid());
  return path;
}

void WriteFile(const UINT8 *data, size_t size, bool withHeader) {
  std::ofstream out(StorePath(), std::ios::binary | std::ios::trunc);
  if (withHeader) {
    // Same layout as the store header: magic, version, kind, payload size, payload CRC, header CRC.
    UINT8 header[32] = {'V', 'E', 'X', 'O', 'S', 'T', 'O', 'R'};
    UINT32 version = 1, kind = 0x53524156, payloadCrc = vexo::host::Crc32(data, size);
    UINT64 payloadSize = size;
    std::memcpy(header + 8, &version, 4);
    std::memcpy(header + 12, &kind, 4);
    std::memcpy(header + 16, &payloadSize, 8);
    std::memcpy(header + 24, &payloadCrc, 4);
    UINT32 headerCrc = vexo::host::Crc32(header, 28);
    std::memcpy(header + 28, &headerCrc, 4);
    out.write(reinterpret_cast<const char *>(header), sizeof(header));
  }
  out.write(reinterpret_cast<const char *>(data), (std::streamsize)size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const UINT8 *data, size_t size) {
  for (bool withHeader : {false, true}) {
    WriteFile(data, size, withHeader);
    vexo::host::StatusCodeLog log;
    vexo::host::VariableStore store(StorePath(), log);
    CHAR16 name[512] = {0};
    EFI_GUID guid{};
    for (size_t i = 0; i < store.Count(); ++i) {
      UINTN nameSize = sizeof(name);
      if (store.GetNextName(&nameSize, name, &guid) != EFI_SUCCESS) break;
    }
    for (const char *suffix : {"", ".prev", ".corrupt", ".tmp"}) {
      unlink((StorePath() + suffix).c_str());
    }
  }
  return 0;
}
