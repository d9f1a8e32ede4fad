// Firmware volumes, files and section runs from arbitrary bytes: the walker must stay inside
// the buffer and end for every input, through LZMA and nested volume images.
#include "platform/host/fv/FvParser.h"
#include "platform/host/fv/LzmaSections.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace vexo::host;

void WalkVolume(ByteView bytes, int depth);

void WalkRun(ByteView run, int depth) {
  SectionCodecs codecs = BuiltInSectionCodecs();
  SectionHit hit;
  // No section has type 0xFF, so this opens every encapsulation.
  FindSection(run, 0xFF, 0, codecs, &hit);
  for (UINTN i = 0; i < 4; ++i) {
    if (FindSection(run, EFI_SECTION_FIRMWARE_VOLUME_IMAGE, i, codecs, &hit) != EFI_SUCCESS) break;
    WalkVolume(hit.content, depth + 1);
  }
}

void WalkVolume(ByteView bytes, int depth) {
  if (depth > 2) return;
  FvView fv;
  if (ParseFirmwareVolume(bytes, &fv) != EFI_SUCCESS) return;
  UINTN cursor = 0;
  FfsFileView file;
  for (int n = 0; n < 4096 && NextFfsFile(fv, &cursor, &file) == EFI_SUCCESS; ++n) WalkRun(file.data, depth);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ByteView bytes(data, size);
  WalkVolume(bytes, 0);
  WalkRun(bytes, 0);
  return 0;
}
