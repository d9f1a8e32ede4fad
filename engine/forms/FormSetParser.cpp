/*
 * Turns one HII forms package into pages, control records, variables and root entries in
 * gForms.Builders. Run walks the form-set level; StartFormSet gives the forms their page ids in
 * advance, because a REF may name a form further on. StartPage then builds each page:
 * ParseFormOpcodes walks the statements and BuildControl writes the records. Pages and records
 * left by a removed package list are filled again where they match. The controls keep raw pointers
 * into the record's FormPackage, so that buffer must not move while they are in use.
 */
#include "engine/forms/FormSetParser.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/cache/VariableStores.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/IfrWalk.h"

namespace vexo {
namespace {

// One form of the form set being parsed. PageId stays 0 for a form that a REF names but the
// package does not declare, and ParentPageId is 0 when no REF gives it a parent.
struct FormTableEntry {
  UINT16 FormId;
  UINT16 ParentPageId;
  UINT16 PageId;
};

// Ties a varstore id, which has a meaning only within its package list, to an index in
// Builders.Variables.
struct VarStoreMapNode {
  UINT32 VarStoreId;
  UINT16 VariableIndex;
  UINT64 HiiHandle;
};

// A page while its form is walked. The offsets gather here because the control count, which the
// stored head carries, is known only at the end.
struct PageBuild {
  SetupPage Head{};
  std::vector<UINT32> Offsets;
};

struct DefaultValue {
  UINT16 StoreId;
  std::vector<UINT8> Bytes;
};

// What a question's scope says about its value and flags.
struct QuestionScope {
  UINT32 VariableIndex = kNoVariableIndex;
  // In bytes. When the question itself sets no width, the first readable DEFAULT does.
  UINTN Width = 0;
  UINT8 QuestionFlags = 0;
  // Tells a question whose flags are 0 from a statement that has no question flags at all.
  bool HasQuestionFlags = false;
  std::vector<UINT8> Manufacturing;
  std::vector<UINT8> Standard;
  std::vector<DefaultValue> Stores;
  UINT32 Flags = 0;          // control flags other than the question-flag bits
  INTN Refresh = -1;         // refresh byte, -1 when none was set
  bool ReadOnly = false;     // a LOCKED inside the scope
  bool PendingCheck = false; // an INCONSISTENT_IF or NO_SUBMIT_IF inside the scope
  bool BoardExtension = false;
  bool StorageExpression = false;
  UINT16 DevicePath = 0;     // string id of a VARSTORE_DEVICE in the scope
};

const EFI_GUID kDriverHealth = EFI_HII_DRIVER_HEALTH_FORMSET_GUID;
const EFI_GUID kUserCredential = EFI_HII_USER_CREDENTIAL_FORMSET_GUID;

// Src need not be terminated: copying ends at a zero byte, after Max bytes, or when Dest has room
// for the terminator alone. Dest must hold kSetupVariableNameChars characters.
void CopyAsciiName(CHAR16 *Dest, const UINT8 *Src, UINTN Max) {
  UINTN i = 0;
  for (; i + 1 < kSetupVariableNameChars && i < Max && Src[i] != 0; ++i) Dest[i] = Src[i];
  Dest[i] = 0;
}

// Two names that fill the array without a terminator can still be equal. A shorter literal such as
// u"Setup" is not read past its end, since the loop stops at the first difference or shared zero.
bool NameEquals(const CHAR16 *A, const CHAR16 *B) {
  for (UINTN i = 0; i < kSetupVariableNameChars; ++i) {
    if (A[i] != B[i]) return false;
    if (A[i] == 0) return true;
  }
  return true;
}

// The slot grows but does not shrink. It is cleared first, so a 1-byte value stored over a 4-byte
// one leaves no old high bytes behind.
void StoreValue(std::vector<UINT8> &Slot, const UINT8 *Bytes, UINTN Width) {
  if (Slot.size() < Width) Slot.resize(Width, 0);
  std::fill(Slot.begin(), Slot.end(), 0);
  std::memcpy(Slot.data(), Bytes, Width);
}

// The parse of one package list. The members are the state of a single Run, and the results go
// straight into gForms.Builders, so a parse that fails midway leaves the pages and variables it
// had already added.
class FormSetParser {
 public:
  explicit FormSetParser(HiiHandleRecord &Record) : record_(Record), handle_(Record.HiiHandle) {}

  EFI_STATUS Run();

 private:
  // Page ids count from 1: page N is Builders.Pages[N - 1].
  UINT16 NextPageId() const { return (UINT16)(gForms.Builders.Pages.size() + 1); }
  EFI_STATUS WalkFormSetLevel(const UINT8 *Pos);
  EFI_STATUS StartFormSet(const UINT8 *Op);
  EFI_STATUS StartPage(const UINT8 *Op, const UINT8 **Next);
  const UINT8 *ParseFormOpcodes(const UINT8 *Pos, PageBuild &Page, bool Nested, EFI_STATUS *Status);
  EFI_STATUS BuildControl(const UINT8 *Op, ControlType Type, const UINT8 *Chain, bool Nested, PageBuild &Page);
  EFI_STATUS ParseQuestionScope(const UINT8 *Op, const UINT8 *Chain, bool Nested, QuestionScope *Out);
  VOID ReadDefault(const UINT8 *Op, QuestionScope *Out);
  VOID RegisterVarStore(const UINT8 *Op);
  UINT32 ResolveVariableIndex(UINT16 VarStoreId, const UINT8 *Op, UINTN Width);
  bool IsShownFormSet(const UINT8 *Op, UINT8 Flags) const;
  UINT32 AppendVariableRecord(const SetupVariable &Variable);
  UINT16 FindOrAddFormSetRecord();
  VOID BuildFormTable(const UINT8 *FormSet, UINT16 FirstPageId);
  UINT16 FindPageOfForm(UINT16 FormId) const;
  UINT32 AppendControlRecord(const std::vector<UINT8> &Bytes);
  UINT16 DroppedPageFor(UINT16 FormId) const;
  VOID FreePageControls(UINT16 PageId);
  VOID AddRootEntry();

  HiiHandleRecord &record_;
  UINT64 handle_;
  // One past the last opcode byte of the package; Run sets it before the walk starts.
  const UINT8 *end_ = nullptr;
  EFI_GUID formSetGuid_{};
  UINT16 formSetTitle_ = 0;
  UINT16 class_ = 0;
  UINT16 subClass_ = 0;
  std::vector<VarStoreMapNode> varStores_;
  std::vector<FormTableEntry> formTable_;
  // The outermost condition open around the forms at form-set level, or nullptr.
  const UINT8 *formSetCondition_ = nullptr;
  // True while no form-set-level condition is open, so that the next one met is the outermost.
  bool armed_ = true;
  // Set by a LOCKED opcode: the controls built after it on the same page become read-only.
  // StartPage clears it.
  bool locked_ = false;
  // Running sum of what IfrSkipScope counted inside the controls already passed on this page.
  UINT16 enclosedCount_ = 0;
  UINT32 pageFlags_ = 0;  // flags of the page under construction
  UINT16 firstPageId_ = 0;  // page of the form set's first form, the one its root entry opens
  UINT16 currentPageId_ = 0;  // page under construction
  bool firstPageReused_ = false;
  // Control records of the dropped pages this parse reuses: (offset, record size).
  std::vector<std::pair<UINT32, UINTN>> freeControls_;
  std::vector<UINT16> reusedPages_;  // dropped pages the form table gave to forms, not yet filled
  // An error that does not stop the walk. Run returns it when the walk itself succeeded.
  EFI_STATUS result_ = EFI_SUCCESS;
};

EFI_STATUS FormSetParser::Run() {
  const std::vector<UINT8> &package = record_.FormPackage;
  if (package.size() < sizeof(EFI_HII_PACKAGE_HEADER) || HiiPackageType(package.data()) != EFI_HII_PACKAGE_FORMS) {
    return EFI_UNSUPPORTED;
  }
  // The smaller of the header's length and the bytes held, so a header that claims too much cannot
  // lead the walk out of the vector.
  const UINTN length = std::min<UINTN>(HiiPackageLength(package.data()), package.size());
  if (length < sizeof(EFI_HII_PACKAGE_HEADER)) return EFI_UNSUPPORTED;
  end_ = package.data() + length;
  const EFI_STATUS status = WalkFormSetLevel(package.data() + sizeof(EFI_HII_PACKAGE_HEADER));
  // Set after a failed walk too, but not for a package that was turned away above.
  record_.Parsed = true;
  return EFI_ERROR(status) ? status : result_;
}

// Walks the opcodes around the forms. A form is handed whole to StartPage, so the scope stack
// holds only what was opened at this level, and the END that closes the form set ends the walk.
EFI_STATUS FormSetParser::WalkFormSetLevel(const UINT8 *Pos) {
  struct Scope {
    UINT8 Op;
    bool FormSetCondition;
  };
  std::vector<Scope> scopes;
  while (Pos < end_) {
    if (!IfrOpcodeFits(Pos, end_)) return EFI_INVALID_PARAMETER;
    const UINT8 op = IfrOpCode(Pos);
    switch (op) {
      case EFI_IFR_FORM_SET_OP: {
        // A form set that is not to be shown stops here with EFI_ABORTED, before anything has been
        // added to the tables.
        const EFI_STATUS status = StartFormSet(Pos);
        if (EFI_ERROR(status)) return status;
        if (IfrOpScope(Pos)) scopes.push_back({op, false});
        break;
      }
      case EFI_IFR_SUPPRESS_IF_OP:
      case EFI_IFR_GRAY_OUT_IF_OP:
      case EFI_IFR_DISABLE_IF_OP: {
        // Only the outermost condition is kept. EvaluateControlState walks inward from the start
        // of a control's chain and meets the nested ones by itself.
        const bool becomes = armed_;
        if (becomes) {
          armed_ = false;
          formSetCondition_ = Pos;
        }
        if (IfrOpScope(Pos)) scopes.push_back({op, becomes});
        break;
      }
      case EFI_IFR_VARSTORE_OP:
      case EFI_IFR_VARSTORE_NAME_VALUE_OP:
      case EFI_IFR_VARSTORE_EFI_OP:
        RegisterVarStore(Pos);
        break;
      case EFI_IFR_GUID_OP: {
        EFI_GUID guid;
        UINT8 extension;
        UINT16 value;
        // The class and subclass must be known before the first form, because StartPage looks up
        // the form-set record by them.
        if (IfrField(Pos, 2, &guid) && guid == EFI_IFR_TIANO_GUID && IfrField(Pos, 18, &extension) &&
            IfrField(Pos, 19, &value)) {
          if (extension == EFI_IFR_EXTEND_OP_CLASS) class_ = value;
          if (extension == EFI_IFR_EXTEND_OP_SUBCLASS) subClass_ = value;
        }
        if (IfrOpScope(Pos)) scopes.push_back({op, false});
        break;
      }
      case EFI_IFR_END_OP: {
        // An END with no open scope is passed over.
        if (scopes.empty()) break;
        const Scope closed = scopes.back();
        scopes.pop_back();
        // The condition no longer covers the forms that follow, and the next one may take its
        // place.
        if (closed.FormSetCondition) {
          armed_ = true;
          formSetCondition_ = nullptr;
        }
        if (closed.Op == EFI_IFR_FORM_SET_OP) {
          formTable_.clear();
          return EFI_SUCCESS;
        }
        break;
      }
      case EFI_IFR_FORM_MAP_OP:
      case EFI_IFR_FORM_OP: {
        const UINT8 *next = nullptr;
        const EFI_STATUS status = StartPage(Pos, &next);
        if (EFI_ERROR(status)) return status;
        // StartPage returned the position after the form's END, so the step at the bottom of the
        // loop must not run.
        Pos = next;
        continue;
      }
      default:
        if (IfrOpScope(Pos)) scopes.push_back({op, false});
        break;
    }
    Pos = IfrNext(Pos);
  }
  return EFI_SUCCESS;
}

// A form set of the platform-setup or driver-health class (any of the up to three class GUIDs
// it carries), or one that Form Browser 2 was asked to show by its driver, whatever its class.
bool FormSetParser::IsShownFormSet(const UINT8 *Op, UINT8 Flags) const {
  // The count sits in the low bits of the flags byte. The GUIDs follow the fixed part of the
  // opcode at bytes 23, 39 and 55; one that does not fit in the opcode ends the search.
  const UINTN classes = Flags & EFI_IFR_FORM_SET_CLASS_GUID_COUNT;
  for (UINTN i = 0; i < classes; ++i) {
    EFI_GUID classGuid;
    if (!IfrField(Op, 23 + sizeof(EFI_GUID) * i, &classGuid)) break;
    if (classGuid == EFI_HII_PLATFORM_SETUP_FORMSET_GUID || classGuid == kDriverHealth) return true;
  }
  // A request that leaves the GUID at EFI_GUID{} accepts every form set. formSetGuid_ must already
  // be read from the opcode, as StartFormSet does.
  return gForms.BrowserShowsFormSet &&
         (gForms.BrowserFormSetGuid == EFI_GUID{} || gForms.BrowserFormSetGuid == formSetGuid_);
}

EFI_STATUS FormSetParser::StartFormSet(const UINT8 *Op) {
  UINT8 flags = 0;
  if (!IfrField(Op, 2, &formSetGuid_) || !IfrField(Op, 18, &formSetTitle_) || !IfrField(Op, 22, &flags)) {
    return EFI_INVALID_PARAMETER;
  }
  if (!IsShownFormSet(Op, flags)) return EFI_ABORTED;

  // The form set's own "Setup" variable, or a placeholder, is varstore 0.
  UINT32 setupIndex = 0;
  // Questions that name varstore 0 without the package declaring it need a record to bind to, so
  // one is found or made before any form is parsed.
  if (!FindSetupVarStore(formSetGuid_, &setupIndex)) {
    SetupVariable placeholder{};
    placeholder.VariableGuid = formSetGuid_;
    std::memcpy(placeholder.Name, u"Setup", sizeof(u"Setup"));
    placeholder.Attributes = 7;
    // No store stands behind it (RTC date and time bind here): the save leaves it alone.
    placeholder.VariableFlags = kVariableNeverWritten;
    setupIndex = AppendVariableRecord(placeholder);
  }
  varStores_.push_back({0, (UINT16)setupIndex, handle_});
  // The order matters: BuildFormTable settles firstPageId_ and firstPageReused_, and AddRootEntry
  // reads both.
  BuildFormTable(Op, NextPageId());
  AddRootEntry();
  return EFI_SUCCESS;
}

VOID FormSetParser::AddRootEntry() {
  TableBuilders &b = gForms.Builders;
  // The entry the form set had before it was dropped leads to the same page again.
  for (UINT32 offset : b.RootControls) {
    // An old entry can fit only when the first form got its old page back. Offset 0 is a gap, not
    // a control, and the bound keeps the copy below inside the control data.
    if (!firstPageReused_ || offset == 0 || offset + sizeof(SetupControl) > b.Controls.size()) continue;
    SetupControl entry;
    std::memcpy(&entry, b.Controls.data() + offset, sizeof(entry));
    // A handle of 0 marks an entry whose package list was removed; one with a handle is still in
    // use. The destination page then shows whether it belonged to this form set.
    if (entry.HiiHandle != 0 || entry.ControlType != (UINT16)ControlType::Submenu ||
        entry.DestinationPageId != firstPageId_) {
      continue;
    }
    entry.HiiHandle = handle_;
    entry.ControlFlags = kControlParsed;
    std::memcpy(b.Controls.data() + offset, &entry, sizeof(entry));
    return;
  }
  // Two zero offsets leave a gap in the root list after the first kRootEntriesBeforeGap entries.
  // They are not counted, and the count goes up below.
  if (gForms.RootEntryCount == kRootEntriesBeforeGap) {
    b.RootControls.push_back(0);
    b.RootControls.push_back(0);
  }
  std::vector<UINT8> bytes(sizeof(SetupControl), 0);
  SetupControl entry{};
  entry.HiiHandle = handle_;
  entry.ControlType = (UINT16)ControlType::Submenu;
  entry.DestinationPageId = firstPageId_;
  entry.ControlFlags = kControlParsed;
  std::memcpy(bytes.data(), &entry, sizeof(entry));
  b.RootControls.push_back(AppendControlRecord(bytes));
  ++gForms.RootEntryCount;
}

VOID FormSetParser::BuildFormTable(const UINT8 *FormSet, UINT16 FirstPageId) {
  formTable_.clear();
  reusedPages_.clear();
  auto find = [&](UINT16 formId) -> FormTableEntry * {
    for (FormTableEntry &e : formTable_)
      if (e.FormId == formId) return &e;
    return nullptr;
  };
  // Pass 1: forms and REF targets; pass 2: page ids and parents, both over the form set's scope.
  UINT16 nextPage = FirstPageId;
  UINT16 firstFormId = 0;
  bool haveFirst = false;
  // Two passes are needed because a REF may come before the form it names, and because the second
  // pass must already know which form is the first.
  for (int pass = 0; pass < 2; ++pass) {
    UINT16 currentPage = 0;
    IfrWalkScope(FormSet, end_, [&](const UINT8 *p, UINTN) {
      const UINT8 op = IfrOpCode(p);
      UINT16 formId = 0;
      if ((op == EFI_IFR_FORM_OP || op == EFI_IFR_FORM_MAP_OP) && IfrField(p, 2, &formId)) {
        if (pass == 0) {
          if (find(formId) == nullptr) formTable_.push_back({formId, 0, 0});
          if (!haveFirst) firstFormId = formId, haveFirst = true;
        } else {
          // This cannot be nullptr: pass 0 visited the same opcodes and added each form and REF
          // target.
          FormTableEntry *e = find(formId);
          // A form id that occurs twice keeps the page of its first occurrence.
          if (e->PageId == 0) {
            // A form of this form set that was dropped with its package list takes its old page.
            const UINT16 dropped = DroppedPageFor(formId);
            e->PageId = dropped != 0 ? dropped : nextPage++;
            if (dropped != 0) reusedPages_.push_back(dropped);
          }
          currentPage = e->PageId;
        }
      } else if (op == EFI_IFR_REF_OP && IfrField(p, 13, &formId)) {
        if (pass == 0) {
          if (find(formId) == nullptr) formTable_.push_back({formId, 0, 0});
        } else if (formId != firstFormId && currentPage != 0) {
          FormTableEntry *e = find(formId);
          // A REF to its own form sets no parent, and among several forms that link to one, the
          // last in package order wins. The first form is left out above because it is the root of
          // the form set.
          if (e->PageId != currentPage) e->ParentPageId = currentPage;
        }
      }
      return false;
    });
  }
  // Parent cycles are cut by re-parenting to the first form's page.
  const FormTableEntry *first = haveFirst ? find(firstFormId) : nullptr;
  const UINT16 firstPage = first ? first->PageId : 0;
  firstPageId_ = firstPage != 0 ? firstPage : FirstPageId;
  // New pages are numbered from FirstPageId up, so a lower id is a page that existed before this
  // parse.
  firstPageReused_ = firstPage != 0 && firstPage < FirstPageId;
  for (FormTableEntry &e : formTable_) {
    UINT16 parent = e.ParentPageId;
    // Take pages 2 and 3 that link to each other. From page 2 the chain goes to 3 and back to 2,
    // so page 2 moves under the first page; page 3 then reaches the first page through 2. The step
    // limit ends a walk that runs into a cycle which does not contain the form it started from.
    for (UINTN steps = 0; parent != 0 && steps <= formTable_.size(); ++steps) {
      if (parent == e.PageId && e.PageId != 0) {
        e.ParentPageId = firstPage;
        break;
      }
      const FormTableEntry *up = nullptr;
      for (const FormTableEntry &c : formTable_)
        if (c.PageId == parent) up = &c;
      parent = up ? up->ParentPageId : 0;
    }
  }
}

// A form that is named by a REF but not declared is in the table with page 0, so 0 comes back for
// it and not kNoDestinationPage.
UINT16 FormSetParser::FindPageOfForm(UINT16 FormId) const {
  for (const FormTableEntry &e : formTable_)
    if (e.FormId == FormId) return e.PageId;
  return kNoDestinationPage;
}

UINT16 FormSetParser::FindOrAddFormSetRecord() {
  std::vector<FormSetRecord> &sets = gForms.Builders.FormSets;
  for (UINTN i = 0; i < sets.size(); ++i) {
    // All three fields must agree, so form sets that share a GUID but differ in class or subclass
    // keep separate records.
    if (sets[i].FormSetGuid == formSetGuid_ && sets[i].Class == class_ && sets[i].SubClass == subClass_) return (UINT16)i;
  }
  sets.push_back({formSetGuid_, class_, subClass_});
  return (UINT16)(sets.size() - 1);
}

// A page of the package list's form set and form that a removal dropped (no handle), past the
// precompiled pages and not yet taken by this parse; 0 when there is none.
UINT16 FormSetParser::DroppedPageFor(UINT16 FormId) const {
  const TableBuilders &b = gForms.Builders;
  const UINTN firstDynamic = std::max<UINTN>(PageCount(gForms.StaticTables), 1);
  for (UINTN id = firstDynamic; id <= b.Pages.size(); ++id) {
    const std::vector<UINT8> &bytes = b.Pages[id - 1];
    if (bytes.size() < sizeof(SetupPage)) continue;
    SetupPage head;
    std::memcpy(&head, bytes.data(), sizeof(head));
    // The form set's GUID is reached through the page's index, so the index is checked against the
    // record list before it is used.
    if (head.HiiHandle != 0 || head.FormId != FormId || head.FormSetIndex >= b.FormSets.size() ||
        !(b.FormSets[head.FormSetIndex].FormSetGuid == formSetGuid_)) {
      continue;
    }
    // The page's handle stays 0 until StartPage fills it, so the handle alone would let one page
    // be given to two forms.
    bool taken = false;
    for (const FormTableEntry &e : formTable_) taken |= e.PageId == id;
    if (!taken) return (UINT16)id;
  }
  return 0;
}

// The control records of a dropped page become free for records of the same size.
VOID FormSetParser::FreePageControls(UINT16 PageId) {
  TableBuilders &b = gForms.Builders;
  if (PageId == 0 || PageId > b.Pages.size()) return;
  std::vector<UINT8> &bytes = b.Pages[PageId - 1];
  if (bytes.size() < sizeof(SetupPage)) return;
  SetupPage head;
  std::memcpy(&head, bytes.data(), sizeof(head));
  for (UINTN j = 0; j < head.ControlCount && sizeof(SetupPage) + 4 * (j + 1) <= bytes.size(); ++j) {
    UINT32 offset;
    std::memcpy(&offset, bytes.data() + sizeof(SetupPage) + 4 * j, 4);
    // Offset 0 stands for no control, and a head outside the control data cannot be read for its
    // size.
    if (offset == 0 || offset + sizeof(SetupControl) > b.Controls.size()) continue;
    SetupControl c;
    std::memcpy(&c, b.Controls.data() + offset, sizeof(c));
    // The size comes from the old record's own fields. AppendControlRecord needs it exact, since a
    // record of another length would overlap its neighbour or leave a hole.
    const UINTN size = ControlRecordSize(c.ValueWidth, c.DefaultStoreCount);
    if (offset + size <= b.Controls.size()) freeControls_.push_back({offset, size});
  }
  // The page now lists no controls, so if the parse fails before the new page is stored, the old
  // one does not point at records that other controls have overwritten.
  head.ControlCount = 0;
  bytes.assign((const UINT8 *)&head, (const UINT8 *)(&head + 1));
}

// Takes the first free record of exactly this size, or else appends. It gives an offset and not a
// pointer, because the vector may move when it grows.
UINT32 FormSetParser::AppendControlRecord(const std::vector<UINT8> &Bytes) {
  std::vector<UINT8> &data = gForms.Builders.Controls;
  for (auto it = freeControls_.begin(); it != freeControls_.end(); ++it) {
    if (it->second != Bytes.size()) continue;
    const UINT32 offset = it->first;
    std::memcpy(data.data() + offset, Bytes.data(), Bytes.size());
    freeControls_.erase(it);
    return offset;
  }
  return AppendControlData(Bytes.data(), Bytes.size());
}

UINT32 FormSetParser::AppendVariableRecord(const SetupVariable &Variable) {
  std::vector<SetupVariable> &vars = gForms.Builders.Variables;
  if (vars.size() >= kMaxSupportedVariables && gForms.Services) {
    gForms.Services->ShowUnrecoverableError(u"Reached Vyn Maximum supported variables");
  }
  // The record of the same variable that a removal dropped is taken again.
  for (UINTN i = 0; i < vars.size(); ++i) {
    const SetupVariable &old = vars[i];
    // Taking the old place keeps the variable's index, so whatever still refers to it by index
    // finds the same variable.
    if (old.HiiHandle == kDroppedPageHandle && old.VariableGuid == Variable.VariableGuid &&
        old.VarStoreId == Variable.VarStoreId && old.NameStringId == Variable.NameStringId &&
        std::memcmp(old.Name, Variable.Name, sizeof(old.Name)) == 0) {
      vars[i] = Variable;
      return (UINT32)i;
    }
  }
  vars.push_back(Variable);
  return (UINT32)(vars.size() - 1);
}

// Reads one of the three varstore opcodes, whose fields lie at different offsets, then binds it to
// an existing record or adds a new one. Either way the id is mapped for this package list. An
// opcode too short for its fields is ignored.
VOID FormSetParser::RegisterVarStore(const UINT8 *Op) {
  SetupVariable v{};
  const UINT8 op = IfrOpCode(Op);
  const UINT8 length = IfrOpLength(Op);
  UINT16 id = 0;
  UINT16 size = 0;
  if (op == EFI_IFR_VARSTORE_OP) {
    if (!IfrField(Op, 2, &v.VariableGuid) || !IfrField(Op, 18, &id) || !IfrField(Op, 20, &size)) return;
    CopyAsciiName(v.Name, Op + EFI_IFR_VARSTORE_FIXED_SIZE, length - EFI_IFR_VARSTORE_FIXED_SIZE);
  } else if (op == EFI_IFR_VARSTORE_EFI_OP) {
    if (!IfrField(Op, 2, &id) || !IfrField(Op, 4, &v.VariableGuid) || !IfrField(Op, 20, &v.Attributes) ||
        !IfrField(Op, 24, &size)) {
      return;
    }
    if (length > EFI_IFR_VARSTORE_EFI_FIXED_SIZE) {
      CopyAsciiName(v.Name, Op + EFI_IFR_VARSTORE_EFI_FIXED_SIZE, length - EFI_IFR_VARSTORE_EFI_FIXED_SIZE);
    }
    v.VariableFlags = kVariableEfiVarStore;
  } else {
    if (!IfrField(Op, 2, &id) || !IfrField(Op, 4, &v.VariableGuid)) return;
    v.VariableFlags = kVariableNameValue;
  }
  v.VarStoreId = id;
  v.Size = size;
  v.HiiHandle = handle_;

  std::vector<SetupVariable> &vars = gForms.Builders.Variables;
  INTN taken = -1;
  for (UINTN i = 0; i < vars.size() && taken < 0; ++i) {
    const SetupVariable &r = vars[i];
    if (!(r.VariableGuid == v.VariableGuid)) continue;
    // A name/value store has no name in its opcode, so the GUID alone decides.
    if (op == EFI_IFR_VARSTORE_NAME_VALUE_OP) {
      taken = (INTN)i;
    } else if (NameEquals(r.Name, v.Name)) {
      // The same GUID and name are not enough to share a record. It must also be this package
      // list's own, record 0, one served by the UEFI variable services, or one without a handle
      // and with the same size. A store of another live package list thus gets a separate record.
      if (r.HiiHandle == handle_ || i == 0 || IsUefiServedVariable(i, r.VariableFlags) ||
          (r.HiiHandle == 0 && r.Size == size)) {
        taken = (INTN)i;
      }
    }
  }
  UINT32 index;
  if (taken >= 0) {
    SetupVariable &r = vars[(UINTN)taken];
    r.HiiHandle = handle_;
    r.VarStoreId = id;
    r.VariableFlags = v.VariableFlags;
    // A name/value opcode gives no size, and writing 0 would wipe out the size that a question had
    // set on the record.
    if (op != EFI_IFR_VARSTORE_NAME_VALUE_OP) r.Size = size;
    index = (UINT32)taken;
  } else {
    index = AppendVariableRecord(v);
  }
  varStores_.push_back({id, (UINT16)index, handle_});
}

UINT32 FormSetParser::ResolveVariableIndex(UINT16 VarStoreId, const UINT8 *Op, UINTN Width) {
  const VarStoreMapNode *node = nullptr;
  // The last match wins, so a varstore 0 that the package declares takes the place of the Setup
  // record mapped by StartFormSet.
  for (const VarStoreMapNode &n : varStores_)
    if (n.VarStoreId == VarStoreId && n.HiiHandle == handle_) node = &n;
  // Varstore id 0 with offset 0xFFFF, or a varstore the form set does not declare: a question
  // without storage, whose value only its driver's callback gives.
  if (VarStoreId == 0 && IfrFieldOr<UINT16>(Op, 10, 0) == 0xFFFF) return kNoVariableIndex;
  if (node == nullptr) return kNoVariableIndex;
  std::vector<SetupVariable> &vars = gForms.Builders.Variables;
  if (node->VariableIndex >= vars.size()) return kNoVariableIndex;
  const UINT32 index = node->VariableIndex;
  // For an ordinary store, bytes 10 and 11 of the question are an offset into the variable and the
  // record fits as it is. For a name/value store they are the string id of the value's name, and
  // each name needs its own record.
  if ((vars[index].VariableFlags & kVariableNameValue) == 0) return index;

  const UINT16 nameId = IfrFieldOr<UINT16>(Op, 10, 0);
  if (nameId == 0) return index;
  // The first name met goes into the store's own record. With names 5, 6 and 6 again, the first
  // question fills that record, the second adds a copy, and the third finds the copy in the loop
  // below.
  if (vars[index].NameStringId == 0 && vars[index].Name[0] == 0) {
    vars[index].NameStringId = nameId;
    vars[index].Size = (UINT16)Width;
    return index;
  }
  if (vars[index].NameStringId == nameId) return index;
  // Another name of the same store: a copy of the record under that name.
  for (UINTN i = 0; i < vars.size(); ++i) {
    if (vars[i].VariableGuid == vars[index].VariableGuid && vars[i].VarStoreId == VarStoreId &&
        vars[i].HiiHandle == handle_ && vars[i].NameStringId == nameId) {
      return (UINT32)i;
    }
  }
  SetupVariable copy = vars[index];
  copy.NameStringId = nameId;
  // An empty name makes BuildControl fetch the string for the new id instead of keeping the text
  // of the old one.
  copy.Name[0] = 0;
  copy.Size = (UINT16)Width;
  return AppendVariableRecord(copy);
}

// Builds one page: reads the head, settles the page id, walks the statements and only then stores
// the head with its control offsets. On an error no new page is stored and Next is not set.
EFI_STATUS FormSetParser::StartPage(const UINT8 *Op, const UINT8 **Next) {
  PageBuild page;
  SetupPage &head = page.Head;
  pageFlags_ = 0;
  UINT16 formId = 0;
  UINT16 title = 0;
  if (!IfrField(Op, 2, &formId)) return EFI_INVALID_PARAMETER;
  if (IfrOpCode(Op) == EFI_IFR_FORM_MAP_OP) {
    if (IfrOpLength(Op) < 22) return EFI_INVALID_PARAMETER;
    // Each method takes 18 bytes from byte 4 on: a title id, then a GUID. A 40-byte opcode holds
    // (40 - 4) / 18 = 2 methods, at bytes 4 and 22. The first title serves unless the standard
    // method is among them.
    const UINTN methods = (IfrOpLength(Op) - 4) / sizeof(EFI_IFR_FORM_MAP_METHOD);
    title = IfrFieldOr<UINT16>(Op, 4, 0);
    for (UINTN m = 0; m < methods; ++m) {
      EFI_GUID method;
      if (IfrField(Op, 4 + m * 18 + 2, &method) && method == EFI_HII_STANDARD_FORM_GUID) {
        title = IfrFieldOr<UINT16>(Op, 4 + m * 18, 0);
        pageFlags_ |= kPageStandardFormMap;
        break;
      }
    }
  } else if (!IfrField(Op, 4, &title)) {
    return EFI_INVALID_PARAMETER;
  }
  head.HiiHandle = handle_;
  head.FormSetIndex = FindOrAddFormSetRecord();
  head.FormId = formId;
  // The page the form table gave the form: a dropped page of it, or the next new one.
  head.PageId = FindPageOfForm(formId);
  // Only a dropped page the form table handed to this form is filled again, and only once.
  const auto slot = std::find(reusedPages_.begin(), reusedPages_.end(), head.PageId);
  const bool reused = slot != reusedPages_.end() && head.PageId >= 1 && head.PageId <= gForms.Builders.Pages.size();
  if (slot != reusedPages_.end()) reusedPages_.erase(slot);
  // A new page's id must match the place push_back will give it, since page ids are used as
  // positions in Pages.
  if (!reused) head.PageId = NextPageId();
  // The old records are freed before the walk so that the controls of this form can move into
  // them.
  if (reused) FreePageControls(head.PageId);
  currentPageId_ = head.PageId;
  for (const FormTableEntry &e : formTable_)
    if (e.PageId == head.PageId) head.ParentPageId = e.ParentPageId;
  head.TitleStringId = title;

  const bool precompiled = std::find(gForms.StaticPageFormSets.begin(), gForms.StaticPageFormSets.end(),
                                     formSetGuid_) != gForms.StaticPageFormSets.end();
  // Only the first form is the form set's top-level page; a form no REF reaches (a driver
  // routes there from a callback) keeps its own title and no parent.
  if (!precompiled && head.ParentPageId == 0 && head.PageId == firstPageId_) {
    // The root entry opens this page, so it shows the form set's title and not the form's.
    head.TitleStringId = formSetTitle_;
    pageFlags_ |= kPageDynamicTopLevel;
    const bool special = formSetGuid_ == kDriverHealth || formSetGuid_ == kUserCredential;
    if (!gForms.BrowserShowsFormSet) {
      // Outside a browser request a driver-health form set is still built, but the parse reports
      // EFI_ABORTED and the page gets no host.
      if (formSetGuid_ == kDriverHealth) {
        result_ = EFI_ABORTED;
      } else if (!special) {
        // An ordinary form set is hung below the host page for dynamic form sets, which becomes
        // its parent.
        pageFlags_ |= kPageHostedDynamic;
        head.ParentPageId = gForms.DynamicHostPageId;
      }
    } else {
      // A request without a GUID takes any form set but the two special ones, and one with a GUID
      // only that form set. The requested form set is shown directly, so its page loses the
      // top-level mark.
      const bool requested = IsZeroGuid(gForms.BrowserFormSetGuid) ? !special
                                                                     : formSetGuid_ == gForms.BrowserFormSetGuid;
      if (requested) pageFlags_ &= ~kPageDynamicTopLevel;
    }
  }

  EFI_STATUS status = EFI_SUCCESS;
  // Both belong to one page: without the reset a LOCKED in one form would make the next form
  // read-only as well.
  enclosedCount_ = 0;
  locked_ = false;
  const UINT8 *next = ParseFormOpcodes(IfrNext(Op), page, false, &status);
  if (EFI_ERROR(status)) return status;

  // The flags are stored after the walk because a MODAL_TAG inside the form can still add to them.
  head.PageFlags = pageFlags_;
  head.ControlCount = (UINT32)page.Offsets.size();
  std::vector<UINT8> bytes(sizeof(SetupPage) + 4 * page.Offsets.size());
  std::memcpy(bytes.data(), &head, sizeof(head));
  if (!page.Offsets.empty()) std::memcpy(bytes.data() + sizeof(head), page.Offsets.data(), 4 * page.Offsets.size());
  // A reused page is replaced in place, so the ids of the pages around it do not change.
  if (reused) gForms.Builders.Pages[head.PageId - 1] = std::move(bytes);
  else gForms.Builders.Pages.push_back(std::move(bytes));
  if (head.ControlCount >= kMaxPageControls && gForms.Services) {
    gForms.Services->ShowUnrecoverableError(u"Reached Vyn Maximum supported Controls");
  }
  *Next = next;
  return EFI_SUCCESS;
}

// A check box starts out as OneOf, and BuildControl settles its type after reading its scope. None
// still makes a record, while 0xFFFF makes none and the walk simply enters the opcode's scope.
ControlType ControlTypeOf(UINT8 Op) {
  switch (Op) {
    case EFI_IFR_SUBTITLE_OP: return ControlType::Subtitle;
    case EFI_IFR_TEXT_OP: return ControlType::Text;
    case EFI_IFR_ONE_OF_OP: case EFI_IFR_CHECKBOX_OP: return ControlType::OneOf;
    case EFI_IFR_NUMERIC_OP: return ControlType::Numeric;
    case EFI_IFR_PASSWORD_OP: return ControlType::Password;
    case EFI_IFR_ACTION_OP: return ControlType::Action;
    case EFI_IFR_RESET_BUTTON_OP: return ControlType::ResetButton;
    case EFI_IFR_REF_OP: return ControlType::Submenu;
    case EFI_IFR_NO_SUBMIT_IF_OP: return ControlType::NoSubmitIf;
    case EFI_IFR_INCONSISTENT_IF_OP: return ControlType::InconsistentIf;
    case EFI_IFR_RULE_OP: return ControlType::Rule;
    case EFI_IFR_DATE_OP: return ControlType::Date;
    case EFI_IFR_TIME_OP: return ControlType::Time;
    case EFI_IFR_STRING_OP: return ControlType::String;
    case EFI_IFR_ORDERED_LIST_OP: return ControlType::OrderedList;
    case EFI_IFR_LOCKED_OP: case EFI_IFR_MODAL_TAG_OP: return ControlType::None;
    default: return (ControlType)0xFFFF;  // no control
  }
}

// Walks statements up to the END of the enclosing scope, which is the form or, when Nested, a
// question, and returns the position after it. The scope of a finished control is skipped whole,
// because ParseQuestionScope has read it; conditions and subtitles that hold statements are
// entered. On an error it sets Status and returns end_.
const UINT8 *FormSetParser::ParseFormOpcodes(const UINT8 *Pos, PageBuild &Page, bool Nested, EFI_STATUS *Status) {
  std::vector<UINT8> scopes;
  const UINT8 *chain = nullptr;
  UINTN conditionDepth = 0;
  auto closeCondition = [&]() {
    // The chain starts at the outermost condition, so closing an inner one leaves it unchanged for
    // the controls that follow.
    if (conditionDepth > 0 && --conditionDepth == 0) chain = nullptr;
  };
  while (true) {
    if (!IfrOpcodeFits(Pos, end_)) {
      *Status = EFI_INVALID_PARAMETER;
      return end_;
    }
    const UINT8 op = IfrOpCode(Pos);
    if (op == EFI_IFR_END_OP) {
      if (scopes.empty()) return IfrNext(Pos);
      if (IsConditionOpcode(scopes.back())) closeCondition();
      scopes.pop_back();
      Pos = IfrNext(Pos);
      continue;
    }
    // A condition without a scope has no END to close it, so it must not raise the depth.
    const bool condition = IsConditionOpcode(op) && IfrOpScope(Pos);
    if (condition) {
      // When a condition encloses the form from outside, the chain starts there, so evaluation
      // covers both levels. A nested check starts at itself.
      if (conditionDepth == 0) chain = (!Nested && formSetCondition_ != nullptr) ? formSetCondition_ : Pos;
      ++conditionDepth;
    }
    switch (op) {
      case EFI_IFR_VARSTORE_OP:
      // A form can declare stores too, and they must be registered before the questions after them
      // are resolved.
      case EFI_IFR_VARSTORE_NAME_VALUE_OP:
      case EFI_IFR_VARSTORE_EFI_OP:
        RegisterVarStore(Pos);
        break;
      case EFI_IFR_LOCKED_OP:
        locked_ = true;
        break;
      case EFI_IFR_MODAL_TAG_OP:
        pageFlags_ |= kPageModal;
        break;
      default:
        break;
    }
    const ControlType type = ControlTypeOf(op);
    if (type != (ControlType)0xFFFF) {
      const EFI_STATUS status = BuildControl(Pos, type, chain, Nested, Page);
      if (EFI_ERROR(status)) {
        *Status = status;
        return end_;
      }
      // Statements inside a subtitle's scope become controls of their own, so that scope is
      // entered. An empty one is skipped like that of any other control.
      const bool openSubtitle = op == EFI_IFR_SUBTITLE_OP && IfrOpScope(Pos) && IfrOpcodeFits(IfrNext(Pos), end_) &&
                                IfrOpCode(IfrNext(Pos)) != EFI_IFR_END_OP;
      if (IfrOpScope(Pos) && type != ControlType::None && !openSubtitle) {
        UINTN inside = 0;
        const UINT8 *next = IfrSkipScope(Pos, end_, &inside);
        if (next == nullptr) {
          *Status = EFI_INVALID_PARAMETER;
          return end_;
        }
        enclosedCount_ = (UINT16)(enclosedCount_ + inside);
        // The skip went past the END of an INCONSISTENT_IF or NO_SUBMIT_IF, so the END branch
        // above will not see it and the depth has to go down here.
        if (condition) closeCondition();
        Pos = next;
        continue;
      }
    }
    if (IfrOpScope(Pos)) scopes.push_back(op);
    Pos = IfrNext(Pos);
  }
}

// Writes one control record. The head comes from the opcode's fixed fields and the values and
// flags from ParseQuestionScope; the packed record then goes to AppendControlRecord and its offset
// onto the page.
EFI_STATUS FormSetParser::BuildControl(const UINT8 *Op, ControlType Type, const UINT8 *Chain, bool Nested,
                                       PageBuild &Page) {
  const UINT8 op = IfrOpCode(Op);
  SetupControl head{};
  head.HiiHandle = handle_;
  head.ControlType = (UINT16)Type;
  head.PageIndex = currentPageId_;
  head.DestinationPageId = kNoDestinationPage;
  head.EnclosedOpcodeCount = enclosedCount_;
  if (op == EFI_IFR_RULE_OP) {
    // A rule has no question header; its one-byte rule id is kept in the same field.
    head.QuestionId = IfrFieldOr<UINT8>(Op, 2, 0);
  } else if (IsQuestionOpcode(op)) {
    head.QuestionId = IfrFieldOr<UINT16>(Op, 6, 0);
  }
  if (IsQuestionOpcode(op) || op == EFI_IFR_TEXT_OP || op == EFI_IFR_SUBTITLE_OP) {
    head.PromptStringId = IfrFieldOr<UINT16>(Op, 2, 0);
  }
  if (IsQuestionOpcode(op) || op == EFI_IFR_TEXT_OP) head.HelpStringId = IfrFieldOr<UINT16>(Op, 4, 0);
  if (op == EFI_IFR_REF_OP) {
    UINT16 formId;
    if (IfrField(Op, 13, &formId)) head.DestinationPageId = FindPageOfForm(formId);
    // The shortest REF ends after the form id at byte 14. Only one with at least 17 bytes holds a
    // target question id.
    if (IfrOpLength(Op) > 16) head.TargetQuestionId = IfrFieldOr<UINT16>(Op, 15, 0);
  }
  const bool check = Type == ControlType::InconsistentIf || Type == ControlType::NoSubmitIf;
  // A check has no question opcode: evaluation ends at the check itself, the last condition of its
  // chain. A rule's chain starts at the RULE opcode, whatever conditions surround it.
  head.QuestionOpcode = check ? 0 : (UINT64)(UINTN)Op;
  head.ConditionChain = (op == EFI_IFR_RULE_OP) ? (UINT64)(UINTN)Op : (UINT64)(UINTN)Chain;

  QuestionScope scope;
  const EFI_STATUS status = ParseQuestionScope(Op, Chain, Nested, &scope);
  if (EFI_ERROR(status)) return status;

  // The record keeps the width in 16 bits, and the value slots below must be laid out with the
  // same clamped number.
  const UINTN width = std::min<UINTN>(scope.Width, 0xFFFF);
  head.ValueWidth = head.StoredValueWidth = (UINT16)width;
  UINT32 flags = kControlParsed | scope.Flags;
  if (scope.HasQuestionFlags) {
    if (scope.QuestionFlags & EFI_IFR_FLAG_READ_ONLY) flags |= kControlReadOnly;
    if (scope.QuestionFlags & EFI_IFR_FLAG_CALLBACK) flags |= kControlInteractive;
    if (scope.QuestionFlags & EFI_IFR_FLAG_RESET_REQUIRED) flags |= kControlResetRequired;
  }
  if (scope.ReadOnly || locked_) flags |= kControlReadOnly;
  // The refresh byte occupies bits 8 to 15: a value of 5 becomes 0x500. At -1 the bits stay clear.
  if (scope.Refresh >= 0) flags |= (UINT32)scope.Refresh << 8;
  // Elsewhere than on a standard form-map page these expressions are not marked, so
  // EvaluateControlState does not run them.
  if ((pageFlags_ & kPageStandardFormMap) && scope.StorageExpression) flags |= kControlStorageExpressions;
  head.ControlFlags = flags;
  head.VariableIndex = scope.VariableIndex;
  if (op == EFI_IFR_CHECKBOX_OP) {
    // The GUID that makes it a board check box lies inside the scope, so the type could not be
    // settled earlier.
    head.ControlType = (UINT16)(scope.BoardExtension ? ControlType::BoardCheckBox : ControlType::CheckBox);
  }
  UINTN stores = std::min<UINTN>(scope.Stores.size(), 0xFF);
  head.DefaultStoreCount = (UINT8)stores;

  // After the head come the manufacturing value, the standard value and the default stores, each a
  // 2-byte id and a value. With width 2 and two stores the values take 2 + 2 + 2 * 4 = 12 bytes,
  // and store 1 starts 8 bytes after the head. The layout must match the slot functions in
  // EngineTables.h.
  std::vector<UINT8> bytes(ControlRecordSize(width, stores), 0);
  auto put = [&](UINTN at, const std::vector<UINT8> &value) {
    // A shorter value leaves zeros in the rest of its slot, and a longer one is cut so that it
    // cannot reach the next slot.
    const UINTN n = std::min(value.size(), width);
    if (n > 0) std::memcpy(bytes.data() + at, value.data(), n);
  };
  if (scope.DevicePath) head.DevicePathStringId = scope.DevicePath;
  std::memcpy(bytes.data(), &head, sizeof(head));
  put(sizeof(SetupControl), scope.Manufacturing);
  put(sizeof(SetupControl) + width, scope.Standard);
  for (UINTN i = 0; i < stores; ++i) {
    const UINTN at = sizeof(SetupControl) + 2 * width + i * (width + 2);
    std::memcpy(bytes.data() + at, &scope.Stores[i].StoreId, 2);
    put(at + 2, scope.Stores[i].Bytes);
  }
  Page.Offsets.push_back(AppendControlRecord(bytes));

  // A name/value variable still without a name takes the question's name string.
  std::vector<SetupVariable> &vars = gForms.Builders.Variables;
  if (head.VariableIndex < vars.size()) {
    SetupVariable &v = vars[head.VariableIndex];
    if ((v.VariableFlags & kVariableNameValue) && v.Name[0] == 0 && v.NameStringId != 0 && gForms.Services) {
      std::u16string name;
      if (gForms.Services->GetString(handle_, v.NameStringId, &name)) {
        // One character is held back for the terminator, so a longer string is cut.
        const UINTN n = std::min<UINTN>(name.size(), kSetupVariableNameChars - 1);
        std::memcpy(v.Name, name.data(), n * 2);
        v.Name[n] = 0;
      }
    }
  }

  if (scope.PendingCheck && !Nested && IfrOpScope(Op)) {
    // The checks inside a question's scope become controls of their own.
    EFI_STATUS nested = EFI_SUCCESS;
    const UINT8 *saved = formSetCondition_;
    formSetCondition_ = nullptr;
    // With Nested set, ParseQuestionScope raises no PendingCheck and this branch is closed, so the
    // recursion goes one level deep.
    ParseFormOpcodes(IfrNext(Op), Page, true, &nested);
    formSetCondition_ = saved;
    if (EFI_ERROR(nested)) return nested;
  }
  return EFI_SUCCESS;
}

// Gathers in one pass what a statement and the opcodes in its scope say about its value, defaults
// and flags. Fields that nothing sets keep the initial values of QuestionScope.
EFI_STATUS FormSetParser::ParseQuestionScope(const UINT8 *Op, const UINT8 *Chain, bool Nested, QuestionScope *Out) {
  if (!IfrOpcodeFits(Op, end_)) return EFI_INVALID_PARAMETER;
  auto visit = [&](const UINT8 *p) {
    const UINT8 op = IfrOpCode(p);
    // A scope can hold other questions, as a subtitle's does. Their width, store and flags must
    // not be taken for those of the statement asked about.
    const bool own = p == Op;
    switch (op) {
      case EFI_IFR_ONE_OF_OP:
      case EFI_IFR_NUMERIC_OP:
        if (!own) break;
        // The width is worked out before the store, because ResolveVariableIndex records it as the
        // size of a name/value variable.
        Out->Width = GetQuestionWidth(p);
        Out->VariableIndex = ResolveVariableIndex(IfrFieldOr<UINT16>(p, 8, 0), p, Out->Width);
        Out->QuestionFlags = IfrFieldOr<UINT8>(p, 12, 0);
        Out->HasQuestionFlags = true;
        if (op == EFI_IFR_NUMERIC_OP) Out->Refresh = 0;
        break;
      case EFI_IFR_CHECKBOX_OP: {
        if (!own) break;
        Out->Width = 1;
        Out->VariableIndex = ResolveVariableIndex(IfrFieldOr<UINT16>(p, 8, 0), p, 1);
        Out->QuestionFlags = IfrFieldOr<UINT8>(p, 12, 0);
        Out->HasQuestionFlags = true;
        const UINT8 boxFlags = IfrFieldOr<UINT8>(p, 13, 0);
        const UINT8 standard = (boxFlags & EFI_IFR_CHECKBOX_DEFAULT) ? 1 : 0;
        const UINT8 manufacturing = (boxFlags & EFI_IFR_CHECKBOX_DEFAULT_MFG) ? 1 : 0;
        // Both defaults are stored even when their flag is clear, so a box without default flags
        // defaults to 0 instead of having no default.
        StoreValue(Out->Standard, &standard, 1);
        StoreValue(Out->Manufacturing, &manufacturing, 1);
        Out->Refresh = 0;
        break;
      }
      case EFI_IFR_PASSWORD_OP:
      case EFI_IFR_STRING_OP:
      case EFI_IFR_ORDERED_LIST_OP:
      case EFI_IFR_DATE_OP:
      case EFI_IFR_TIME_OP: {
        if (!own) break;
        Out->Width = op == EFI_IFR_ORDERED_LIST_OP ? IfrFieldOr<UINT8>(p, 13, 0) : GetQuestionWidth(p);
        Out->VariableIndex = ResolveVariableIndex(IfrFieldOr<UINT16>(p, 8, 0), p, Out->Width);
        Out->QuestionFlags = IfrFieldOr<UINT8>(p, 12, 0);
        Out->HasQuestionFlags = true;
        if (op == EFI_IFR_DATE_OP || op == EFI_IFR_TIME_OP) {
          // A question backed by the clock changes by itself, so it gets the byte that a REFRESH
          // opcode with interval 1 would give.
          if ((IfrFieldOr<UINT8>(p, 13, 0) & EFI_QF_DATE_STORAGE) == QF_DATE_STORAGE_TIME) Out->Refresh = 5;
        }
        break;
      }
      case EFI_IFR_ACTION_OP:
        if (!own) break;
        Out->VariableIndex = ResolveVariableIndex(IfrFieldOr<UINT16>(p, 8, 0), p, 0);
        Out->QuestionFlags = IfrFieldOr<UINT8>(p, 12, 0);
        Out->HasQuestionFlags = true;
        if (FindSuppressQuestionId(Chain, p, end_) == 11) Out->Refresh = 1;
        break;
      case EFI_IFR_REF_OP:
        if (!own) break;
        Out->QuestionFlags = IfrFieldOr<UINT8>(p, 12, 0);
        Out->HasQuestionFlags = true;
        break;
      case EFI_IFR_ONE_OF_OPTION_OP: {
        const UINT8 flags = IfrFieldOr<UINT8>(p, 4, 0);
        const UINT8 type = IfrFieldOr<UINT8>(p, 5, 0xFF);
        UINT8 value[22] = {};
        UINTN width = 0;
        ExtractTypedValue(type, p + 6, p, end_, 0, &width, value);
        // An option whose value could not be read must not clear a default that another option has
        // set.
        if (width == 0) break;
        if (flags & EFI_IFR_OPTION_DEFAULT) StoreValue(Out->Standard, value, width);
        if (flags & EFI_IFR_OPTION_DEFAULT_MFG) StoreValue(Out->Manufacturing, value, width);
        break;
      }
      case EFI_IFR_LOCKED_OP:
        Out->ReadOnly = true;
        break;
      case EFI_IFR_REFRESH_OP: {
        const UINT8 interval = IfrFieldOr<UINT8>(p, 2, 0);
        // An interval of 51 gives 255, the most the flag byte can hold. From 52 on the product
        // would spill into the next flag bits, so it stays at 255.
        Out->Refresh = interval < 52 ? interval * 5 : 255;
        break;
      }
      case EFI_IFR_REFRESH_ID_OP:
        Out->Flags |= kControlRefreshEvent;
        break;
      case EFI_IFR_NO_SUBMIT_IF_OP:
      case EFI_IFR_INCONSISTENT_IF_OP:
        if (!own && !Nested) Out->PendingCheck = true;
        break;
      case EFI_IFR_DEFAULT_OP:
        ReadDefault(p, Out);
        break;
      case EFI_IFR_GUID_OP: {
        EFI_GUID guid;
        if (IfrField(p, 2, &guid) && guid == kBoardCheckBoxGuid) Out->BoardExtension = true;
        break;
      }
      case EFI_IFR_VARSTORE_DEVICE_OP:
        // The first device in the scope counts; later ones are ignored.
        if (Out->DevicePath == 0) Out->DevicePath = IfrFieldOr<UINT16>(p, 2, 0);
        break;
      case EFI_IFR_MAP_OP:
      case EFI_IFR_READ_OP:
      case EFI_IFR_WRITE_OP:
        Out->StorageExpression = true;
        break;
      default:
        break;
    }
  };
  // The statement itself goes first, so that its own width is known when a DEFAULT in its scope is
  // read.
  visit(Op);
  const UINT8 *after = IfrWalkScope(Op, end_, [&](const UINT8 *p, UINTN) {
    visit(p);
    return false;
  });
  // A scope that cannot be followed to its END inside the package makes the whole parse fail.
  return after != nullptr ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

// Reads one DEFAULT opcode: a store id at byte 2, a type at byte 4 and the value from byte 5. A
// default that cannot be read as a constant only sets the expression flag.
VOID FormSetParser::ReadDefault(const UINT8 *Op, QuestionScope *Out) {
  const UINT16 storeId = IfrFieldOr<UINT16>(Op, 2, 0);
  const UINT8 type = IfrFieldOr<UINT8>(Op, 4, 0xFF);
  if (IfrOpScope(Op) && type > EFI_IFR_TYPE_BUFFER) {
    Out->Flags |= kControlDefaultFromExpression;
    return;
  }
  // A buffer's length is not stored; it is what remains of the opcode. An opcode of 13 bytes holds
  // 8, and ExtractTypedValue caps it at 22.
  const UINTN asked = type == EFI_IFR_TYPE_BUFFER ? (IfrOpLength(Op) > 5 ? IfrOpLength(Op) - 5 : 0)
                                                  : (type == EFI_IFR_TYPE_REF ? sizeof(EFI_HII_REF) : 0);
  UINT8 value[22] = {};
  UINTN width = 0;
  ExtractTypedValue(type, Op + 5, Op, end_, asked, &width, value);
  if (width == 0) {
    Out->Flags |= kControlDefaultFromExpression;
    return;
  }
  // Actions and other statements without a width of their own take it from the first readable
  // default, so that BuildControl makes room for the value.
  if (Out->Width == 0) Out->Width = width;
  if (storeId == kStandardDefaultStoreId) StoreValue(Out->Standard, value, width);
  if (storeId == kManufacturingDefaultStoreId) StoreValue(Out->Manufacturing, value, width);
  // Standard and manufacturing defaults are listed here as well as in their own slots, so a search
  // by store id finds them too.
  Out->Stores.push_back({storeId, std::vector<UINT8>(value, value + width)});
}

}  // namespace

// The lowest index wins, and both spellings are tried because the comparison is case-sensitive.
// Index is left untouched when nothing is found.
bool FindSetupVarStore(const EFI_GUID &Guid, UINT32 *Index) {
  const std::vector<SetupVariable> &vars = gForms.Builders.Variables;
  for (UINTN i = 0; i < vars.size(); ++i) {
    if (vars[i].VariableGuid == Guid && (NameEquals(vars[i].Name, u"Setup") || NameEquals(vars[i].Name, u"setup"))) {
      *Index = (UINT32)i;
      return true;
    }
  }
  return false;
}

// Wraps the flags in an otherwise zeroed record, so that the decision stays with
// UsesUefiVariableServices and is not repeated here.
bool IsUefiServedVariable(UINTN VariableIndex, UINT32 VariableFlags) {
  SetupVariable record{};
  record.VariableFlags = VariableFlags;
  return UsesUefiVariableServices((UINT32)VariableIndex, &record);
}

// Finds a typed value in the opcode itself or, failing that, as a constant in its scope. A Width
// of 0 means there was none, and Buffer is then unchanged.
VOID ExtractTypedValue(UINT8 Type, const UINT8 *Value, const UINT8 *Op, const UINT8 *End, UINTN AskedWidth,
                       UINTN *Width, UINT8 Buffer[22]) {
  *Width = 0;
  UINTN width = 0;
  switch (Type) {
    case EFI_IFR_TYPE_NUM_SIZE_8: case EFI_IFR_TYPE_BOOLEAN: width = 1; break;
    case EFI_IFR_TYPE_NUM_SIZE_16: case EFI_IFR_TYPE_STRING: width = 2; break;
    case EFI_IFR_TYPE_NUM_SIZE_32: width = 4; break;
    case EFI_IFR_TYPE_NUM_SIZE_64: width = 8; break;
    case EFI_IFR_TYPE_TIME: width = 3; break;
    case EFI_IFR_TYPE_DATE: width = 4; break;
    // These types have no fixed size, so the caller's width is used, cut to the 22 bytes of
    // Buffer.
    case EFI_IFR_TYPE_BUFFER: case EFI_IFR_TYPE_REF: width = std::min<UINTN>(AskedWidth, 22); break;
    default: width = 0; break;
  }
  // The value must lie inside its opcode (and the package): a short opcode has no room for it.
  const UINT8 *opEnd = Op + IfrOpLength(Op);
  if (End != nullptr && End < opEnd) opEnd = End;
  // A 7-byte opcode with its value at byte 5 has 2 bytes available, so a 4-byte type is not copied
  // from it. A value that starts past the end has none.
  const UINTN available = Value >= Op && Value <= opEnd ? (UINTN)(opEnd - Value) : 0;
  if (Type != EFI_IFR_TYPE_OTHER && width > 0 && width <= available) {
    std::memcpy(Buffer, Value, width);
    *Width = width;
    return;
  }
  // The value lies in the scope: a VALUE expression that is one constant.
  if (!IfrOpScope(Op)) return;
  const UINT8 *value = IfrNext(Op);
  if (!IfrOpcodeFits(value, End) || IfrOpCode(value) != EFI_IFR_VALUE_OP) return;
  const UINT8 *constant = IfrNext(value);
  if (!IfrOpcodeFits(constant, End)) return;
  UINTN size = 0;
  switch (IfrOpCode(constant)) {
    case EFI_IFR_UINT8_OP: size = 1; break;
    case EFI_IFR_UINT16_OP: size = 2; break;
    case EFI_IFR_UINT32_OP: size = 4; break;
    case EFI_IFR_UINT64_OP: size = 8; break;
    default: return;
  }
  // The constant's bytes follow its 2-byte header. Its own size becomes the width, whatever Type
  // says, so a UINT8 constant gives a width of 1.
  if ((UINTN)IfrOpLength(constant) < 2 + size) return;
  std::memcpy(Buffer, constant + 2, size);
  *Width = size;
}

// Gives the same answer for a check box as BuildControl does, without parsing the whole question.
ControlType CheckBoxTypeOf(const UINT8 *Op, const UINT8 *End) {
  bool board = false;
  IfrWalkScope(Op, End, [&](const UINT8 *p, UINTN) {
    EFI_GUID guid;
    // Each opcode overwrites the result, so the visitor returns true at a match to end the walk
    // while it still holds.
    board = IfrOpCode(p) == EFI_IFR_GUID_OP && IfrField(p, 2, &guid) && guid == kBoardCheckBoxGuid;
    return board;
  });
  return board ? ControlType::BoardCheckBox : ControlType::CheckBox;
}

// The parser exists for this call alone; what remains is in gForms and the record's Parsed mark.
EFI_STATUS ParseFormSet(HiiHandleRecord &Record) { return FormSetParser(Record).Run(); }

}  // namespace vexo
