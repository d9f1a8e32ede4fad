// The data blocks the fixed pages hang on their static descriptors (kind 4097). Every block
// starts with the 16-byte StaticItemData; a block that also offers value and notify routines,
// a selected index, a byte value or a place for the edited value is a StaticItemRoutines, and
// says so by its size in the header. The item events read only what the block's size covers,
// and skip every routine a page left null.
#pragma once

#include <uefi/Uefi.h>

#include <cstddef>

#include "toolkit/nodes/LayoutNode.h"
#include "toolkit/nodes/LayoutRecord.h"

namespace vexo::toolkit {


struct StaticItemData {
  UINT16 StringId;    // the node's text in the driver's own strings; 0: none
  UINT16 BlockSize;   // bytes of the whole block: 16 for this header alone
  UINT32 ActionCode;  // what a message-box button performs
  UINT64 Callback;    // the change routine (a StaticItemRoutine), 0: none
};
static_assert(sizeof(StaticItemData) == 16);
static_assert(offsetof(StaticItemData, ActionCode) == 4);
static_assert(offsetof(StaticItemData, Callback) == 8);

struct StaticItemRoutines {
  StaticItemData Header;  // BlockSize = sizeof(StaticItemRoutines)
  UINT64 ValueRoutine;    // a StaticItemRoutine, 0: none
  UINT64 NotifyRoutine;   // a StaticItemRoutine, 0: none
  UINT16 SelectedIndex;   // a list's chosen entry (266242)
  UINT8 Value;            // a toggle's or a choice's byte (266243, 266244)
  UINT8 Reserved0;
  UINT32 TargetSize;      // bytes at Target
  UINT64 Target;          // where the page keeps the edited value: an octet, a text field of
                          // TargetSize bytes, or a pointer to the kept list (0: none)
  UINT64 EntryId;         // the boot-menu entry the item boots (65651)
};
static_assert(sizeof(StaticItemRoutines) == 56);
static_assert(offsetof(StaticItemRoutines, ValueRoutine) == 16);
static_assert(offsetof(StaticItemRoutines, NotifyRoutine) == 24);
static_assert(offsetof(StaticItemRoutines, SelectedIndex) == 32);
static_assert(offsetof(StaticItemRoutines, Value) == 34);
static_assert(offsetof(StaticItemRoutines, TargetSize) == 36);
static_assert(offsetof(StaticItemRoutines, Target) == 40);
static_assert(offsetof(StaticItemRoutines, EntryId) == 48);

// The block of a dialog's list node (sub-kind 0x1001E) that fills itself: the header's routine
// is the list's data routine, which the value build calls with a pointer to the INT32 index -1
// and which leaves the texts (owned by the page) and their count here.
struct StaticListData {
  StaticItemData Header;  // BlockSize = sizeof(StaticListData); Callback: the data routine
  UINT64 Items;           // CHAR16 ** of Count texts, 0: none
  UINT16 Count;
  UINT16 Selected;
  UINT32 Reserved;
};
static_assert(sizeof(StaticListData) == 32);
static_assert(offsetof(StaticListData, Items) == 16);
static_assert(offsetof(StaticListData, Count) == 24);
static_assert(offsetof(StaticListData, Selected) == 26);

// A tab button's block (sub-kind 0x10004): its routine is the notify routine; the routines'
// selected index is the page index last shown under the tab. The text is the title of the form.
struct FormTabData {
  StaticItemRoutines Routines;  // BlockSize = sizeof(FormTabData)
  EFI_GUID FormSetGuid;
  UINT16 FormId;
  UINT16 PageId;
  UINT16 ParentPageId;
  UINT16 Reserved;
};
static_assert(sizeof(FormTabData) == 80);
static_assert(offsetof(FormTabData, FormSetGuid) == 56);
static_assert(offsetof(FormTabData, FormId) == 72);

// A question item's block (sub-kind 0x41001: a tree node or a menu item that stands for an
// engine question): the header's string id is the question's prompt in the question's own
// package, the value routine gets the item's event 9, and Control is the SetupControl.
inline constexpr UINT32 kSubKindQuestionItem = 0x41001;
struct QuestionItemData {
  StaticItemRoutines Routines;  // BlockSize = sizeof(QuestionItemData)
  UINT64 Control;               // the SetupControl
  UINT8 Expandable;             // a submenu row that unfolds into its page's questions
  UINT8 Reserved[7];
};
static_assert(sizeof(QuestionItemData) == 72);
static_assert(offsetof(QuestionItemData, Control) == 56);
static_assert(offsetof(QuestionItemData, Expandable) == 64);

// The header of a static descriptor's data, or null.
inline StaticItemData *StaticDataOf(NodeDescriptor *Descriptor) {
  if (!HasDescriptor(Descriptor) || Descriptor->Kind != kDescriptorStaticItem) return nullptr;
  return static_cast<StaticItemData *>(Descriptor->Data);
}

// The routines block, or null when the data is only a header.
inline StaticItemRoutines *StaticRoutinesOf(NodeDescriptor *Descriptor) {
  StaticItemData *data = StaticDataOf(Descriptor);
  if (data == nullptr || data->BlockSize < sizeof(StaticItemRoutines)) return nullptr;
  return reinterpret_cast<StaticItemRoutines *>(data);
}

// The question block, or null when the data is another block.
inline QuestionItemData *QuestionItemOf(NodeDescriptor *Descriptor) {
  StaticItemData *data = StaticDataOf(Descriptor);
  if (data == nullptr || Descriptor->SubKind != kSubKindQuestionItem || data->BlockSize < sizeof(QuestionItemData))
    return nullptr;
  return reinterpret_cast<QuestionItemData *>(data);
}

// The list block, or null when the data is another block.
inline StaticListData *StaticListOf(NodeDescriptor *Descriptor) {
  StaticItemData *data = StaticDataOf(Descriptor);
  if (data == nullptr || data->BlockSize != sizeof(StaticListData)) return nullptr;
  return reinterpret_cast<StaticListData *>(data);
}

// The block of a reorderable boot-order stack (sub-kind 0x10053): the order its rows were made
// from, the option numbers of the rows in their shown order (both owned by the page), and where
// the page keeps the edited order. The stack's ids are the rows' option numbers; a reorder
// merges them back into the whole order (entries without a row keep their places), keeps it
// at *EditedOrder (a pool block of FullCount entries made on first use, its size in bytes at
// *EditedSize) and calls the header's routine with it (its detail: the edited order).
struct BootOrderStackData {
  StaticItemRoutines Routines;  // Header.BlockSize = sizeof(BootOrderStackData); Header.Callback:
                                // the page's routine after a reorder, 0: none
  UINT64 FullOrder;       // const UINT16 *, FullCount entries
  UINT64 ShownOrder;      // UINT16 *, ShownCount entries, updated by every reorder
  UINT16 FullCount;
  UINT16 ShownCount;
  UINT32 Reserved;
  UINT64 EditedOrder;     // UINT16 **
  UINT64 EditedSize;      // UINTN *
};
static_assert(sizeof(BootOrderStackData) == 96);
static_assert(offsetof(BootOrderStackData, FullOrder) == 56);
static_assert(offsetof(BootOrderStackData, FullCount) == 72);
static_assert(offsetof(BootOrderStackData, EditedOrder) == 80);

// The boot-order stack's block, or null when the data is another block.
inline BootOrderStackData *BootOrderStackOf(NodeDescriptor *Descriptor) {
  StaticItemData *data = StaticDataOf(Descriptor);
  if (data == nullptr || data->BlockSize != sizeof(BootOrderStackData)) return nullptr;
  return reinterpret_cast<BootOrderStackData *>(data);
}

}  // namespace vexo::toolkit
