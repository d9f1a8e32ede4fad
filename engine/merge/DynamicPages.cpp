#include "engine/merge/DynamicPages.h"

#include <cstddef>
#include <cstring>

#include "engine/cache/VariableCache.h"
#include "engine/forms/FormSetParser.h"
#include "engine/merge/HiiMerge.h"
#include "engine/merge/MergeState.h"
#include "engine/merge/PendingCacheRoutines.h"
#include "engine/merge/RefreshEvents.h"

namespace vexo {
namespace {

VOID ChangeDynamicPageCount(INT64 Delta) {
  UINT64 count = ReadDynamicPageCount();
  if (Delta < 0 && count == 0) return;
  count = Delta < 0 ? count - 1 : count + 1;
  WriteDynamicPageCount(count);
  RefreshWorkingVariable(kDynamicPageCountVariableIndex);
}

// count + offsets (from the list start) + records, as the join writes them.
template <class Record>
VOID SplitRecords(const std::vector<UINT8> &List, std::vector<Record> *Out) {
  Out->clear();
  if (List.size() < 4) return;
  UINT32 count;
  std::memcpy(&count, List.data(), 4);
  for (UINTN i = 0; i < count && 4 + 4 * (i + 1) <= List.size(); ++i) {
    UINT32 at;
    std::memcpy(&at, List.data() + 4 + 4 * i, 4);
    Record copy{};
    if (at <= List.size() && List.size() - at >= sizeof(Record)) std::memcpy(&copy, List.data() + at, sizeof(Record));
    Out->push_back(copy);
  }
}

// Parse, then the steps every change of the tables needs.
EFI_STATUS ParseAndRejoin(HiiHandleRecord &Record) {
  const EFI_STATUS status = ReparseFormSet(Record);
  GrowVariableCache();
  // A list that came back takes its old variable records: their emptied entries refill.
  if (gVariableCache.Working != nullptr) GrowVariableCache(Record.HiiHandle, gVariableCache.WorkingCount);
  if (status == EFI_SUCCESS && !Record.Counted) {
    Record.Counted = true;
    ChangeDynamicPageCount(+1);
  }
  return status;
}

// The list's variables are marked dropped, so the same list coming back takes their records
// again, and their cache entries are emptied: it starts from the store and its defaults. The
// precompiled variables keep their records and their working values (a save still writes them).
VOID DropVariablesOf(UINT64 Handle) {
  EngineTables &t = gForms.Tables;
  VariableCacheState &c = gVariableCache;
  for (UINT32 i = VariableCount(gForms.StaticTables); i < VariableCount(t); ++i) {
    SetupVariable *record = VariableAt(t, i);
    if (record == nullptr) continue;
    UINT64 handle;
    std::memcpy(&handle, reinterpret_cast<const UINT8 *>(record) + offsetof(SetupVariable, HiiHandle), sizeof(handle));
    if (handle != Handle || Handle == 0) continue;
    std::memcpy(reinterpret_cast<UINT8 *>(record) + offsetof(SetupVariable, HiiHandle), &kDroppedPageHandle,
                sizeof(handle));
    if (c.Working != nullptr && i < c.WorkingCount) ClearCacheEntry(&c.Working[i]);
    if (c.Standard != nullptr && i < c.DefaultCount) ClearCacheEntry(&c.Standard[i]);
    if (c.Manufacturing != nullptr && i < c.DefaultCount) ClearCacheEntry(&c.Manufacturing[i]);
  }
}

}  // namespace

INTN FindRecordIndex(UINT64 Handle) {
  for (UINTN i = 0; i < gForms.HiiHandles.size(); ++i) {
    if (i != gMerge.RootRecord && gForms.HiiHandles[i].HiiHandle == Handle && Handle != 0) return (INTN)i;
  }
  return -1;
}

VOID SplitJoinedTables() {
  TableBuilders &b = gForms.Builders;
  const EngineTables &t = gForms.Tables;
  const UINTN count = PageCount(t);
  b.Pages.clear();
  for (UINTN i = 0; i < count; ++i) {
    const SetupPage *page = PageAt(t, i);
    if (page == nullptr) {
      SetupPage empty{};
      empty.PageId = (UINT16)i;
      if (i > 0) b.Pages.emplace_back((const UINT8 *)&empty, (const UINT8 *)(&empty + 1));
      continue;
    }
    const UINT8 *bytes = (const UINT8 *)page;
    if (i == 0) {
      b.RootHead = *page;
      b.RootControls.resize(page->ControlCount);
      for (UINTN j = 0; j < page->ControlCount; ++j) b.RootControls[j] = PageControlOffset(page, j);
      continue;
    }
    // The record runs to the next page's (an empty page keeps its spare offset).
    UINTN length = sizeof(SetupPage) + 4 * (UINTN)page->ControlCount;
    const UINT8 *list = t.PageList.Data;
    if (page->ControlCount == 0 && list != nullptr) {
      UINT32 at = 0, next = (UINT32)t.PageList.Size;
      std::memcpy(&at, list + 4 + 4 * i, 4);
      if (i + 1 < count) std::memcpy(&next, list + 4 + 4 * (i + 1), 4);
      if (next > at && next <= t.PageList.Size && next - at == length + 4) length += 4;
    }
    b.Pages.emplace_back(bytes, bytes + length);
  }
  SplitRecords(gForms.Joined.VariableList, &b.Variables);
  SplitRecords(gForms.Joined.FormSetList, &b.FormSets);
}

EFI_STATUS ReparseFormSet(HiiHandleRecord &Record) {
  if (!gMerge.RunTimeTables) return EFI_NOT_READY;
  SplitJoinedTables();
  const EFI_STATUS status = ParseFormSet(Record);
  // The previous joined lists are released by the join that replaces them.
  const EFI_STATUS joined = JoinBuilderTables();
  if (EFI_ERROR(joined)) return joined;
  ResolveCrossReferences();
  RegisterRefreshEvents();
  return status;
}

EFI_STATUS AddDynamicPages(UINT64 Handle, std::vector<UINT8> FormPackage) {
  if (FormPackage.empty() && !FindFormPackage(Handle, &FormPackage)) return EFI_SUCCESS;
  // The record a removed list left behind is taken again before a new one is added.
  HiiHandleRecord *record = nullptr;
  for (UINTN i = 0; i < gForms.HiiHandles.size() && record == nullptr; ++i) {
    HiiHandleRecord &r = gForms.HiiHandles[i];
    if (i != gMerge.RootRecord && r.FormPackage.empty() && !r.Parsed && !r.Counted) record = &r;
  }
  if (record == nullptr) record = &gForms.HiiHandles.emplace_back();
  *record = HiiHandleRecord{};
  record->FormPackage = std::move(FormPackage);
  record->HiiHandle = Handle;
  ReadFormSetClassExtension(*record);
  return ParseAndRejoin(*record);
}

EFI_STATUS ReparseChangedPackageList(UINTN RecordIndex, std::vector<UINT8> FormPackage) {
  HiiHandleRecord &record = gForms.HiiHandles[RecordIndex];
  record.FormPackage = std::move(FormPackage);
  record.Parsed = false;
  ReadFormSetClassExtension(record);
  return ParseAndRejoin(record);
}

EFI_STATUS RemoveDynamicPages(UINT64 Handle) {
  EngineTables &t = gForms.Tables;
  CloseRefreshEvents(Handle);
  for (UINTN i = 0; i < PageCount(t); ++i) {
    SetupPage *page = PageAt(t, i);
    if (page == nullptr) continue;
    // Root entries that lead to the list's pages lose it too.
    for (UINTN j = 0; j < page->ControlCount; ++j) {
      SetupControl *c = ControlAt(t, page, j);
      if (c == nullptr || (c->HiiHandle != Handle && page->HiiHandle != Handle)) continue;
      c->HiiHandle = 0;
      if (page->HiiHandle == Handle) {
        c->QuestionOpcode = 0;
        c->ConditionChain = 0;
      }
    }
    if (page->HiiHandle != Handle) continue;
    if (i == gMerge.CurrentPageId && i != 0) gMerge.LeavePageRequested = true;
    page->HiiHandle = kDroppedPageHandle;
  }
  DropVariablesOf(Handle);
  // Only a list the count holds leaves it (one skipped by its class was never counted).
  const INTN index = FindRecordIndex(Handle);
  if (index >= 0) {
    HiiHandleRecord &record = gForms.HiiHandles[(UINTN)index];
    if (record.Counted) ChangeDynamicPageCount(-1);
    record.Counted = false;
    record.Class = 0;
    record.SubClass = 0;
    record.Parsed = false;
    std::vector<UINT8>().swap(record.FormPackage);
  }
  return EFI_SUCCESS;
}

EFI_STATUS DropDeadPages() {
  if (!gMerge.RunTimeTables) return EFI_UNSUPPORTED;
  if (gMerge.ReparseMode && gMerge.RemovedPackageList != 0) {
    GrowVariableCache();
    gMerge.RemovedPackageList = 0;
    gMerge.ReparseMode = false;
  }
  EngineTables &t = gForms.Tables;
  for (UINTN i = 0; i < PageCount(t); ++i) {
    SetupPage *page = PageAt(t, i);
    if (page != nullptr && page->HiiHandle == kDroppedPageHandle) page->HiiHandle = 0;
  }
  return EFI_SUCCESS;
}

}  // namespace vexo
