// A bound 202 id list (the boot order a page copies out of a variable the OS can write) read
// back as a scroll stack reads it: the ids it reports lie inside the block, and a list made
// from them reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Memory.h"
#include "gfx/FakePool.h"
#include "widgets/IdList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vexo::test::FakePool pool(1u << 20);
  // The block in a buffer of exactly its size, so a read past it is caught.
  std::vector<UINT8> block(data, data + size);
  UINTN count = 0;
  const UINT16 *ids = vexo::widgets::ReadIdList(block.data(), (UINT32)block.size(), &count);
  if (ids == nullptr) {
    if (count != 0) __builtin_trap();
    return 0;
  }
  std::vector<UINT16> read(count);
  for (UINTN i = 0; i < count; ++i) std::memcpy(&read[i], ids + i, sizeof(UINT16));
  UINT32 length = 0;
  vexo::widgets::IdListHead *copy = vexo::widgets::MakeIdList(read.data(), (UINT16)count, &length);
  if (copy == nullptr) __builtin_trap();
  UINTN again = 0;
  const UINT16 *back = vexo::widgets::ReadIdList(copy, length, &again);
  if (back == nullptr || again != count || std::memcmp(back, read.data(), count * sizeof(UINT16)) != 0) __builtin_trap();
  vexo::FreePoolBlock(copy);
  if (pool.Outstanding() != 0) __builtin_trap();
  return 0;
}
