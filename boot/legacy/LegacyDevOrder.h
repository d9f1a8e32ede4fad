// The stored format of "LegacyDevOrder": groups {u32 BBS device type, u16 length, u16 slots},
// packed one after the other. A slot of 0xFF00 | index is a disabled device in the store; the
// working copy holds the boot list's disabled-option marker there instead.
#pragma once

#include <uefi/Uefi.h>

#include <vector>

#include "engine/cache/SettingsStore.h"

namespace vexo {

inline constexpr EFI_GUID kLegacyDevOrderGuid = {
    0xa56074db, 0x65fe, 0x45f7, {0xbd, 0x21, 0x2d, 0x2b, 0xdd, 0x8e, 0x96, 0x52}};
inline constexpr const EFI_GUID &kLegacyOrderChangedGroup = kBootOrderChangedGroup;
inline constexpr UINT32 kLegacyOrderAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

#pragma pack(push, 1)
struct LegacyDevOrderGroup {
  UINT32 BbsType;
  UINT16 Length;  // bytes of this field and the slots: 2 + 2 x n
};
#pragma pack(pop)
static_assert(sizeof(LegacyDevOrderGroup) == 6);
static_assert(offsetof(LegacyDevOrderGroup, Length) == 4);

inline constexpr UINT16 kDisabledSlot = 0xFF00;
inline constexpr UINT32 kTakenGroupType = 255;  // a group a rebuild has already given out
inline constexpr UINT16 kFirstDisabledValue = 0x100;

// One group found in a copy of "LegacyDevOrder".
struct GroupView {
  UINTN Offset = 0;
  UINT32 BbsType = 0;
  UINT16 Length = 0;
  UINT16 SlotCount = 0;
  UINTN Bytes() const { return sizeof(UINT32) + Length; }
};

// The group at Offset. FALSE when its head does not fit, its length is 0 or not below the
// copy's size, or its slots reach past the copy.
BOOLEAN ReadGroupAt(const std::vector<UINT8> &Copy, UINTN Offset, GroupView *Out);
// Every group from the start, in order; FALSE (with the groups read so far) at a bad group.
BOOLEAN ReadAllGroups(const std::vector<UINT8> &Copy, std::vector<GroupView> *Out);

UINT16 GroupSlot(const std::vector<UINT8> &Copy, const GroupView &Group, UINT16 K);
VOID SetGroupSlot(std::vector<UINT8> *Copy, const GroupView &Group, UINT16 K, UINT16 Value);
std::vector<UINT16> GroupSlots(const std::vector<UINT8> &Copy, const GroupView &Group);

// The group bytes (head and slots) of Group, to be appended elsewhere.
std::vector<UINT8> GroupBytes(const std::vector<UINT8> &Copy, const GroupView &Group);

// Reading and writing the variable; an empty result when it is missing. *Attributes gets the
// stored attributes, or kLegacyOrderAttributes when it is missing.
BOOLEAN ReadVariableBytes(const CHAR16 *Name, const EFI_GUID &Guid, std::vector<UINT8> *Out, UINT32 *Attributes);
EFI_STATUS WriteVariableBytes(const CHAR16 *Name, const EFI_GUID &Guid, UINT32 Attributes,
                              const std::vector<UINT8> &Bytes);

}  // namespace vexo
