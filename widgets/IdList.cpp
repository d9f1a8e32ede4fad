/*
 * Packs 16-bit ids behind an 8-byte head into one pool block and reads them back in place, so the
 * pointer ReadIdList returns lasts no longer than the block it was given.
 */
#include "widgets/IdList.h"

#include "engine/core/Memory.h"

#include <cstring>

namespace vexo::widgets {

IdListHead *MakeIdList(const UINT16 *Ids, UINT16 Count, UINT32 *Length) {
  const UINT32 size = (UINT32)(sizeof(IdListHead) + Count * sizeof(UINT16));
  auto *head = static_cast<IdListHead *>(AllocateZeroPool(size));
  if (head == nullptr) return nullptr;
  head->Format = kFormatIdList;
  head->Count = Count;
  if (Count != 0 && Ids != nullptr) std::memcpy(head + 1, Ids, Count * sizeof(UINT16));
  if (Length != nullptr) *Length = size;
  return head;
}

const UINT16 *ReadIdList(const VOID *Block, UINT32 Length, UINTN *Count) {
  if (Count != nullptr) *Count = 0;
  if (Block == nullptr || Length < sizeof(IdListHead)) return nullptr;
  const auto *head = static_cast<const IdListHead *>(Block);
  if (head->Format != kFormatIdList) return nullptr;
  const UINTN room = (Length - sizeof(IdListHead)) / sizeof(UINT16);
  // The stored count is capped by the bytes present: a 12-byte block that claims 5 ids has room
  // for 2, so 2 is reported.
  if (Count != nullptr) *Count = head->Count < room ? head->Count : room;
  return reinterpret_cast<const UINT16 *>(head + 1);
}

}  // namespace vexo::widgets
