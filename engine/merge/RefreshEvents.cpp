/*
 * Ties questions that carry a REFRESH_ID to UEFI events, so that signalling the question's event
 * group re-reads its value. RegisterRefreshEvents scans the controls of every page and
 * RegisterRefreshEvent creates one event, with a heap entry in gMerge.RefreshEvents as its
 * context. OnRefreshEvent passes the control copied into that entry to RefreshControlValue, so an
 * entry must live as long as its event.
 */
#include "engine/merge/RefreshEvents.h"

#include <algorithm>

#include "engine/core/EngineGlobals.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/IfrWalk.h"
#include "engine/merge/MergeState.h"
#include "engine/merge/PendingCacheRoutines.h"

namespace vexo {
namespace {

// The event-group GUID of the REFRESH_ID inside the question's scope.
bool FindRefreshGroup(const UINT8 *Question, EFI_GUID *Group) {
  const UINT8 *end = FindOpcodeLimit(Question);
  if (end == nullptr || !IfrOpcodeFits(Question, end) || !IfrOpScope(Question)) return false;
  bool found = false;
  IfrWalkScope(Question, end, [&](const UINT8 *p, UINTN) {
    if (IfrOpCode(p) != EFI_IFR_REFRESH_ID_OP) return false;
    // The GUID follows the two-byte opcode header; found stays false if it can't be read.
    found = IfrField(p, 2, Group);
    return true;
  });
  return found;
}

bool HasEvent(const SetupControl &Control) {
  return std::any_of(gMerge.RefreshEvents.begin(), gMerge.RefreshEvents.end(), [&](const auto &e) {
    return e->Control.HiiHandle == Control.HiiHandle && e->Control.QuestionOpcode == Control.QuestionOpcode &&
           e->Control.ConditionChain == Control.ConditionChain;
  });
}

}  // namespace

EFI_STATUS RegisterRefreshEvent(const SetupControl &Control) {
  EFI_GUID group;
  if (gBS == nullptr || !FindRefreshGroup(QuestionOpcodeOf(&Control), &group)) return EFI_NOT_FOUND;
  // Held by pointer, since the event keeps this address as its context and it must not change when
  // the container grows. If the event can't be created, the entry is freed on return.
  auto entry = std::make_unique<RefreshEventEntry>();
  entry->Control = Control;
  const EFI_STATUS status =
      gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnRefreshEvent, entry.get(), &group, &entry->Event);
  if (EFI_ERROR(status)) return status;
  gMerge.RefreshEvents.push_back(std::move(entry));
  return EFI_SUCCESS;
}

VOID RegisterRefreshEvents() {
  const EngineTables &t = gForms.Tables;
  for (UINTN i = 0; i < PageCount(t); ++i) {
    const SetupPage *page = PageAt(t, i);
    for (UINTN j = 0; page != nullptr && j < page->ControlCount; ++j) {
      const SetupControl *c = ControlAt(t, page, j);
      if (c == nullptr || !(c->ControlFlags & kControlRefreshEvent) || c->HiiHandle == 0 || HasEvent(*c)) continue;
      // The status is ignored: a control whose event could not be made has no entry, so the next
      // call tries it again.
      RegisterRefreshEvent(*c);
    }
  }
}

VOID CloseRefreshEvents(UINT64 HiiHandle) {
  std::erase_if(gMerge.RefreshEvents, [&](const std::unique_ptr<RefreshEventEntry> &e) {
    if (HiiHandle != 0 && e->Control.HiiHandle != HiiHandle) return false;
    // An entry whose event did not close is kept, because that event could still signal with the
    // entry as its context.
    return gBS != nullptr && !EFI_ERROR(gBS->CloseEvent(e->Event));
  });
}

VOID EFIAPI OnRefreshEvent(EFI_EVENT, VOID *Context) {
  const auto *entry = static_cast<const RefreshEventEntry *>(Context);
  if (entry != nullptr) RefreshControlValue(&entry->Control);
}

}  // namespace vexo
