/*
 * Moves settings between the working copy of the variables, their stores and a set of default
 * values. A save writes the changed working entries out, a discard reloads the working copy, and
 * loading a value set changes the working copy and leaves storing to a later save. The remembered
 * legacy group is carried across a discard or load by noting its option first and writing its
 * device count afterwards. Loading a value set also raises the reset flag, which the next save
 * puts into its variable.
 */
#include "engine/cache/SettingsStore.h"

#include <algorithm>
#include <cstring>

#include "boot/options/BootOptionLists.h"
#include "engine/cache/DefaultStores.h"
#include "boot/legacy/LegacyGroups.h"
#include "engine/cache/CacheIndexTable.h"
#include "engine/cache/VariableStores.h"
#include "engine/callbacks/CallbackContext.h"
#include "engine/callbacks/ConfigAccessCallbacks.h"
#include "engine/core/Events.h"
#include "engine/core/Memory.h"
#include "engine/forms/ControlConditions.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"

namespace vexo {

UINT8 gResetOnExit = 0;
UINT8 gChangesSaved = 0;
SettingsState gSettings;

VOID ResetSettingsState() {
  gSettings = {};
  gResetOnExit = 0;
  gChangesSaved = 0;
}

namespace {

constexpr UINT32 kResetFlagVarStoreId = 0xF017;

// Whether an inconsistent-if check of any page holds: the values may not be saved.
bool AnyInconsistentCheckFires() {
  return AnyControlOfType(gForms.Tables, (UINT16)ControlType::InconsistentIf,
                          [](const SetupControl *c) { return EvaluateControlState(c) == ControlState::Inconsistent; });
}

// Remembers the current legacy group while its record still lies within the boot list.
bool RememberLegacyGroup(UINT16 *Option) {
  if (!gSettings.HasLegacyGroup) return false;
  // The option may have left the boot list since it was remembered; the memory is then dropped, so
  // later calls do not look for it again.
  if (FindBootOption(gSettings.LegacyGroupOption) == nullptr) {
    gSettings.HasLegacyGroup = FALSE;
    return false;
  }
  *Option = gSettings.LegacyGroupOption;
  return true;
}

// Copies the part of a question's bytes that lies outside the password fields of "OzrVynSetup".
VOID CopyQuestionBytes(UINT32 Index, UINTN Offset, UINTN Width, const UINT8 *Source) {
  UINTN from = Offset;
  const UINTN end = Offset + Width;
  // The password fields fill the start of the variable, so the copy begins at their end at the
  // earliest. A question wholly inside them copies nothing, and one that straddles the end copies
  // only its tail. Source points to the start of the whole entry, which is why the same offset
  // serves both sides.
  if (Index == kEngineSetupIndex) from = std::max(from, kPasswordFieldsSize);
  if (from >= end) return;
  AccessCacheEntry(CacheOperation::Write, gVariableCache.Working, Index, (UINT32)from, end - from,
                   const_cast<UINT8 *>(Source + from));
}

// The legacy order writer works on a copy in working form and gives back the rebuilt one.
EFI_STATUS SaveLegacyDevOrder(VariableCacheEntry *Entry) {
  std::vector<UINT8> copy(Entry->Bytes, Entry->Bytes + Entry->Size);
  const EFI_STATUS status = WriteBackLegacyDevOrder(&copy);
  // The entry takes the rebuilt order only when the write-back succeeded; after a failure the
  // working order is as it was.
  if (!EFI_ERROR(status)) SetCacheEntry(Entry, copy.data(), copy.size(), DeclaredVariableSize(kLegacyDevOrderIndex));
  return status;
}

VOID LoadLegacyDevOrder(UINT32 Index, const VariableCacheEntry &Source) {
  std::vector<UINT8> copy(Source.Bytes, Source.Bytes + Source.Size);
  // When the reorder fails, the working entry keeps its present order instead of taking an
  // unconverted one.
  if (EFI_ERROR(ReorderLegacyDevOrder(&copy))) return;
  SetCacheEntry(&gVariableCache.Working[Index], copy.data(), copy.size(), DeclaredVariableSize(Index));
}

// Whether the working copy of the variable must be written: it differs from what the store
// holds, or, for a variable the store does not hold, from its standard defaults (a variable
// nobody changed is not created by a save).
bool NeedsWrite(UINT32 Index, const VariableCacheEntry &Entry) {
  UINT64 size = 0;
  VOID *stored = ReadVariableByIndex(Index, &size);
  if (stored != nullptr) {
    // The sizes are compared first, so the byte comparison runs only over equal lengths.
    const bool differs = size != Entry.Size || std::memcmp(stored, Entry.Bytes, Entry.Size) != 0;
    FreeAndClear(&stored);
    return differs;
  }
  const VariableCacheEntry *defaults =
      Index < gVariableCache.DefaultCount && gVariableCache.Standard ? &gVariableCache.Standard[Index] : nullptr;
  // With no defaults to compare against, the variable is written, so a value is not lost silently.
  if (defaults == nullptr || defaults->Bytes == nullptr) return true;
  // Bytes past either copy's end read as zeros.
  const UINTN length = std::max(defaults->Size, Entry.Size);
  // A working entry of 01 matches defaults of 01 00 00 00 and is not written, while 01 02 differs
  // at the second byte and is.
  for (UINTN i = 0; i < length; ++i) {
    const UINT8 a = i < Entry.Size ? Entry.Bytes[i] : 0;
    const UINT8 b = i < defaults->Size ? defaults->Bytes[i] : 0;
    if (a != b) return true;
  }
  return false;
}

}  // namespace

// Returns the first record with the reset flag's store id. Index is set only when one is found, so
// callers must check the result before using it.
SetupVariable *FindResetFlagVariable(VOID *, UINT32 *Index) {
  const UINT32 count = CurrentVariableCount();
  for (UINT32 i = 0; i < count; ++i) {
    SetupVariable *record = VariableRecord(i);
    if (record != nullptr && record->VarStoreId == kResetFlagVarStoreId) {
      if (Index) *Index = i;
      return record;
    }
  }
  return nullptr;
}

VOID WriteLegacyGroupCount(BOOLEAN Remembered, UINT16 Option) {
  if (!Remembered) return;
  // The option is looked up again by number, not kept as a pointer, because the boot list may have
  // changed since it was remembered. If it is gone, the count stays as it is.
  const BootOptionRecord *record = FindBootOption(Option);
  if (record == nullptr) return;
  const UINT16 count = record->LegacyDeviceCount;
  WriteCachedValue(kLegacyGroupCountIndex, 0, 2, &count);
}

EFI_STATUS SaveAllSetupVariables() {
  // Cleared before the checks, so the list describes this call alone, even when the save is
  // refused.
  gSettings.FailedIndexes.clear();
  // Both checks come before the signals and writes, so a refused save stores nothing and notifies
  // nobody.
  if (CheckAllNoSubmit() || AnyInconsistentCheckFires()) return EFI_ABORTED;
  if (gVariableCache.Working == nullptr) return EFI_NOT_READY;
  SignalProtocolNotify(&kBeforeSaveGroup);

  UINT32 flagIndex = 0;
  // The flag goes into the working copy ahead of the loop, so the same save carries it to the
  // store.
  if (gResetOnExit && FindResetFlagVariable(nullptr, &flagIndex) != nullptr) {
    const UINT16 one = 1;
    WriteCachedValue(flagIndex, 0, 2, &one);
  }

  EFI_STATUS result = EFI_SUCCESS;
  for (UINT32 i = 0; i < gVariableCache.WorkingCount; ++i) {
    VariableCacheEntry &entry = gVariableCache.Working[i];
    if (entry.Size == 0 || entry.Bytes == nullptr) continue;
    EFI_STATUS status;
    // The order variables have their own writers, because their save also involves the options or
    // groups behind them. Other entries are written only when NeedsWrite finds a difference.
    switch (i) {
      case kBootOrderIndex: status = SaveBootOrder(); break;
      case kDriverOrderIndex: status = SaveDriverOrder(); break;
      case kLegacyDevOrderIndex: status = SaveLegacyDevOrder(&entry); break;
      default: status = NeedsWrite(i, entry) ? WriteVariableByIndex(i, entry.Bytes, entry.Size) : EFI_SUCCESS; break;
    }
    // One failure does not stop the rest. If entries 3 and 7 fail, both are listed and the status
    // of 3 is returned.
    if (EFI_ERROR(status)) {
      gSettings.FailedIndexes.push_back(i);
      if (!EFI_ERROR(result)) result = status;
    }
  }
  // The hook and the closing signal run even when some writes failed, so listeners cannot take
  // them as proof of success.
  RunCacheHook(HookId::HOOK_AFTER_SAVE);
  SignalProtocolNotify(&kAfterSaveGroup);
  return result;
}

EFI_STATUS DiscardChanges(UINT8, VOID *) {
  UINT16 option = 0;
  // Must come before the reload, which replaces the working copy; the count is written back after
  // the reload and the hook.
  const bool remembered = RememberLegacyGroup(&option);
  FreeVariableSnapshot();
  // A reload that fails leaves the working copy partly stale: the caller is told.
  const EFI_STATUS reloaded = LoadVariableCache(nullptr);
  const std::vector<UINT8> &language = gDefaultStores.EntryLanguage;
  // Puts back the language read at setup entry, so a change of language made during the session is
  // undone too. Without an entry language nothing is written.
  if (!language.empty()) WriteVariableByIndex(kPlatformLangIndex, language.data(), language.size());
  RunCacheHook(HookId::HOOK_CHANGES_DISCARDED);
  WriteLegacyGroupCount(remembered, option);
  // A pending reset is dropped only if nothing was saved; values already saved may still need it.
  if (!gChangesSaved) gResetOnExit = 0;
  CallFormCallbacks(kEngineActionRetrieve);
  const EFI_STATUS signalled = SignalProtocolNotify(&kDiscardGroup);
  // A failed reload outranks the signal's result, but the steps between still run.
  return EFI_ERROR(reloaded) ? reloaded : signalled;
}

// Walks the questions of every page rather than copying entries wholesale, so that drivers can
// answer for their own questions and special variables get their own treatment. Without a set or a
// working copy it does nothing, and the reset flag stays as it was.
VOID LoadValueSet(VariableCacheEntry *ValueSet, const CHAR16 *) {
  if (ValueSet == nullptr || gVariableCache.Working == nullptr) return;
  // Held at 1 for the walk and the signal and lowered once after them; a return added in between
  // must lower it too.
  gInCallback = 1;
  UINT16 option = 0;
  const bool remembered = RememberLegacyGroup(&option);
  const UINTN setCount = CopyCount(ValueSet);
  const UINT32 pages = PageCount(gForms.Tables);
  for (UINT32 p = 0; p < pages; ++p) {
    const SetupPage *page = PageAt(gForms.Tables, p);
    if (page == nullptr || page->HiiHandle == 0) continue;
    for (UINT32 j = 0; j < page->ControlCount; ++j) {
      SetupControl *control = ControlAt(gForms.Tables, page, j);
      if (control == nullptr || control->QuestionOpcode == 0) continue;
      // An interactive question is offered to its driver first. Any answer other than
      // EFI_UNSUPPORTED, even an error, counts as handled, and the set's value is not copied.
      if ((control->ControlFlags & kControlInteractive) != 0 &&
          CallControlCallback(control, control->QuestionId, 0, kEngineActionDefaultStandard) != EFI_UNSUPPORTED) {
        continue;
      }
      if ((control->ControlFlags & kControlDefaultFromExpression) != 0) continue;
      const UINT32 index = control->VariableIndex;
      // The set may hold fewer entries than the working copy, so the index is checked against
      // both.
      if (index >= setCount || index >= gVariableCache.WorkingCount || ValueSet[index].Size == 0 ||
          ValueSet[index].Bytes == nullptr) {
        continue;
      }
      const UINT8 *op = QuestionOpcodeOf(control);
      // An ordered list takes the width from its control; other questions take it from their
      // opcode.
      const UINTN width =
          control->ControlType == (UINT16)ControlType::OrderedList ? control->ValueWidth : GetQuestionWidth(op);
      const UINT16 offset = GetQuestionOffset(op, control->HiiHandle);
      const VariableCacheEntry &source = ValueSet[index];
      // A question must lie wholly inside the source entry: offset 6 with width 4 is skipped in an
      // 8-byte entry.
      if (width == 0 || offset == 0xFFFF || offset + width > source.Size) continue;
      switch (SpecialIndex(index).ValueSet) {
        case ValueSetCopy::None: break;
        case ValueSetCopy::WholeEntry:
          // Runs again for each question of the variable, with the same result. The per-question
          // copy below instead leaves bytes that no question covers at their working values.
          SetCacheEntry(&gVariableCache.Working[index], source.Bytes, source.Size, DeclaredVariableSize(index));
          break;
        case ValueSetCopy::LegacyReorder: LoadLegacyDevOrder(index, source); break;
        case ValueSetCopy::Question: CopyQuestionBytes(index, offset, width, source.Bytes); break;
      }
    }
  }
  SignalProtocolNotify(&kValueSetLoadedGroup);
  gInCallback = 0;
  WriteLegacyGroupCount(remembered, option);
  gResetOnExit = 1;
  RunCacheHook(HookId::HOOK_DEFAULTS_LOADED);
}

}  // namespace vexo
