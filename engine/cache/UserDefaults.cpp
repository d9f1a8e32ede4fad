// The user defaults: the working copy packed into one variable (index 3) and unpacked again.
// The password fields of "OzrVynSetup" never enter the blob and are never taken from it.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/cache/SettingsStore.h"
#include "engine/cache/CacheIndexTable.h"
#include "engine/cache/VariableStores.h"
#include "engine/core/Memory.h"

namespace vexo {
namespace {

#pragma pack(push, 1)
// The blob is a UINT32 count followed by records, each this packed head and then DataSize bytes
// with no padding between them. The layout is stored data, so the asserts below pin it: a changed
// field would make blobs already written unreadable. The 102 bytes leave 80 for Name, which is 40
// characters.
struct UserDefaultsRecordHead {
  UINT32 VariableIndex;
  UINT16 DataSize;
  EFI_GUID VariableGuid;
  CHAR16 Name[kSetupVariableNameChars];
};
#pragma pack(pop)
static_assert(sizeof(UserDefaultsRecordHead) == 102);
static_assert(offsetof(UserDefaultsRecordHead, VariableGuid) == 6);
static_assert(offsetof(UserDefaultsRecordHead, Name) == 22);

// The name comparison ends at the first shared terminator, so whatever follows it does not matter.
// A name that fills the whole field without a terminator still matches.
bool SameVariable(const UserDefaultsRecordHead &Head, const SetupVariable &Record) {
  if (std::memcmp(&Head.VariableGuid, &Record.VariableGuid, sizeof(EFI_GUID)) != 0) return false;
  const auto a = VariableNameOf(Record);
  for (UINTN i = 0; i < kSetupVariableNameChars; ++i) {
    if (Head.Name[i] != a[i]) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

// For the engine's own setup variable the write starts behind the password fields, so the working
// copy keeps its current passwords. A record that holds nothing beyond them writes nothing.
VOID RestoreRecord(UINT32 Index, const UINT8 *Data, UINTN Size) {
  UINTN from = 0;
  if (Index == kEngineSetupIndex) from = std::min(Size, kPasswordFieldsSize);
  if (from >= Size) return;
  AccessCacheEntry(CacheOperation::Write, gVariableCache.Working, Index, (UINT32)from, Size - from,
                   const_cast<UINT8 *>(Data + from));
}

}  // namespace

EFI_STATUS SaveUserDefaults() {
  VariableCacheState &c = gVariableCache;
  if (c.Working == nullptr || kUserDefaultsIndex >= c.WorkingCount) return EFI_NOT_READY;
  // Emptied before packing, so an old blob's contents cannot end up inside the new one.
  ClearCacheEntry(&c.Working[kUserDefaultsIndex]);
  std::vector<UINT8> blob(sizeof(UINT32));
  UINT32 count = 0;
  for (UINT32 i = 0; i < c.WorkingCount; ++i) {
    const SetupVariable *record = VariableRecord(i);
    if (record == nullptr || !SpecialIndex(i).InUserDefaults) continue;
    const VariableCacheEntry &entry = c.Working[i];
    // DataSize has 16 bits, so the size is capped to what the head can state.
    const UINTN size = std::min<UINTN>(entry.Size, 0xFFFF);
    UserDefaultsRecordHead head{};
    head.VariableIndex = i;
    head.DataSize = (UINT16)size;
    head.VariableGuid = record->VariableGuid;
    const auto name = VariableNameOf(*record);
    std::copy(name.begin(), name.begin() + kSetupVariableNameChars, head.Name);
    const UINTN at = blob.size();
    // The new bytes are zero-filled, so an entry with a size but no buffer is packed as zeros.
    blob.resize(at + sizeof(head) + size, 0);
    std::memcpy(blob.data() + at, &head, sizeof(head));
    if (size > 0 && entry.Bytes != nullptr) std::memcpy(blob.data() + at + sizeof(head), entry.Bytes, size);
    // The passwords are blanked rather than left out, which keeps the other fields at their usual
    // offsets.
    if (i == kEngineSetupIndex) std::memset(blob.data() + at + sizeof(head), 0, std::min(size, kPasswordFieldsSize));
    ++count;
  }
  // The count is known only now and fills the four bytes reserved at the start. Two records of 10
  // and 20 data bytes make a blob of 4 + 112 + 122 = 238 bytes.
  std::memcpy(blob.data(), &count, sizeof(count));
  SetCacheEntry(&c.Working[kUserDefaultsIndex], blob.data(), blob.size(), 0);
  return WriteVariableByIndex(kUserDefaultsIndex, blob.data(), blob.size());
}

VOID RestoreUserDefaults() {
  VariableCacheState &c = gVariableCache;
  if (c.Working == nullptr || kUserDefaultsIndex >= c.WorkingCount) return;
  const VariableCacheEntry &blobEntry = c.Working[kUserDefaultsIndex];
  if (blobEntry.Size < sizeof(UINT32) || blobEntry.Bytes == nullptr) return;
  // The blob is copied first: restoring may move the buffers of the working copy.
  const std::vector<UINT8> blob(blobEntry.Bytes, blobEntry.Bytes + blobEntry.Size);
  UINT32 count;
  std::memcpy(&count, blob.data(), sizeof(count));
  UINTN at = sizeof(UINT32);
  // The position never passes the end of the blob, because a record whose data would overrun it
  // ends the loop first. The unsigned subtraction therefore cannot wrap.
  for (UINT32 r = 0; r < count && blob.size() - at >= sizeof(UserDefaultsRecordHead); ++r) {
    UserDefaultsRecordHead head;
    std::memcpy(&head, blob.data() + at, sizeof(head));
    const UINTN dataAt = at + sizeof(head);
    if (blob.size() - dataAt < head.DataSize) break;
    const UINT8 *data = blob.data() + dataAt;
    at = dataAt + head.DataSize;
    if (head.DataSize == 0) continue;

    const SetupVariable *named = head.VariableIndex < c.WorkingCount ? VariableRecord(head.VariableIndex) : nullptr;
    // The saved index is only a hint. It is used when it still names the same variable at the same
    // size; otherwise the search below finds a variable that has moved to another index. A record
    // without a match is skipped.
    if (named != nullptr && c.Working[head.VariableIndex].Size == head.DataSize && SameVariable(head, *named)) {
      RestoreRecord(head.VariableIndex, data, head.DataSize);
      continue;
    }
    for (UINT32 i = 0; i < c.WorkingCount; ++i) {
      const SetupVariable *record = VariableRecord(i);
      if (record != nullptr && record->Size == head.DataSize && SameVariable(head, *record)) {
        RestoreRecord(i, data, head.DataSize);
        break;
      }
    }
  }
  // Reached even if no record matched, whereas the early returns above neither run the hook nor
  // request a reset.
  RunCacheHook(HookId::HOOK_USER_DEFAULTS_RESTORED);
  gResetOnExit = 1;
}

}  // namespace vexo
