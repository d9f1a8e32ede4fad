// The NVAR reader over arbitrary store bytes: every lookup stays inside the buffer.
#include <cstdint>
#include <vector>

#include "engine/cache/NvarStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace vexo;
  // A copy of exactly the input's size, so the store's end is also the end of the heap block.
  std::vector<UINT8> bytes(data, data + size);
  NvarStore store;
  store.Base = bytes.data();
  store.Size = bytes.size();
  InitNvarStore(&store, 0);
  static constexpr EFI_GUID kGuid = {0x4599d26f, 0x1a11, 0x49b8, {0xb9, 0x1f, 0x85, 0x87, 0x45, 0xcf, 0xf8, 0x24}};
  UINTN walked = 0;
  // The cap bounds the work per input should the records lead the walk on and on.
  for (const UINT8 *r = FirstNvarVariable(&store); r != nullptr && walked < 4096; r = NextNvarVariable(r, &store)) {
    UINTN nameLength = 0, dataSize = 0;
    // The match fills nameLength, which the data lookup needs, so the lookup runs only after a
    // match.
    if (MatchNvarVariable(r, u"Setup", &kGuid, &nameLength, &store)) GetNvarData(r, nameLength, &dataSize, &store);
    ++walked;
  }
  std::vector<UINT8> out(64);
  UINTN outSize = out.size();
  GetNvarVariable(u"Setup", &kGuid, nullptr, &outSize, out.data(), &store);
  return 0;
}
