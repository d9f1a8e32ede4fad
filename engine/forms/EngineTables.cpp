/*
 * Turns indexes into the engine's packed tables into typed pointers, or nullptr when a record
 * would not fit. ListCount bounds the index, ListEntry resolves the offset behind it, and PageAt
 * and ControlAt add a second check for records whose length depends on their own fields. Nothing
 * is copied: the pointers lead into the spans passed in and are good only while that memory stays
 * in place.
 */
#include "engine/forms/EngineTables.h"

#include <cstring>

namespace vexo {
namespace {

UINT32 ListCount(const ByteSpan &List) {
  if (List.Data == nullptr || List.Size < sizeof(UINT32)) return 0;
  UINT32 count;
  std::memcpy(&count, List.Data, sizeof(count));
  // A count whose offsets do not fit in the list names only the entries that do.
  const UINTN fit = (List.Size - sizeof(UINT32)) / sizeof(UINT32);
  // A 12-byte list that claims 5 entries has room for (12 - 4) / 4 = 2 offsets, so it counts as 2.
  return count <= fit ? count : (UINT32)fit;
}

// Entry Index of List, resolved against Base; nullptr unless MinSize bytes lie inside Base.
UINT8 *ListEntry(const ByteSpan &List, const ByteSpan &Base, UINTN Index, UINTN MinSize) {
  if (Index >= ListCount(List)) return nullptr;
  UINT32 offset;
  std::memcpy(&offset, List.Data + sizeof(UINT32) * (Index + 1), sizeof(offset));
  // The offset is compared before the subtraction, so neither test can wrap as offset + MinSize
  // could.
  if (Base.Data == nullptr || offset > Base.Size || Base.Size - offset < MinSize) return nullptr;
  return Base.Data + offset;
}

}  // namespace

UINT32 PageCount(const EngineTables &Tables) { return ListCount(Tables.PageList); }
UINT32 VariableCount(const EngineTables &Tables) { return ListCount(Tables.VariableList); }
UINT32 FormSetCount(const EngineTables &Tables) { return ListCount(Tables.FormSetList); }
UINT32 ActionVariableCount(const EngineTables &Tables) { return ListCount(Tables.ActionVariableList); }

// There is no bounds check here: Page must come from PageAt, and Position must be below its
// ControlCount.
UINT32 PageControlOffset(const SetupPage *Page, UINTN Position) {
  UINT32 offset;
  std::memcpy(&offset, (const UINT8 *)(Page + 1) + sizeof(UINT32) * Position, sizeof(offset));
  return offset;
}

SetupPage *PageAt(const EngineTables &Tables, UINTN Index) {
  UINT8 *entry = ListEntry(Tables.PageList, Tables.PageBase, Index, sizeof(SetupPage));
  if (entry == nullptr) return nullptr;
  auto *page = (SetupPage *)entry;
  const UINTN room = Tables.PageBase.Size - (UINTN)(entry - Tables.PageBase.Data) - sizeof(SetupPage);
  // With 40 bytes left after the head a page may list 10 controls. A larger count rejects the
  // whole page, which is what lets PageControlOffset read without a check.
  if ((UINTN)page->ControlCount > room / sizeof(UINT32)) return nullptr;
  return page;
}

SetupControl *ControlAt(const EngineTables &Tables, const SetupPage *Page, UINTN Position) {
  if (Page == nullptr || Position >= Page->ControlCount) return nullptr;
  const UINT32 offset = PageControlOffset(Page, Position);
  const ByteSpan &data = Tables.ControlData;
  if (data.Data == nullptr || offset > data.Size || data.Size - offset < sizeof(SetupControl)) return nullptr;
  auto *control = (SetupControl *)(data.Data + offset);
  // The full length depends on two fields of the record, so the fixed head had to be checked
  // before they could be read.
  if (data.Size - offset < ControlRecordSize(control->ValueWidth, control->DefaultStoreCount)) return nullptr;
  return control;
}

SetupVariable *VariableAt(const EngineTables &Tables, UINTN Index) {
  return (SetupVariable *)ListEntry(Tables.VariableList, Tables.VariableList, Index, sizeof(SetupVariable));
}

FormSetRecord *FormSetAt(const EngineTables &Tables, UINTN Index) {
  return (FormSetRecord *)ListEntry(Tables.FormSetList, Tables.FormSetList, Index, sizeof(FormSetRecord));
}

ActionVariableEntry *ActionVariableAt(const EngineTables &Tables, UINTN Index) {
  return (ActionVariableEntry *)ListEntry(Tables.ActionVariableList, Tables.ActionVariableList, Index,
                                          sizeof(ActionVariableEntry));
}

UINT32 FormPackageLengthOf(const EngineTables &Tables, UINTN FormSetIndex) {
  if (FormSetIndex == 0) return 0;
  const UINTN at = (FormSetIndex - 1) * sizeof(FormPackageSizeEntry);
  const ByteSpan &sizes = Tables.FormPackageSizes;
  if (sizes.Data == nullptr || at >= sizes.Size || sizes.Size - at < sizeof(FormPackageSizeEntry)) return 0;
  FormPackageSizeEntry entry;
  std::memcpy(&entry, sizes.Data + at, sizeof(entry));
  // The low 24 bits are the length, as in an HII package header; the top byte is dropped.
  return entry.Length & 0x00FFFFFF;
}

}  // namespace vexo
