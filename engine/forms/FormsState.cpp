/*
 * Holds the one engine state of the forms model and turns the parser's growing builders into the
 * flat lists read at run time. Control records are appended first and referred to by byte offset;
 * the join then writes pages, variables and form sets as offset-led lists and points the working
 * tables at them. The opcode lookup supplies the bound for walks that start from a bare address in
 * a package or a registered copy.
 */
#include "engine/forms/FormsState.h"

#include <cstring>

namespace vexo {

FormsState gForms;

VOID ResetFormsState() { gForms = FormsState{}; }

namespace {

void PutU32(std::vector<UINT8> &Out, UINTN At, UINT32 Value) { std::memcpy(Out.data() + At, &Value, 4); }

// count + offsets + records, each offset from the list start.
template <class Record>
std::vector<UINT8> JoinRecords(const std::vector<Record> &Records) {
  // The head is the count plus one offset per record: two records need 4 + 8 = 12 bytes, so the
  // first record starts at 12.
  const UINTN head = 4 + 4 * Records.size();
  std::vector<UINT8> list(head + sizeof(Record) * Records.size());
  PutU32(list, 0, (UINT32)Records.size());
  for (UINTN i = 0; i < Records.size(); ++i) {
    const UINTN at = head + sizeof(Record) * i;
    PutU32(list, 4 + 4 * i, (UINT32)at);
    std::memcpy(list.data() + at, &Records[i], sizeof(Record));
  }
  return list;
}

ByteSpan SpanOf(std::vector<UINT8> &Bytes) { return {Bytes.data(), Bytes.size()}; }

}  // namespace

UINT32 AppendControlData(const UINT8 *Bytes, UINTN Size) {
  std::vector<UINT8> &data = gForms.Builders.Controls;
  // Zero padding comes first, so 20 bytes of data put the next record at 24.
  const UINTN at = AlignControlOffset(data.size());
  data.resize(at, 0);
  data.insert(data.end(), Bytes, Bytes + Size);
  return (UINT32)at;
}

EFI_STATUS JoinBuilderTables() {
  TableBuilders &b = gForms.Builders;
  const UINTN pageCount = b.Pages.size() + 1;
  const UINTN head = 4 + 4 * pageCount;
  std::vector<UINT8> pages(head);
  PutU32(pages, 0, (UINT32)pageCount);

  // The count goes into a copy, which leaves the builder's head untouched and lets the join be
  // repeated.
  SetupPage root = b.RootHead;
  root.ControlCount = (UINT32)b.RootControls.size();
  PutU32(pages, 4, (UINT32)pages.size());
  pages.insert(pages.end(), (const UINT8 *)&root, (const UINT8 *)(&root + 1));
  for (UINT32 offset : b.RootControls) pages.insert(pages.end(), (const UINT8 *)&offset, (const UINT8 *)&offset + 4);
  for (UINTN i = 0; i < b.Pages.size(); ++i) {
    PutU32(pages, 4 + 4 * (i + 1), (UINT32)pages.size());
    pages.insert(pages.end(), b.Pages[i].begin(), b.Pages[i].end());
  }

  gForms.Joined.PageList = std::move(pages);
  gForms.Joined.VariableList = JoinRecords(b.Variables);
  gForms.Joined.FormSetList = JoinRecords(b.FormSets);

  EngineTables &t = gForms.Tables;
  t.PageList = SpanOf(gForms.Joined.PageList);
  t.PageBase = t.PageList;
  // This span views the builder's own vector, and a later append may move the bytes, so join again
  // before using the tables.
  t.ControlData = SpanOf(b.Controls);
  t.ControlRecords = t.ControlData;
  t.VariableList = SpanOf(gForms.Joined.VariableList);
  t.FormSetList = SpanOf(gForms.Joined.FormSetList);
  t.ActionVariableList = gForms.StaticTables.ActionVariableList;
  t.FormPackageSizes = gForms.StaticTables.FormPackageSizes;
  return EFI_SUCCESS;
}

const UINT8 *FindOpcodeLimit(const UINT8 *P) {
  if (P == nullptr) return nullptr;
  for (const HiiHandleRecord &record : gForms.HiiHandles) {
    const UINT8 *begin = record.FormPackage.data();
    const UINT8 *end = begin + record.FormPackage.size();
    if (P >= begin && P < end) return end;
  }
  for (const ByteSpan &copy : gForms.OpcodeCopies) {
    if (P >= copy.Data && P < copy.Data + copy.Size) return copy.Data + copy.Size;
  }
  return nullptr;
}

}  // namespace vexo
