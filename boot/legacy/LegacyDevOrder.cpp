/*
 * Parses and edits the group list kept in a byte copy of a variable, and moves such copies to and
 * from variable storage. A group is a header followed by 16-bit slots; ReadGroupAt checks one
 * against the copy and returns a GroupView, which holds an offset and sizes but no data. The slot
 * functions take that view together with the copy it was read from. Edits stay in the copy until
 * WriteVariableBytes stores it.
 */
#include "boot/legacy/LegacyDevOrder.h"

#include <uefi/GlobalVariable.h>

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "lib/ByteReader.h"

namespace vexo {

BOOLEAN ReadGroupAt(const std::vector<UINT8> &Copy, UINTN Offset, GroupView *Out) {
  ByteReader reader(Copy.data(), Copy.size());
  LegacyDevOrderGroup head{};
  if (!reader.Seek(Offset) || !reader.Read(&head)) return FALSE;
  // Length counts its own two bytes plus the slots, so 6 means 4 slot bytes, or 2 slots, and
  // anything under 2 is invalid.
  if (head.Length < sizeof(UINT16) || head.Length >= Copy.size()) return FALSE;
  const UINTN slotBytes = head.Length - sizeof(UINT16);
  if (slotBytes > reader.Remaining()) return FALSE;
  *Out = {Offset, head.BbsType, head.Length, (UINT16)(slotBytes / sizeof(UINT16))};
  return TRUE;
}

BOOLEAN ReadAllGroups(const std::vector<UINT8> &Copy, std::vector<GroupView> *Out) {
  Out->clear();
  UINTN offset = 0;
  // Each group takes at least 6 bytes, so the walk ends within the copy.
  while (offset + sizeof(LegacyDevOrderGroup) <= Copy.size()) {
    GroupView group;
    // One bad group fails the whole list, though Out keeps the groups before it. Leftover bytes
    // too few for a header are ignored.
    if (!ReadGroupAt(Copy, offset, &group)) return FALSE;
    Out->push_back(group);
    offset += group.Bytes();
  }
  return TRUE;
}

UINT16 GroupSlot(const std::vector<UINT8> &Copy, const GroupView &Group, UINT16 K) {
  const UINTN at = Group.Offset + sizeof(LegacyDevOrderGroup) + 2u * K;
  // Out of range reads as 0, which looks the same as a stored slot of 0, so callers stay below
  // SlotCount.
  if (K >= Group.SlotCount || at + 2 > Copy.size()) return 0;
  return (UINT16)(Copy[at] | (Copy[at + 1] << 8));
}

VOID SetGroupSlot(std::vector<UINT8> *Copy, const GroupView &Group, UINT16 K, UINT16 Value) {
  const UINTN at = Group.Offset + sizeof(LegacyDevOrderGroup) + 2u * K;
  // A write out of range is dropped, and the copy never grows.
  if (K >= Group.SlotCount || at + 2 > Copy->size()) return;
  (*Copy)[at] = (UINT8)Value;
  (*Copy)[at + 1] = (UINT8)(Value >> 8);
}

std::vector<UINT16> GroupSlots(const std::vector<UINT8> &Copy, const GroupView &Group) {
  std::vector<UINT16> slots(Group.SlotCount);
  for (UINT16 k = 0; k < Group.SlotCount; ++k) slots[k] = GroupSlot(Copy, Group, k);
  return slots;
}

std::vector<UINT8> GroupBytes(const std::vector<UINT8> &Copy, const GroupView &Group) {
  // There is no range check here: the view must come from this copy, not one that has since become
  // shorter.
  return std::vector<UINT8>(Copy.begin() + Group.Offset, Copy.begin() + Group.Offset + Group.Bytes());
}

BOOLEAN ReadVariableBytes(const CHAR16 *Name, const EFI_GUID &Guid, std::vector<UINT8> *Out, UINT32 *Attributes) {
  Out->clear();
  UINT32 attributes = 0;
  UINTN size = 0;
  UINT8 *data = static_cast<UINT8 *>(ReadVariableAlloc(Name, &Guid, &attributes, &size));
  // When the variable is absent the caller still gets attributes it can create it with.
  if (Attributes != nullptr) *Attributes = data != nullptr ? attributes : kLegacyOrderAttributes;
  if (data == nullptr) return FALSE;
  Out->assign(data, data + size);
  FreeAndClear(&data);
  return TRUE;
}

EFI_STATUS WriteVariableBytes(const CHAR16 *Name, const EFI_GUID &Guid, UINT32 Attributes,
                              const std::vector<UINT8> &Bytes) {
  // An empty Bytes means size 0, which makes SetVariable delete the variable.
  return gRT->SetVariable(const_cast<CHAR16 *>(Name), const_cast<EFI_GUID *>(&Guid), Attributes, Bytes.size(),
                          Bytes.empty() ? nullptr : const_cast<UINT8 *>(Bytes.data()));
}

}  // namespace vexo
