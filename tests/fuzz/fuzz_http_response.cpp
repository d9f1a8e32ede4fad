// Update-server responses as the HTTP client reads them: the input is cut into received
// segments (each byte of a small prefix gives one segment's length), fed to the response
// reader, closed by the server at the end, and a compressed body inflated within a small cap.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Platform.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "update/net/HttpResponse.h"

namespace {

void World() {
  static std::unique_ptr<vexo::host::Platform> platform = [] {
    auto p = std::make_unique<vexo::host::Platform>();
    vexo::gST = p->SystemTable();
    vexo::gBS = p->BootServices();
    vexo::gRT = p->RuntimeServices();
    return p;
  }();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  World();
  if (size < 4) return 0;
  const size_t cuts = 4;
  auto *response = (vexo::HttpResponse *)vexo::AllocateZeroPool(sizeof(vexo::HttpResponse));
  vexo::HttpResponseBegin(response, 1 << 20);
  size_t pos = cuts, cut = 0;
  EFI_STATUS status = EFI_SUCCESS;
  while (pos < size && status == EFI_SUCCESS && !response->Complete) {
    size_t length = (size_t)data[cut++ % cuts] * 17 + 1;
    if (length > size - pos) length = size - pos;
    std::unique_ptr<UINT8[]> segment(new UINT8[length]);  // exact size: a read past it is seen
    std::memcpy(segment.get(), data + pos, length);
    status = vexo::HttpResponseFeed(response, segment.get(), length);
    pos += length;
  }
  if (status == EFI_SUCCESS && !response->Complete) status = vexo::HttpResponseClosed(response);
  if (status == EFI_SUCCESS && response->Complete) {
    if (response->BodySize > response->BodyCap) __builtin_trap();
    vexo::HttpResponseDecode(response);
    if (response->BodySize > response->BodyCap) __builtin_trap();
  }
  vexo::HttpResponseRelease(response);
  vexo::FreeAndClear(&response);
  return 0;
}
