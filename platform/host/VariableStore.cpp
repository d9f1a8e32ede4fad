/*
 * Holds UEFI variables in a vector and writes the non-volatile ones to a store file whenever one
 * of them changes. Set checks the request, builds the new value aside, applies it and then
 * persists, putting the old state back if the save fails. The read methods use the vector alone
 * and never touch the file. The constructor fills it through Deserialize, which must accept just
 * what Serialize writes. The vector's order is also the order in which GetNextName walks, so
 * positions matter.
 */
#include "VariableStore.h"

#include "StatusCodeLog.h"

#include <algorithm>
#include <cstring>

namespace vexo::host {
namespace {

constexpr UINT32 kStoreKindVariables = 0x53524156;  // "VARS"
constexpr UINT32 kAccessMask = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINT32 kAuthenticated =
    EFI_VARIABLE_AUTHENTICATED_WRITE_ACCESS | EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS;
// The append bit is left out because it is an instruction for one Set call, not a property kept
// with the variable.
constexpr UINT32 kStoredMask = EFI_VARIABLE_NON_VOLATILE | kAccessMask;

#pragma pack(push, 1)
// Each record is followed directly by its name and data without padding, so the next one can start
// at any offset and has to be copied out, not read in place.
struct VariableRecord {
  UINT32 attributes;
  UINT32 nameBytes;  // without the NUL
  UINT32 dataSize;
  EFI_GUID guid;
};
#pragma pack(pop)
static_assert(sizeof(VariableRecord) == 28);

// What a variable costs against its quota. The name's NUL is counted although the file does not
// hold it: 4 characters and 10 data bytes cost 28 + 10 + 10 = 48.
UINT64 Footprint(size_t nameChars, size_t dataSize) {
  return sizeof(VariableRecord) + (nameChars + 1) * sizeof(CHAR16) + dataSize;
}

}  // namespace

VariableStore::VariableStore(const std::string &path, StatusCodeLog &log) : log_(log) {
  // Without a path there is no file object, and non-volatile variables last only as long as this
  // store.
  if (path.empty()) {
    return;
  }
  file_ = std::make_unique<StoreFile>(path, kStoreKindVariables, log_);
  if (auto payload = file_->Load()) {
    if (!Deserialize(*payload)) {
      log_.Warn("variable store " + path + " has malformed records; starting empty");
      // Deserialize appends as it parses, so the records before the malformed one are already in
      // the vector.
      variables_.clear();
    }
  }
}

// The view points into the caller's buffer and excludes the NUL. No NUL within maxChars gives
// nullopt, and nothing past that bound is read.
std::optional<std::u16string_view> VariableStore::BoundedName(const CHAR16 *name, UINTN maxChars) {
  if (name == nullptr) {
    return std::nullopt;
  }
  for (UINTN i = 0; i < maxChars; ++i) {
    if (name[i] == 0) {
      return std::u16string_view(name, i);
    }
  }
  return std::nullopt;
}

// Name and GUID must both match exactly. The pointer is good only until the vector next changes.
const VariableStore::Variable *VariableStore::Find(std::u16string_view name, const EFI_GUID &guid) const {
  for (const auto &v : variables_) {
    if (v.guid == guid && v.name == name) {
      return &v;
    }
  }
  return nullptr;
}

EFI_STATUS VariableStore::Get(const CHAR16 *name, const EFI_GUID *guid, UINT32 *attributes, UINTN *dataSize,
                              VOID *data) const {
  auto key = BoundedName(name, kMaxVariableBytes / sizeof(CHAR16));
  if (!key || key->empty() || guid == nullptr || dataSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const Variable *v = Find(*key, *guid);
  if (v == nullptr) {
    return EFI_NOT_FOUND;
  }
  // Filled before the size check, so a caller who is told EFI_BUFFER_TOO_SMALL has the attributes
  // already.
  if (attributes != nullptr) {
    *attributes = v->attributes;
  }
  if (*dataSize < v->data.size()) {
    *dataSize = v->data.size();
    return EFI_BUFFER_TOO_SMALL;
  }
  // An empty value, which a loaded record may have, needs no buffer.
  if (data == nullptr && !v->data.empty()) {
    return EFI_INVALID_PARAMETER;
  }
  if (!v->data.empty()) {
    std::memcpy(data, v->data.data(), v->data.size());
  }
  *dataSize = v->data.size();
  return EFI_SUCCESS;
}

EFI_STATUS VariableStore::GetNextName(UINTN *nameSize, CHAR16 *name, EFI_GUID *guid) const {
  if (nameSize == nullptr || name == nullptr || guid == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // The name given must be terminated within the buffer size the caller states.
  auto current = BoundedName(name, *nameSize / sizeof(CHAR16));
  if (!current) {
    return EFI_INVALID_PARAMETER;
  }
  // An empty name starts the walk at the first variable, and the GUID passed in is then ignored.
  size_t next = 0;
  if (!current->empty()) {
    auto it = std::find_if(variables_.begin(), variables_.end(),
                           [&](const Variable &v) { return v.guid == *guid && v.name == *current; });
    // The walk has no state of its own, so it cannot continue from a variable that was deleted
    // since the last call.
    if (it == variables_.end()) {
      return EFI_INVALID_PARAMETER;
    }
    next = (size_t)(it - variables_.begin()) + 1;
  }
  if (next >= variables_.size()) {
    return EFI_NOT_FOUND;
  }
  const Variable &v = variables_[next];
  UINTN needed = (v.name.size() + 1) * sizeof(CHAR16);
  // Name and GUID are still unchanged here, so the same call can be repeated with a larger buffer.
  if (*nameSize < needed) {
    *nameSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(name, v.name.data(), v.name.size() * sizeof(CHAR16));
  name[v.name.size()] = 0;
  *guid = v.guid;
  *nameSize = needed;
  return EFI_SUCCESS;
}

// Volatile and non-volatile variables have separate quotas; the argument selects which group is
// summed.
UINT64 VariableStore::UsedBytes(bool nonVolatile) const {
  UINT64 used = 0;
  for (const auto &v : variables_) {
    if (((v.attributes & EFI_VARIABLE_NON_VOLATILE) != 0) == nonVolatile) {
      used += Footprint(v.name.size(), v.data.size());
    }
  }
  return used;
}

EFI_STATUS VariableStore::Set(const CHAR16 *name, const EFI_GUID *guid, UINT32 attributes, UINTN dataSize,
                              const VOID *data) {
  // Counts each call, refused ones included.
  ++setCalls_;
  auto key = BoundedName(name, kMaxVariableBytes / sizeof(CHAR16));
  if (!key || key->empty() || guid == nullptr || (dataSize != 0 && data == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  if ((attributes & EFI_VARIABLE_RUNTIME_ACCESS) && !(attributes & EFI_VARIABLE_BOOTSERVICE_ACCESS)) {
    return EFI_INVALID_PARAMETER;
  }
  if (attributes & (kAuthenticated | EFI_VARIABLE_HARDWARE_ERROR_RECORD)) {
    return EFI_UNSUPPORTED;
  }
  if (attributes & ~(kStoredMask | EFI_VARIABLE_APPEND_WRITE)) {
    return EFI_INVALID_PARAMETER;
  }
  const bool append = (attributes & EFI_VARIABLE_APPEND_WRITE) != 0;
  const UINT32 stored = attributes & kStoredMask;
  auto it = std::find_if(variables_.begin(), variables_.end(),
                         [&](const Variable &v) { return v.guid == *guid && v.name == *key; });
  const bool exists = it != variables_.end();
  // Attributes of an existing variable are fixed; to change them it must be deleted and created
  // again. Zero is let through because it means deletion.
  if (exists && stored != 0 && stored != it->attributes) {
    return EFI_INVALID_PARAMETER;
  }

  // Two requests delete: no data without the append bit, or attributes with no access bit, even
  // when data is given.
  const bool erase = (dataSize == 0 && !append) || (stored & kAccessMask) == 0;
  if (erase) {
    if (!exists) {
      return EFI_NOT_FOUND;
    }
    Variable removed = std::move(*it);
    // Remembered so that a failed save can put the variable back in its old place and leave the
    // walk order unchanged.
    size_t position = (size_t)(it - variables_.begin());
    variables_.erase(it);
    // Volatile variables are not in the file, so removing one needs no save.
    if (removed.attributes & EFI_VARIABLE_NON_VOLATILE) {
      EFI_STATUS status = Persist();
      if (EFI_ERROR(status)) {
        variables_.insert(variables_.begin() + (std::ptrdiff_t)position, std::move(removed));
        return status;
      }
    }
    return EFI_SUCCESS;
  }
  // Appending nothing succeeds even if the variable does not exist, and does not create it.
  if (append && dataSize == 0) {
    return EFI_SUCCESS;
  }

  const auto *bytes = static_cast<const UINT8 *>(data);
  // Built aside so that the limit checks below can refuse it with the stored value intact.
  // Appending to a variable that does not exist simply creates it.
  std::vector<UINT8> value;
  if (append && exists) {
    value = it->data;
  }
  value.insert(value.end(), bytes, bytes + dataSize);
  // The limit covers the name with its NUL plus the whole resulting value, so a series of small
  // appends runs into it too.
  if ((key->size() + 1) * sizeof(CHAR16) + value.size() > kMaxVariableBytes) {
    return EFI_INVALID_PARAMETER;
  }
  const bool nonVolatile = (stored & EFI_VARIABLE_NON_VOLATILE) != 0;
  // The old version is taken out of the sum first: with 1000 bytes in use and 200 of them its own,
  // the new one is weighed against 800. The attribute check above ensures that both belong to the
  // same quota.
  UINT64 used = UsedBytes(nonVolatile) - (exists ? Footprint(it->name.size(), it->data.size()) : 0);
  if (used + Footprint(key->size(), value.size()) > (nonVolatile ? kNonVolatileBytes : kVolatileBytes)) {
    return EFI_OUT_OF_RESOURCES;
  }

  std::optional<Variable> previous;
  if (exists) {
    previous = *it;
    // Only the data changes; the attributes were found equal above.
    it->data = std::move(value);
  } else {
    variables_.push_back(Variable{std::u16string(*key), *guid, stored, std::move(value)});
  }
  if (nonVolatile) {
    EFI_STATUS status = Persist();
    if (EFI_ERROR(status)) {
      if (previous) {
        *std::find_if(variables_.begin(), variables_.end(),
                      [&](const Variable &v) { return v.guid == *guid && v.name == *key; }) = std::move(*previous);
      } else {
        // The new variable was pushed last, so removing the last element undoes it.
        variables_.pop_back();
      }
      return status;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS VariableStore::QueryInfo(UINT32 attributes, UINT64 *maximumStorage, UINT64 *remainingStorage,
                                    UINT64 *maximumVariableSize) const {
  if (maximumStorage == nullptr || remainingStorage == nullptr || maximumVariableSize == nullptr ||
      (attributes & kAccessMask) == 0 ||
      ((attributes & EFI_VARIABLE_RUNTIME_ACCESS) && !(attributes & EFI_VARIABLE_BOOTSERVICE_ACCESS))) {
    return EFI_INVALID_PARAMETER;
  }
  if (attributes & (kAuthenticated | EFI_VARIABLE_HARDWARE_ERROR_RECORD)) {
    return EFI_UNSUPPORTED;
  }
  // This bit alone selects the quota reported; the access bits only have to form a valid
  // combination.
  const bool nonVolatile = (attributes & EFI_VARIABLE_NON_VOLATILE) != 0;
  const UINT64 capacity = nonVolatile ? kNonVolatileBytes : kVolatileBytes;
  *maximumStorage = capacity;
  *remainingStorage = capacity - UsedBytes(nonVolatile);
  *maximumVariableSize = kMaxVariableBytes;
  return EFI_SUCCESS;
}

EFI_STATUS VariableStore::Write(std::u16string_view name, const EFI_GUID &guid, UINT32 attributes,
                                std::span<const UINT8> data) {
  // Set looks for a NUL, which a view need not have, so the name is copied into a terminated
  // string. The call counts as a Set call like the others.
  std::u16string terminated(name);
  return Set(terminated.c_str(), &guid, attributes, data.size(), data.data());
}

// Hands out a copy, so later changes to the variable do not reach the caller. A missing variable
// gives nullopt, an empty one an empty vector.
std::optional<std::vector<UINT8>> VariableStore::Read(std::u16string_view name, const EFI_GUID &guid) const {
  const Variable *v = Find(name, guid);
  if (v == nullptr) {
    return std::nullopt;
  }
  return v->data;
}

std::optional<UINT32> VariableStore::AttributesOf(std::u16string_view name, const EFI_GUID &guid) const {
  const Variable *v = Find(name, guid);
  if (v == nullptr) {
    return std::nullopt;
  }
  return v->attributes;
}

// Without a file the default report says Missing.
StoreLoadReport VariableStore::LoadReport() const { return file_ ? file_->LastLoad() : StoreLoadReport{}; }

void VariableStore::FailNextFolderSync() {
  if (file_) file_->FailNextFolderSync();
}

void VariableStore::FailNextWriteAfter(size_t bytes) {
  if (file_) {
    file_->FailNextSaveAfter(bytes);
  }
}

// Each save rewrites the whole non-volatile set. With no file there is nothing to fail, so Set
// never has to undo a change.
EFI_STATUS VariableStore::Persist() {
  if (!file_) {
    return EFI_SUCCESS;
  }
  std::vector<UINT8> payload = Serialize();
  return file_->Save(payload);
}

std::vector<UINT8> VariableStore::Serialize() const {
  std::vector<UINT8> out;
  for (const auto &v : variables_) {
    if (!(v.attributes & EFI_VARIABLE_NON_VOLATILE)) {
      continue;
    }
    // The name length is in bytes: 4 characters are stored as 8.
    VariableRecord record{v.attributes, (UINT32)(v.name.size() * sizeof(CHAR16)), (UINT32)v.data.size(), v.guid};
    const auto *head = reinterpret_cast<const UINT8 *>(&record);
    out.insert(out.end(), head, head + sizeof(record));
    const auto *name = reinterpret_cast<const UINT8 *>(v.name.data());
    out.insert(out.end(), name, name + record.nameBytes);
    out.insert(out.end(), v.data.begin(), v.data.end());
  }
  return out;
}

bool VariableStore::Deserialize(std::span<const UINT8> payload) {
  size_t offset = 0;
  while (offset < payload.size()) {
    VariableRecord record;
    // offset never passes the payload's size, so the subtraction cannot wrap.
    if (payload.size() - offset < sizeof(record)) {
      return false;
    }
    std::memcpy(&record, payload.data() + offset, sizeof(record));
    offset += sizeof(record);
    // Summed in 64 bits so that huge lengths cannot wrap to a small total: 0xFFFFFFFE + 4 would be
    // 2 in 32 bits.
    const UINT64 body = (UINT64)record.nameBytes + record.dataSize;
    // The body must fit in what is left of the payload, and the attributes must be ones that Set
    // would have stored and Serialize written.
    if (record.nameBytes == 0 || record.nameBytes % 2 != 0 || body > kMaxVariableBytes ||
        body > payload.size() - offset || (record.attributes & ~kStoredMask) != 0 ||
        !(record.attributes & EFI_VARIABLE_NON_VOLATILE) || !(record.attributes & EFI_VARIABLE_BOOTSERVICE_ACCESS)) {
      return false;
    }
    Variable v;
    v.name.resize(record.nameBytes / sizeof(CHAR16));
    std::memcpy(v.name.data(), payload.data() + offset, record.nameBytes);
    offset += record.nameBytes;
    v.data.assign(payload.begin() + (std::ptrdiff_t)offset, payload.begin() + (std::ptrdiff_t)(offset + record.dataSize));
    offset += record.dataSize;
    v.guid = record.guid;
    v.attributes = record.attributes;
    // A name with a NUL inside could never be asked for through Get, since BoundedName stops at
    // the first one, and a duplicate would stay hidden behind the first match. Either one rejects
    // the whole payload.
    if (v.name.find(u'\0') != std::u16string::npos || Find(v.name, v.guid) != nullptr) {
      return false;
    }
    variables_.push_back(std::move(v));
  }
  return true;
}

}  // namespace vexo::host
