// The value a reorderable stack is bound to (display format 202 of an order, such as the boot
// order): a format word, a 16-bit count and the ids right behind the 8-byte head, in one pool
// block.
#pragma once

#include <uefi/Uefi.h>

#include <cstddef>

namespace vexo::widgets {

inline constexpr UINT32 kFormatIdList = 202;

struct IdListHead {
  UINT32 Format;  // 202
  UINT16 Count;
  UINT16 Reserved;
};
static_assert(sizeof(IdListHead) == 8);
static_assert(offsetof(IdListHead, Count) == 4);

// A new block {202, count, ids}; its size in *Length. Null without memory.
IdListHead *MakeIdList(const UINT16 *Ids, UINT16 Count, UINT32 *Length);
// The ids of a block of Length bytes and how many of them lie inside it; null when the block
// is no 202 list.
const UINT16 *ReadIdList(const VOID *Block, UINT32 Length, UINTN *Count);

}  // namespace vexo::widgets
