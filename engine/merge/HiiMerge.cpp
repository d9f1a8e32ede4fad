#include "engine/forms/MainFormSet.h"
#include "engine/merge/HiiMerge.h"

#include <uefi/Ifr.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "engine/cache/VariableCache.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/forms/FormSetParser.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/IfrWalk.h"
#include "engine/merge/MergeState.h"
#include "engine/merge/PackageNotifications.h"
#include "engine/merge/PendingCacheRoutines.h"
#include "engine/merge/RefreshEvents.h"

namespace vexo {

MergeState gMerge;

VOID ResetMergeState() { gMerge = MergeState{}; }

namespace {

// A pool block package lists are exported into, made larger when a list needs more room; its
// user releases it. A merge exports every list into one.
struct PackageListExport {
  VOID *Block = nullptr;
  UINTN Capacity = 0;
  bool Fit(UINTN Size);  // false without memory
  VOID Release();
};

// The size the package list exports to; 0 when it cannot be exported.
UINTN ExportedListSize(UINT64 Handle);
// FindFormPackage through the caller's export block.
bool ExportFormPackage(UINT64 Handle, std::vector<UINT8> *Package, PackageListExport *Export);

// Forms the board's main form set adds to the root page beside the top-level pages.
struct ExtraRootEntry {
  EFI_GUID FormSetGuid;
  UINT16 FormId;
  UINT64 HiiHandle;  // 0: any package list
};
constexpr const EFI_GUID &kMainFormSetGuid = MAIN_FORM_SET_GUID;
constexpr ExtraRootEntry kExtraRootEntries[] = {
    {kMainFormSetGuid, 10003, 0}, {kMainFormSetGuid, 10004, 0}, {kMainFormSetGuid, 10009, 0},
    {kMainFormSetGuid, 10010, 0}, {kMainFormSetGuid, 10013, 0}, {kMainFormSetGuid, 10015, 0},
    {kMainFormSetGuid, 10017, 0}, {kMainFormSetGuid, 10018, 0},
};
static_assert(std::size(kExtraRootEntries) < kExtraRootRefCount);

constexpr UINTN kMaxListAttempts = 4;
constexpr UINTN kPackageListHeaderSize = sizeof(EFI_HII_PACKAGE_LIST_HEADER);

EFI_HII_DATABASE_PROTOCOL *Database() { return gStartup.HiiDatabase; }

const UINT8 *FormSetOpcode(const HiiHandleRecord &Record) {
  const std::vector<UINT8> &p = Record.FormPackage;
  if (p.size() < sizeof(EFI_HII_PACKAGE_HEADER) + sizeof(EFI_IFR_FORM_SET)) return nullptr;
  const UINT8 *op = p.data() + sizeof(EFI_HII_PACKAGE_HEADER);
  if (!IfrOpcodeFits(op, p.data() + p.size()) || IfrOpCode(op) != EFI_IFR_FORM_SET_OP) return nullptr;
  return IfrOpLength(op) >= 18 ? op : nullptr;
}

const UINT8 *PackageEnd(const HiiHandleRecord &Record) {
  const std::vector<UINT8> &p = Record.FormPackage;
  const UINTN length = p.size() >= 4 ? std::min<UINTN>(HiiPackageLength(p.data()), p.size()) : 0;
  return p.data() + length;
}

// Walks the FORM_SET's scope; Visit returns true to stop.
template <class Visit>
VOID WalkFormSetScope(const HiiHandleRecord &Record, Visit visit) {
  const UINT8 *op = FormSetOpcode(Record);
  if (op == nullptr) return;
  IfrWalkScope(op, PackageEnd(Record), visit);
}

bool HoldsForm(const HiiHandleRecord &Record, UINT16 FormId) {
  bool found = false;
  WalkFormSetScope(Record, [&](const UINT8 *p, UINTN) {
    const UINT8 op = IfrOpCode(p);
    UINT16 id;
    if ((op == EFI_IFR_FORM_OP || op == EFI_IFR_FORM_MAP_OP) && IfrField(p, 2, &id) && id == FormId) found = true;
    return found;
  });
  return found;
}

// A pointer to the opcode Offset bytes into the package, or 0 unless the whole opcode (its
// header and the length its header gives) lies inside the package.
UINT64 PointerInto(const HiiHandleRecord &Record, UINT64 From, UINT64 Offset) {
  const UINT64 at = From + Offset;  // a chain before its question wraps, as stored
  const UINT64 begin = (UINT64)(UINTN)Record.FormPackage.data() + sizeof(EFI_HII_PACKAGE_HEADER);
  const UINT8 *end = PackageEnd(Record);
  if (at < begin || at >= (UINT64)(UINTN)end) return 0;
  return IfrOpcodeFits((const UINT8 *)(UINTN)at, end) ? at : 0;
}

void PutRef(UINT8 *At, EFI_STRING_ID Prompt, EFI_STRING_ID Help, UINT16 FormId) {
  std::memset(At, 0, kRootRefSize);
  At[0] = EFI_IFR_REF_OP;
  At[1] = (UINT8)kRootRefSize;
  std::memcpy(At + 2, &Prompt, 2);
  std::memcpy(At + 4, &Help, 2);
  std::memcpy(At + 13, &FormId, 2);
}

// A class or subclass GUID extension opcode sets the record's class or subclass.
VOID ReadClassExtensionOp(const UINT8 *Op, HiiHandleRecord &Record) {
  EFI_GUID guid;
  UINT8 extension;
  UINT16 value;
  if (IfrOpCode(Op) == EFI_IFR_GUID_OP && IfrField(Op, 2, &guid) && guid == EFI_IFR_TIANO_GUID &&
      IfrField(Op, 18, &extension) && IfrField(Op, 19, &value)) {
    if (extension == EFI_IFR_EXTEND_OP_CLASS) Record.Class = value;
    if (extension == EFI_IFR_EXTEND_OP_SUBCLASS) Record.SubClass = value;
  }
}

// Where the merge put each precompiled control record. The records are copied into the control
// data as one block, so a record on the 8-byte grid inside it keeps its stored offset (counted
// from the block's start) and is bound there once, whichever page names it first; a record the
// block does not hold whole, or off the grid, is appended on its own.
class CopiedControls {
 public:
  static constexpr UINT32 kNone = ~(UINT32)0;
  // Copies Records to the end of the builders' control data. Without memory there is no block:
  // every record is then appended on its own (slower, the same tables).
  VOID Start(const ByteSpan &Records) {
    std::vector<UINT8> &data = gForms.Builders.Controls;
    block_ = 0;
    bound_.clear();
    if (Records.Data == nullptr || Records.Size == 0) return;
    const UINTN base = AlignControlOffset(data.size());
    if (base + Records.Size > kNone || EFI_ERROR(ResizeOrFail(bound_, Records.Size / kAlign + 1))) return;
    // Room for what the merge appends after the block (spare records, parsed form sets) too, so
    // the block is not moved by the first of them.
    const UINTN room = base + Records.Size + Records.Size / 4;
    if (room > data.capacity() && EFI_ERROR(CheckPoolRoom(room))) {
      bound_.clear();
      return;
    }
    data.reserve(room);
    data.resize(base, 0);
    data.insert(data.end(), Records.Data, Records.Data + Records.Size);
    base_ = (UINT32)base;
    block_ = Records.Size;
  }
  // The builder offset of a record bound already, else kNone.
  UINT32 Find(UINT32 Stored) const {
    if (OnGrid(Stored) && bound_[Stored / kAlign]) return base_ + Stored;
    const auto it = appended_.find(Stored);
    return it == appended_.end() ? kNone : it->second;
  }
  // The builder offset the record of Size bytes at Stored is bound at in the block; kNone when
  // the block does not hold it (the caller appends it and tells Add).
  UINT32 Take(UINT32 Stored, UINTN Size) {
    if (!OnGrid(Stored) || Size > block_ - Stored) return kNone;
    bound_[Stored / kAlign] = true;
    return base_ + Stored;
  }
  VOID Add(UINT32 Stored, UINT32 At) { appended_[Stored] = At; }

 private:
  static constexpr UINT32 kAlign = 8;
  bool OnGrid(UINT32 Stored) const { return Stored % kAlign == 0 && Stored < block_; }

  UINT32 base_ = 0;
  UINTN block_ = 0;           // bytes of the block
  std::vector<bool> bound_;   // by stored offset / 8: bound in place
  std::map<UINT32, UINT32> appended_;
};

// The merge's own working data: the root record's REF binding and copied control offsets.
struct MergeRun {
  CopiedControls Copied;  // static control offset -> builder offset
  std::map<UINT32, std::pair<UINT64, UINT64>> RootBindings;  // stored REF offset -> (pointer, handle)
  UINT64 RootHandle = 0;
  UINTN RootRefs = 0;
};

// A form of a package list's form set, as the precompiled pages name it.
struct FormKey {
  EFI_GUID Guid;
  UINT16 Class, SubClass, FormId;
  bool operator<(const FormKey &Other) const {
    const int order = std::memcmp(&Guid, &Other.Guid, sizeof(EFI_GUID));
    if (order != 0) return order < 0;
    return std::tie(Class, SubClass, FormId) < std::tie(Other.Class, Other.SubClass, Other.FormId);
  }
};

class Merger {
 public:
  EFI_STATUS Run();

 private:
  EFI_STATUS CollectPackageLists();
  VOID BuildRootPackage();
  VOID BindRootEntries();
  VOID AppendStaticRecords();
  VOID CopyStaticPages();
  VOID CopyPage(UINTN PageIndex, const SetupPage *Page, HiiHandleRecord *Record);
  VOID AddExtraRootEntry(UINTN PageIndex, const SetupPage &Head);
  UINT64 ParseRemaining();
  HiiHandleRecord &Root() { return gForms.HiiHandles[gMerge.RootRecord]; }
  // FindHiiHandleIndex over an index of every record's forms made once per merge, so binding
  // the precompiled pages walks each package once rather than once per page.
  VOID IndexForms();
  INTN RecordHoldingForm(const FormSetRecord &Set, UINT16 FormId) const;

  MergeRun run_;
  std::map<FormKey, UINTN> forms_;  // -> first record (in record order) that holds the form
};

VOID Merger::IndexForms() {
  forms_.clear();
  std::vector<UINT16> ids;
  for (UINTN i = 0; i < gForms.HiiHandles.size(); ++i) {
    if (i == gMerge.RootRecord) continue;
    HiiHandleRecord &r = gForms.HiiHandles[i];
    EFI_GUID guid;
    if (r.FormPackage.empty() || !FormSetGuidOfRecord(r, &guid)) continue;
    // One walk reads the record's class extension and its forms (a class may follow a form).
    ids.clear();
    r.Class = 0;
    r.SubClass = 0;
    WalkFormSetScope(r, [&](const UINT8 *p, UINTN) {
      const UINT8 op = IfrOpCode(p);
      UINT16 id;
      if ((op == EFI_IFR_FORM_OP || op == EFI_IFR_FORM_MAP_OP) && IfrField(p, 2, &id)) ids.push_back(id);
      ReadClassExtensionOp(p, r);
      return false;
    });
    for (UINT16 id : ids) forms_.emplace(FormKey{guid, r.Class, r.SubClass, id}, i);
  }
}

INTN Merger::RecordHoldingForm(const FormSetRecord &Set, UINT16 FormId) const {
  const auto it = forms_.find(FormKey{Set.FormSetGuid, Set.Class, Set.SubClass, FormId});
  return it == forms_.end() ? -1 : (INTN)it->second;
}

EFI_STATUS Merger::CollectPackageLists() {
  std::vector<UINT64> handles;
  const EFI_STATUS status = ListPackageListHandles(&handles);
  if (EFI_ERROR(status) && status != EFI_NOT_FOUND) return status;
  // Every list is exported into one pool block of the largest list's size, rather than into a
  // block of its own.
  PackageListExport list;
  UINTN largest = 0;
  for (UINT64 handle : handles) largest = std::max(largest, ExportedListSize(handle));
  if (largest > 0) list.Fit(largest);
  for (UINT64 handle : handles) {
    HiiHandleRecord record;
    if (!ExportFormPackage(handle, &record.FormPackage, &list)) continue;
    record.HiiHandle = handle;  // its class extension is read by IndexForms
    gForms.HiiHandles.push_back(std::move(record));
  }
  list.Release();
  gMerge.RootRecord = gForms.HiiHandles.size();
  gForms.HiiHandles.emplace_back();  // the synthesised root form set
  return EFI_SUCCESS;
}

VOID Merger::BuildRootPackage() {
  const UINTN pages = PageCount(gForms.StaticTables);
  HiiHandleRecord &root = Root();
  root.FormPackage.assign(kRootPackageHeadSize + kRootRefSize * pages + kRootRefSize * kExtraRootRefCount, 0);
  UINT8 *p = root.FormPackage.data();
  SetHiiPackageHeader(p, (UINT32)kRootPackageHeadSize, EFI_HII_PACKAGE_FORMS);
  p[4] = EFI_IFR_FORM_SET_OP;
  p[5] = (UINT8)(kRootPackageHeadSize - 4);
  if (gForms.SetupData != nullptr && gForms.SetupDataSize >= sizeof(SetupDataHeader)) {
    std::memcpy(p + 6, gForms.SetupData + offsetof(SetupDataHeader, RootFormSetGuid), sizeof(EFI_GUID));
  }
  root.Parsed = true;
}

VOID Merger::BindRootEntries() {
  const EngineTables &st = gForms.StaticTables;
  HiiHandleRecord &root = Root();
  for (UINTN j = 1; j < PageCount(st); ++j) {
    const SetupPage *page = PageAt(st, j);
    if (page == nullptr || page->ParentPageId != 0) continue;
    ++gForms.RootEntryCount;
    const FormSetRecord *set = FormSetAt(st, page->FormSetIndex);
    if (set == nullptr) continue;
    const INTN index = RecordHoldingForm(*set, page->FormId);
    if (index < 0) continue;
    const HiiHandleRecord &owner = gForms.HiiHandles[(UINTN)index];
    const UINT8 *formSet = FormSetOpcode(owner);
    const UINT32 offset = (UINT32)(kRootPackageHeadSize + kRootRefSize * run_.RootRefs++);
    PutRef(root.FormPackage.data() + offset, IfrFieldOr<UINT16>(formSet, 18, 0), IfrFieldOr<UINT16>(formSet, 20, 0),
           page->FormId);
    SetHiiPackageHeader(root.FormPackage.data(), offset + (UINT32)kRootRefSize, EFI_HII_PACKAGE_FORMS);
    run_.RootBindings[offset] = {(UINT64)(UINTN)(root.FormPackage.data() + offset), owner.HiiHandle};
    if (run_.RootHandle == 0) run_.RootHandle = owner.HiiHandle;
  }
  root.HiiHandle = run_.RootHandle;
}

VOID Merger::AppendStaticRecords() {
  const EngineTables &st = gForms.StaticTables;
  for (UINTN i = 0; i < VariableCount(st); ++i) {
    const SetupVariable *v = VariableAt(st, i);
    gForms.Builders.Variables.push_back(v ? *v : SetupVariable{});
  }
  for (UINTN i = 0; i < FormSetCount(st); ++i) {
    const FormSetRecord *f = FormSetAt(st, i);
    gForms.Builders.FormSets.push_back(f ? *f : FormSetRecord{});
  }
  gForms.StaticPageFormSets.clear();
  for (UINTN j = 0; j < PageCount(st); ++j) {
    const SetupPage *page = PageAt(st, j);
    const FormSetRecord *f = page ? FormSetAt(st, page->FormSetIndex) : nullptr;
    gForms.StaticPageFormSets.push_back(f ? f->FormSetGuid : EFI_GUID{});
  }
}

// True when a precompiled form set of the record was compiled from a package of another length.
bool IsStale(const HiiHandleRecord &Record) {
  EFI_GUID guid;
  if (!FormSetGuidOfRecord(Record, &guid)) return false;
  const EngineTables &st = gForms.StaticTables;
  const UINT32 live = HiiPackageLength(Record.FormPackage.data()) & 0x00FFFFFF;
  for (UINTN k = 1; k < FormSetCount(st); ++k) {
    const FormSetRecord *f = FormSetAt(st, k);
    if (f && f->FormSetGuid == guid && f->Class == Record.Class && f->SubClass == Record.SubClass &&
        FormPackageLengthOf(st, k) != live) {
      return true;
    }
  }
  return false;
}

VOID Merger::CopyStaticPages() {
  const EngineTables &st = gForms.StaticTables;
  run_.Copied.Start(st.ControlRecords);
  for (UINTN j = 0; j < PageCount(st); ++j) {
    const SetupPage *page = PageAt(st, j);
    if (page == nullptr) continue;
    HiiHandleRecord *record = nullptr;
    if (j > 0) {
      const FormSetRecord *set = FormSetAt(st, page->FormSetIndex);
      const INTN index = set ? RecordHoldingForm(*set, page->FormId) : -1;
      if (index >= 0) record = &gForms.HiiHandles[(UINTN)index];
    }
    if (record != nullptr && IsStale(*record)) {
      // Its pages come from the live package instead, parsed where the precompiled ones stood.
      if (!record->Parsed) ParseFormSet(*record);
      continue;
    }
    if (record != nullptr) record->Parsed = true;
    CopyPage(j, page, record);
  }
}

VOID Merger::CopyPage(UINTN PageIndex, const SetupPage *Page, HiiHandleRecord *Record) {
  const EngineTables &st = gForms.StaticTables;
  SetupPage head = *Page;
  head.HiiHandle = Record ? Record->HiiHandle : 0;
  std::vector<UINT32> offsets;
  offsets.reserve(Page->ControlCount);  // bounded by the page record's room
  for (UINTN i = 0; i < Page->ControlCount; ++i) {
    const UINT32 stored = PageControlOffset(Page, i);
    const UINT32 done = run_.Copied.Find(stored);
    if (done != CopiedControls::kNone) {
      offsets.push_back(done);
      continue;
    }
    SetupControl *source = ControlAt(st, Page, i);
    if (source == nullptr) continue;
    const UINTN size = ControlRecordSize(source->ValueWidth, source->DefaultStoreCount);
    // The record's values as stored, then its head bound here in place.
    UINT32 at = run_.Copied.Take(stored, size);
    if (at == CopiedControls::kNone) {
      at = AppendControlData((const UINT8 *)source, size);
      run_.Copied.Add(stored, at);
    }
    SetupControl &c = *reinterpret_cast<SetupControl *>(gForms.Builders.Controls.data() + at);
    const UINT64 question = c.QuestionOpcode;
    const UINT64 chain = c.ConditionChain;
    c.QuestionOpcode = 0;
    c.ConditionChain = 0;
    c.HiiHandle = 0;
    if (PageIndex == 0) {
      // Root entries: bound to their REF in the root package when its form set is present.
      c.ControlFlags &= ~kControlParsed;
      auto bound = run_.RootBindings.find((UINT32)question);
      if (question != 0 && bound != run_.RootBindings.end()) {
        c.QuestionOpcode = bound->second.first;
        c.HiiHandle = bound->second.second;
      } else if (c.ControlType == (UINT16)ControlType::None) {
        c.HiiHandle = run_.RootHandle;
      }
    } else if (Record != nullptr) {
      // Stored offsets become pointers into the live package; anything outside it none.
      const UINT64 base = (UINT64)(UINTN)Record->FormPackage.data();
      c.HiiHandle = Record->HiiHandle;
      if (question != 0) c.QuestionOpcode = PointerInto(*Record, base, question);
      if (chain != 0) c.ConditionChain = PointerInto(*Record, question ? c.QuestionOpcode : base, chain);
      if (question != 0 && c.QuestionOpcode == 0) c.ConditionChain = 0;
      // A check box stored as a one-of takes its own type from the live question.
      const UINT8 *live = (const UINT8 *)(UINTN)c.QuestionOpcode;
      if (live != nullptr && IfrOpCode(live) == EFI_IFR_CHECKBOX_OP && c.ControlType == (UINT16)ControlType::OneOf) {
        c.ControlType = (UINT16)CheckBoxTypeOf(live, PackageEnd(*Record));
      }
      if (c.VariableIndex < gForms.Builders.Variables.size()) {
        SetupVariable &v = gForms.Builders.Variables[c.VariableIndex];
        if (v.HiiHandle == 0) v.HiiHandle = Record->HiiHandle;
      }
    }
    offsets.push_back(at);
  }
  if (PageIndex == 0) {
    gForms.Builders.RootHead = head;
    gForms.Builders.RootControls = offsets;
    return;
  }
  head.ControlCount = (UINT32)offsets.size();
  // A page without controls keeps one spare offset: a copy of the first static control's head
  // and value slots, so a reader of the page's first record finds a whole control.
  UINT32 spare = 0;
  const ByteSpan &data = st.ControlData;
  const bool empty = offsets.empty() && data.Data != nullptr && data.Size >= sizeof(SetupControl);
  if (empty) {
    SetupControl first;
    std::memcpy(&first, data.Data, sizeof(first));
    const UINTN size = sizeof(SetupControl) + 2 * (UINTN)first.ValueWidth;
    if (size <= data.Size) spare = AppendControlData(data.Data, size);
  }
  std::vector<UINT8> bytes(sizeof(SetupPage) + 4 * std::max<UINTN>(offsets.size(), empty ? 1 : 0));
  if (empty) std::memcpy(bytes.data() + sizeof(SetupPage), &spare, 4);
  std::memcpy(bytes.data(), &head, sizeof(head));
  if (!offsets.empty()) std::memcpy(bytes.data() + sizeof(head), offsets.data(), 4 * offsets.size());
  gForms.Builders.Pages.push_back(std::move(bytes));
  if (Record != nullptr) AddExtraRootEntry(gForms.Builders.Pages.size(), head);
}

VOID Merger::AddExtraRootEntry(UINTN PageId, const SetupPage &Head) {
  const FormSetRecord *set = FormSetAt(gForms.StaticTables, Head.FormSetIndex);
  if (set == nullptr || gMerge.ExtraRootEntries >= kExtraRootRefCount) return;
  for (const ExtraRootEntry &row : kExtraRootEntries) {
    if (row.FormId != Head.FormId || (row.HiiHandle != 0 && row.HiiHandle != Head.HiiHandle) ||
        !(row.FormSetGuid == set->FormSetGuid)) {
      continue;
    }
    TableBuilders &b = gForms.Builders;
    if (gForms.RootEntryCount == kRootEntriesBeforeGap) {
      b.RootControls.push_back(0);
      b.RootControls.push_back(0);
    }
    HiiHandleRecord &root = Root();
    const UINTN extraBase = root.FormPackage.size() - kRootRefSize * kExtraRootRefCount;
    UINT8 *ref = root.FormPackage.data() + extraBase + kRootRefSize * gMerge.ExtraRootEntries++;
    PutRef(ref, Head.TitleStringId, 0, Head.FormId);
    SetupControl entry{};
    entry.HiiHandle = Head.HiiHandle;
    entry.ControlType = (UINT16)ControlType::Submenu;
    entry.PageIndex = 0;
    entry.DestinationPageId = (UINT16)PageId;
    entry.ControlFlags = kControlParsed;
    entry.QuestionOpcode = (UINT64)(UINTN)ref;
    entry.PromptStringId = Head.TitleStringId;
    b.RootControls.push_back(AppendControlData((const UINT8 *)&entry, sizeof(entry)));
    ++gForms.RootEntryCount;
    return;
  }
}

UINT64 Merger::ParseRemaining() {
  UINT64 parsed = 0;
  for (UINTN i = 0; i < gForms.HiiHandles.size(); ++i) {
    HiiHandleRecord &record = gForms.HiiHandles[i];
    if (record.Parsed || i == gMerge.RootRecord) continue;
    if (ParseFormSet(record) == EFI_SUCCESS && !record.FormPackage.empty()) {
      record.Counted = true;
      ++parsed;
    }
  }
  return parsed;
}

EFI_STATUS Merger::Run() {
  // A merge over merged tables rebuilds the variable list: the cache follows its records.
  const bool remerge = gMerge.RunTimeTables;
  std::vector<SetupVariable> previous;
  if (remerge) {
    for (UINTN i = 0; i < VariableCount(gForms.Tables); ++i) {
      SetupVariable record{};
      if (const SetupVariable *at = VariableAt(gForms.Tables, i)) std::memcpy(&record, at, sizeof(record));
      previous.push_back(record);
    }
    ResetEngineTables();
  }
  EFI_STATUS status = RegisterPackageNotifications();
  if (EFI_ERROR(status)) return status;
  status = CollectPackageLists();
  if (EFI_ERROR(status)) return status;
  BuildRootPackage();
  IndexForms();
  BindRootEntries();
  AppendStaticRecords();
  CopyStaticPages();
  const UINT64 dynamic = ParseRemaining();
  WriteDynamicPageCount(dynamic);
  RefreshWorkingVariable(kDynamicPageCountVariableIndex);

  status = JoinBuilderTables();
  if (EFI_ERROR(status)) return status;
  gMerge.RunTimeTables = true;
  if (remerge) {
    status = ReindexVariableCache(previous);
    if (EFI_ERROR(status)) return status;
  }
  GrowVariableCache();
  ResolveCrossReferences();
  RegisterRefreshEvents();
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS MergeHiiDatabase() {
  Merger merger;
  const EFI_STATUS status = merger.Run();
  if (!EFI_ERROR(status)) ReportMergedTables();
  return status;
}

VOID ResetEngineTables() {
  CloseRefreshEvents(0);
  UnregisterPackageNotifications();
  ReleaseOpcodeCopies();
  gForms.Builders = {};
  gForms.Joined = {};
  gForms.HiiHandles.clear();
  gForms.StaticPageFormSets.clear();
  gForms.RootEntryCount = 0;
  gForms.Tables = gForms.StaticTables;
  gMerge.ExtraRootEntries = 0;
  gMerge.RunTimeTables = false;
  gMerge.ReparseMode = false;
  gMerge.RemovedPackageList = 0;
}

VOID ReleaseMergedTables() { ResetEngineTables(); }

EFI_STATUS ListPackageListHandles(std::vector<UINT64> *Handles) {
  Handles->clear();
  if (gMerge.BrowserRunning) {
    *Handles = gMerge.BrowserHandles;
    return EFI_SUCCESS;
  }
  EFI_HII_DATABASE_PROTOCOL *db = Database();
  if (db == nullptr) return EFI_NOT_FOUND;
  std::vector<EFI_HII_HANDLE> buffer(16);
  for (UINTN attempt = 0; attempt < kMaxListAttempts; ++attempt) {
    UINTN size = buffer.size() * sizeof(EFI_HII_HANDLE);
    const EFI_STATUS status = db->ListPackageLists(db, EFI_HII_PACKAGE_TYPE_ALL, nullptr, &size, buffer.data());
    if (status == EFI_BUFFER_TOO_SMALL) {
      const EFI_STATUS grown = ResizeOrFail(buffer, size / sizeof(EFI_HII_HANDLE) + 1);
      if (EFI_ERROR(grown)) return grown;
      continue;
    }
    if (EFI_ERROR(status)) return status;
    for (UINTN i = 0; i < size / sizeof(EFI_HII_HANDLE) && i < buffer.size(); ++i) {
      Handles->push_back((UINT64)(UINTN)buffer[i]);
    }
    return EFI_SUCCESS;
  }
  return EFI_BUFFER_TOO_SMALL;
}

namespace {

// The forms package of an exported package list, copied out; false when the list holds none
// or is malformed.
bool CopyFormPackage(const UINT8 *List, UINTN Size, std::vector<UINT8> *Package) {
  UINT32 listLength;
  std::memcpy(&listLength, List + sizeof(EFI_GUID), 4);
  const UINTN end = std::min<UINTN>(listLength, Size);
  for (UINTN at = kPackageListHeaderSize; at + sizeof(EFI_HII_PACKAGE_HEADER) <= end;) {
    const UINT8 *p = List + at;
    const UINT32 length = HiiPackageLength(p);
    if (length < sizeof(EFI_HII_PACKAGE_HEADER) || length > end - at) return false;
    if (HiiPackageType(p) == EFI_HII_PACKAGE_END) return false;
    if (HiiPackageType(p) == EFI_HII_PACKAGE_FORMS) {
      const UINT8 *op = p + sizeof(EFI_HII_PACKAGE_HEADER);
      if (!IfrOpcodeFits(op, p + length) || IfrOpCode(op) != EFI_IFR_FORM_SET_OP) return false;
      return !EFI_ERROR(AssignOrFail(*Package, p, p + length));
    }
    at += length;
  }
  return false;
}

bool PackageListExport::Fit(UINTN Size) {
  if (Block != nullptr && Capacity >= Size) return true;
  Release();
  if (gBS == nullptr || EFI_ERROR(gBS->AllocatePool(EfiBootServicesData, Size, &Block)) || Block == nullptr) {
    Block = nullptr;
    return false;
  }
  Capacity = Size;
  return true;
}

VOID PackageListExport::Release() {
  FreeAndClear(&Block);
  Capacity = 0;
}

UINTN ExportedListSize(UINT64 Handle) {
  EFI_HII_DATABASE_PROTOCOL *db = Database();
  if (db == nullptr || Handle == 0) return 0;
  UINTN size = 0;
  const EFI_STATUS status = db->ExportPackageLists(db, (EFI_HII_HANDLE)(UINTN)Handle, &size, nullptr);
  return status == EFI_BUFFER_TOO_SMALL && size >= kPackageListHeaderSize ? size : 0;
}

bool ExportFormPackage(UINT64 Handle, std::vector<UINT8> *Package, PackageListExport *Export) {
  Package->clear();
  EFI_HII_DATABASE_PROTOCOL *db = Database();
  if (db == nullptr || Handle == 0 || gBS == nullptr) return false;
  const UINTN size = ExportedListSize(Handle);
  // The whole list (strings of every language included) is exported straight into the pool
  // block and read there: no zero-filled buffer first, and no probe of the same size.
  if (size == 0 || !Export->Fit(size)) return false;
  UINTN exported = size;
  const EFI_STATUS status =
      db->ExportPackageLists(db, (EFI_HII_HANDLE)(UINTN)Handle, &exported, (EFI_HII_PACKAGE_LIST_HEADER *)Export->Block);
  return !EFI_ERROR(status) && exported <= size && exported >= kPackageListHeaderSize &&
         CopyFormPackage((const UINT8 *)Export->Block, exported, Package);
}

}  // namespace

bool FindFormPackage(UINT64 Handle, std::vector<UINT8> *Package) {
  PackageListExport list;
  const bool found = ExportFormPackage(Handle, Package, &list);
  list.Release();
  return found;
}

VOID ReadFormSetClassExtension(HiiHandleRecord &Record) {
  Record.Class = 0;
  Record.SubClass = 0;
  WalkFormSetScope(Record, [&](const UINT8 *p, UINTN) {
    ReadClassExtensionOp(p, Record);
    return false;
  });
}

bool FormSetGuidOfRecord(const HiiHandleRecord &Record, EFI_GUID *Guid) {
  const UINT8 *op = FormSetOpcode(Record);
  return op != nullptr && IfrField(op, 2, Guid);
}

INTN FindHiiHandleIndex(const EFI_GUID &Guid, UINT16 Class, UINT16 SubClass, UINT16 FormId) {
  for (UINTN i = 0; i < gForms.HiiHandles.size(); ++i) {
    if (i == gMerge.RootRecord) continue;
    const HiiHandleRecord &r = gForms.HiiHandles[i];
    EFI_GUID guid;
    if (r.FormPackage.empty() || !FormSetGuidOfRecord(r, &guid) || !(guid == Guid)) continue;
    if (r.Class != Class || r.SubClass != SubClass) continue;
    if (HoldsForm(r, FormId)) return (INTN)i;
  }
  return -1;
}

bool IsLivePage(const SetupPage *Page) {
  return Page != nullptr && Page->HiiHandle != 0 && Page->HiiHandle != kDroppedPageHandle;
}

EFI_STATUS FindPageByGuidAndForm(const EFI_GUID &Guid, UINT16 FormId, UINT16 *PageId) {
  const EngineTables &t = gForms.Tables;
  for (UINTN i = 0; i < PageCount(t); ++i) {
    const SetupPage *page = PageAt(t, i);
    if (!IsLivePage(page) || page->FormId != FormId) continue;
    const FormSetRecord *set = FormSetAt(t, page->FormSetIndex);
    if (set != nullptr && set->FormSetGuid == Guid) {
      *PageId = (UINT16)i;
      return EFI_SUCCESS;
    }
  }
  return EFI_INVALID_PARAMETER;
}

EFI_STATUS WriteDynamicPageCount(UINT64 Count) {
  if (gRT == nullptr) return EFI_NOT_READY;
  EFI_GUID guid = kDynamicPageCountGuid;
  return gRT->SetVariable(const_cast<CHAR16 *>(kDynamicPageCountName), &guid, EFI_VARIABLE_BOOTSERVICE_ACCESS,
                          sizeof(Count), &Count);
}

UINT64 ReadDynamicPageCount() {
  if (gRT == nullptr) return 0;
  EFI_GUID guid = kDynamicPageCountGuid;
  UINT64 count = 0;
  UINTN size = sizeof(count);
  UINT32 attributes = 0;
  if (EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(kDynamicPageCountName), &guid, &attributes, &size, &count)) ||
      size != sizeof(count)) {
    return 0;
  }
  return count;
}

}  // namespace vexo
