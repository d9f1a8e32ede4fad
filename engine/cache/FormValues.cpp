// The form save and discard walks that a driver's action request asks for: the questions of
// one page and of its submenus, written to or copied back from their stores. Pages already
// handled by the walk are skipped, and the submenu depth is bounded.
#include <algorithm>
#include <cstring>

#include "engine/cache/SettingsStore.h"
#include "engine/cache/VarStoreConfig.h"
#include "engine/cache/VariableStores.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/IfrWalk.h"

namespace vexo {
namespace {

constexpr UINTN kVisitedStep = 50;
constexpr UINTN kMaxSubmenuDepth = 64;
constexpr UINT16 kReferenceControlType = 30;

bool IsReference(const SetupControl *Control) {
  return Control->ControlType == (UINT16)ControlType::Submenu || Control->ControlType == kReferenceControlType;
}

// The page index of a reference control's destination, or false.
bool DestinationPage(const SetupControl *Control, UINT32 *PageIndex) {
  // A reference without a destination page gives false, as does an id that no page carries;
  // WalkForm then does not descend. When two pages share an id, the one with the lower index wins.
  if (Control->DestinationPageId == kNoDestinationPage) return false;
  const UINT32 pages = PageCount(gForms.Tables);
  for (UINT32 i = 0; i < pages; ++i) {
    const SetupPage *page = PageAt(gForms.Tables, i);
    if (page != nullptr && page->PageId == Control->DestinationPageId) {
      *PageIndex = i;
      return true;
    }
  }
  return false;
}

// The stored bytes of the control's variable, grown to hold the question.
std::vector<UINT8> StoredValue(UINT32 Index, UINTN End) {
  UINT64 size = 0;
  auto *bytes = static_cast<UINT8 *>(ReadVariableByIndex(Index, &size));
  // A variable that cannot be read gives a null pointer, and the zero length chosen with it makes
  // an empty vector. The allocated buffer is freed here, so callers own only the vector.
  std::vector<UINT8> value(bytes, bytes + (bytes ? size : 0));
  FreeAndClear(&bytes);
  // Only ever grows the value: a 3-byte variable with a question at offset 4 and width 2 (End 6)
  // gains three zero bytes, while a longer variable keeps its full length and tail.
  if (value.size() < End) value.resize(End, 0);
  return value;
}

// Writes a whole variable by the route its record calls for. A variable flagged as never written
// reports success untouched, so the walk treats it as done; one outside the UEFI variable services
// goes through its config routing instead.
EFI_STATUS WriteStored(UINT32 Index, const std::vector<UINT8> &Value) {
  SetupVariable *record = VariableRecord(Index);
  if (record == nullptr) return EFI_INVALID_PARAMETER;
  if ((record->VariableFlags & kVariableNeverWritten) != 0) return EFI_SUCCESS;
  if (!UsesUefiVariableServices(Index, record)) return RouteVariableConfig(record, Value.data(), Value.size());
  if (gRT == nullptr) return EFI_NOT_READY;
  auto name = VariableNameOf(*record);
  EFI_GUID guid = record->VariableGuid;
  // A record without attributes falls back to 7, which is non-volatile (1), boot service (2) and
  // runtime (4) access together.
  const UINT32 attributes = record->Attributes ? record->Attributes : 7;
  return gRT->SetVariable(name.data(), &guid, attributes, Value.size(), const_cast<UINT8 *>(Value.data()));
}

enum class FormWalk { Save, Discard };

// Marks the page before reading its controls, so a submenu that links back to it is not entered
// again and circular menus end. The list of visited pages outlives the call: a submenu still
// marked from an earlier walk is skipped, although the starting page is walked regardless.
EFI_STATUS WalkForm(UINT32 PageIndex, FormWalk Kind, UINTN Depth) {
  MarkPageVisited(PageIndex);
  UINT32 count = 0;
  EFI_STATUS status = GetPageControlCount(PageIndex, &count);
  if (EFI_ERROR(status)) return status;
  for (UINT32 j = 0; j < count; ++j) {
    SetupControl *control = nullptr;
    status = GetPageControl(PageIndex, j, &control);
    if (EFI_ERROR(status)) return status;
    if (control->QuestionOpcode == 0) continue;
    UINT32 destination = 0;
    // A save never stores a reference control itself, whether or not its page was walked. A
    // discard goes on past the submenu and also restores the reference's own value, if it has
    // storage.
    if (IsReference(control) && DestinationPage(control, &destination) && !IsPageVisited(destination) &&
        Depth < kMaxSubmenuDepth) {
      status = WalkForm(destination, Kind, Depth + 1);
      if (Kind == FormWalk::Save) continue;
    } else if (IsReference(control) && Kind == FormWalk::Save) {
      continue;
    }
    const UINTN width = GetQuestionStorageWidth(control);
    const UINT16 offset = GetQuestionOffset(QuestionOpcodeOf(control), control->HiiHandle);
    // An offset of 0xFFFF means the question has no place in a variable; it must be dropped before
    // it is used to size the stored bytes.
    if (width == 0 || offset == 0xFFFF) continue;
    const UINT32 index = control->VariableIndex;
    // The stored variable is read afresh for each question and only that question's bytes are
    // replaced, so unsaved edits from other pages in the same variable do not reach the store with
    // this save.
    std::vector<UINT8> stored = StoredValue(index, offset + width);
    if (Kind == FormWalk::Save) {
      std::vector<UINT8> bytes(width, 0);
      status = ReadCachedValue(index, offset, width, bytes.data(), FALSE);
      if (EFI_ERROR(status)) continue;
      std::memcpy(stored.data() + offset, bytes.data(), width);
      status = WriteStored(index, stored);
    } else {
      // In a discard, bytes the store does not hold were filled with zeros by StoredValue, so such
      // a question returns to zero in the cache.
      status = WriteCachedValueQuiet(index, offset, width, stored.data() + offset);
    }
  }
  return status;
}

}  // namespace

// Tells missing tables (EFI_NOT_READY) from a bad index (EFI_INVALID_PARAMETER). Record may be
// null when only the check is wanted.
EFI_STATUS GetPageRecord(UINT32 PageIndex, SetupPage **Record) {
  if (gForms.Tables.PageList.Data == nullptr) return EFI_NOT_READY;
  SetupPage *page = PageIndex < PageCount(gForms.Tables) ? PageAt(gForms.Tables, PageIndex) : nullptr;
  if (page == nullptr) return EFI_INVALID_PARAMETER;
  if (Record) *Record = page;
  return EFI_SUCCESS;
}

EFI_STATUS GetPageControlCount(UINT32 PageIndex, UINT32 *Count) {
  SetupPage *page = nullptr;
  const EFI_STATUS status = GetPageRecord(PageIndex, &page);
  if (EFI_ERROR(status)) return status;
  if (Count) *Count = page->ControlCount;
  return EFI_SUCCESS;
}

EFI_STATUS GetPageControl(UINT32 PageIndex, UINT32 Position, SetupControl **Control) {
  SetupPage *page = nullptr;
  const EFI_STATUS status = GetPageRecord(PageIndex, &page);
  if (EFI_ERROR(status)) return status;
  if (Position >= page->ControlCount) return EFI_INVALID_PARAMETER;
  // A page without a HII handle is refused even for a valid position. WalkForm ends on this error,
  // so such a page handles no questions.
  if (page->HiiHandle == 0) return EFI_NOT_FOUND;
  SetupControl *control = ControlAt(gForms.Tables, page, Position);
  if (control == nullptr) return EFI_INVALID_PARAMETER;
  *Control = control;
  return EFI_SUCCESS;
}

BOOLEAN IsPageVisited(UINT32 PageIndex) {
  const std::vector<UINT32> &visited = gSettings.VisitedPages;
  return std::find(visited.begin(), visited.end(), PageIndex) != visited.end() ? TRUE : FALSE;
}

VOID MarkPageVisited(UINT32 PageIndex) {
  std::vector<UINT32> &visited = gSettings.VisitedPages;
  if (IsPageVisited(PageIndex)) return;
  // Grows the list in steps: the first mark reserves room for 50 pages, and once that room is full
  // it is extended by another 50.
  if (visited.size() == visited.capacity()) visited.reserve(visited.size() + kVisitedStep);
  visited.push_back(PageIndex);
}

// The walk starts at depth 0 and descends while the depth is below 64, so the deepest submenu runs
// at depth 64.
EFI_STATUS SaveFormValues(UINT32 PageIndex) { return WalkForm(PageIndex, FormWalk::Save, 0); }

EFI_STATUS DiscardFormValues(UINT32 PageIndex) { return WalkForm(PageIndex, FormWalk::Discard, 0); }

}  // namespace vexo
