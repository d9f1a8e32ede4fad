/*
 * Stores which protocol interfaces sit on which handle, who has them open and who wants to hear of
 * new ones. Each install or reinstall takes a fresh number from nextSequence_; that number orders
 * lookups by age and tells a registration whether the interface it was told about is still the
 * same one. Installing adds to the pending list of matching registrations and signals their
 * events, and the locate calls later drain those lists. Open records decide whether an interface
 * may be removed or replaced. Arrays returned to callers come from the pool.
 */
#include "HandleDatabase.h"

#include "DevicePathSize.h"
#include "EventManager.h"
#include "OpaqueHandle.h"
#include "Pool.h"

#include <algorithm>
#include <cstring>

namespace vexo::host {
namespace {

constexpr UINT32 kDriverLike = EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_EXCLUSIVE;
// Opens that keep a protocol from being uninstalled or reinstalled while they last.
constexpr UINT32 kBlockingOpens = kDriverLike | EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER;

}  // namespace

HandleDatabase::HandleDatabase(EventManager &events, Pool &pool) : events_(events), pool_(pool) {}

// Records point at the element in guids_, not at the caller's GUID, which may go away after the
// call. Inserting a GUID that is present yields the existing element.
const EFI_GUID *HandleDatabase::Intern(const EFI_GUID &guid) { return &*guids_.insert(guid).first; }

// Returns a pointer into the handle's protocol list, so it must not be kept across an install or
// uninstall on that handle. An unknown handle and an absent protocol both give nullptr.
HandleDatabase::Interface *HandleDatabase::FindInterface(EFI_HANDLE handle, const EFI_GUID &guid) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) {
    return nullptr;
  }
  for (auto &entry : it->second.protocols) {
    if (*entry.guid == guid) {
      return &entry;
    }
  }
  return nullptr;
}

void HandleDatabase::NotifyInstalled(EFI_HANDLE handle, const Interface &entry) {
  for (auto &[key, registration] : registrations_) {
    if (*registration.guid == *entry.guid) {
      // The sequence is stored with the handle so that NextRegistered can tell this install from a
      // later one of the same protocol. The entry is added before the signal so that it is in
      // place when the notify runs.
      registration.pending.emplace_back(handle, entry.sequence);
      events_.Signal(registration.event);
    }
  }
}

EFI_STATUS HandleDatabase::InstallProtocolInterface(EFI_HANDLE *handle, const EFI_GUID *protocol,
                                                    EFI_INTERFACE_TYPE type, VOID *interface) {
  if (handle == nullptr || protocol == nullptr || type != EFI_NATIVE_INTERFACE) {
    return EFI_INVALID_PARAMETER;
  }
  if (*handle != nullptr) {
    if (!IsHandle(*handle)) {
      return EFI_INVALID_PARAMETER;
    }
    // A handle carries a GUID at most once. FindInterface relies on this when it returns the first
    // match, and HandlesWith when it lists a handle without repeats.
    if (FindInterface(*handle, *protocol) != nullptr) {
      return EFI_INVALID_PARAMETER;
    }
  } else {
    *handle = NewOpaqueHandle(HandleKind::Handle);
  }
  auto &protocols = handles_[*handle].protocols;
  protocols.push_back(Interface{Intern(*protocol), interface, nextSequence_++, {}});
  NotifyInstalled(*handle, protocols.back());
  return EFI_SUCCESS;
}

EFI_STATUS HandleDatabase::UninstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID *protocol, VOID *interface) {
  if (protocol == nullptr || !IsHandle(handle)) {
    return EFI_INVALID_PARAMETER;
  }
  auto &protocols = handles_[handle].protocols;
  // Both the GUID and the interface pointer must match, so a caller cannot remove an interface
  // that has since been replaced.
  auto it = std::find_if(protocols.begin(), protocols.end(),
                         [&](const Interface &e) { return *e.guid == *protocol && e.interface == interface; });
  if (it == protocols.end()) {
    return EFI_NOT_FOUND;
  }
  // No driver model runs here, so nothing can be disconnected to release a driver's open.
  for (const auto &open : it->opens) {
    if (open.attributes & kBlockingOpens) {
      return EFI_ACCESS_DENIED;
    }
  }
  protocols.erase(it);
  // A handle exists only as long as it has a protocol. Removing the last one ends it, and IsHandle
  // must then reject the value, as UninstallMultiple expects when it restores.
  if (protocols.empty()) {
    handles_.erase(handle);
  }
  return EFI_SUCCESS;
}

EFI_STATUS HandleDatabase::ReinstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID *protocol,
                                                      VOID *oldInterface, VOID *newInterface) {
  if (protocol == nullptr || !IsHandle(handle)) {
    return EFI_INVALID_PARAMETER;
  }
  Interface *entry = FindInterface(handle, *protocol);
  if (entry == nullptr || entry->interface != oldInterface) {
    return EFI_NOT_FOUND;
  }
  for (const auto &open : entry->opens) {
    if (open.attributes & kBlockingOpens) {
      return EFI_ACCESS_DENIED;
    }
  }
  entry->interface = newInterface;
  // The new sequence makes pending notifications for the old interface stale and moves the handle
  // to the end of the HandlesWith order, as if the protocol had just been installed. The remaining
  // opens refer to the old interface and are dropped.
  entry->sequence = nextSequence_++;
  entry->opens.clear();
  NotifyInstalled(handle, *entry);
  return EFI_SUCCESS;
}

bool HandleDatabase::DevicePathOnOtherHandle(EFI_HANDLE handle, const EFI_DEVICE_PATH_PROTOCOL *path) {
  std::optional<UINTN> size = DevicePathSizeWithoutEnd(path);
  // A path that cannot be measured is treated as not being a duplicate, so it does not block the
  // install.
  if (!size) {
    return false;
  }
  for (EFI_HANDLE other : HandlesWith(EFI_DEVICE_PATH_PROTOCOL_GUID)) {
    if (other == handle) {
      continue;
    }
    const auto *existing =
        static_cast<const EFI_DEVICE_PATH_PROTOCOL *>(FindInterface(other, EFI_DEVICE_PATH_PROTOCOL_GUID)->interface);
    std::optional<UINTN> existingSize = DevicePathSizeWithoutEnd(existing);
    if (existingSize && *existingSize == *size && std::memcmp(existing, path, *size) == 0) {
      return true;
    }
  }
  return false;
}

EFI_STATUS HandleDatabase::InstallMultiple(EFI_HANDLE *handle, std::span<const ProtocolPair> pairs) {
  if (handle == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (*handle != nullptr && !IsHandle(*handle)) {
    return EFI_INVALID_PARAMETER;
  }
  // All pairs are checked before the first install, so a duplicate device path is refused with
  // nothing to undo.
  for (const auto &pair : pairs) {
    if (pair.guid != nullptr && *pair.guid == EFI_DEVICE_PATH_PROTOCOL_GUID &&
        DevicePathOnOtherHandle(*handle, static_cast<const EFI_DEVICE_PATH_PROTOCOL *>(pair.interface))) {
      return EFI_ALREADY_STARTED;
    }
  }
  // Work is done on a copy so that the caller's handle stays unchanged if a later pair fails, even
  // when the first install created a new handle.
  EFI_HANDLE target = *handle;
  size_t installed = 0;
  EFI_STATUS status = EFI_SUCCESS;
  for (; installed < pairs.size(); ++installed) {
    status = InstallProtocolInterface(&target, pairs[installed].guid, EFI_NATIVE_INTERFACE, pairs[installed].interface);
    if (EFI_ERROR(status)) {
      break;
    }
  }
  if (EFI_ERROR(status)) {
    // Undoes in reverse order. If the pair at index 2 fails, installed is 2 and the loop removes
    // indexes 1 and 0; the failed pair itself was not installed.
    while (installed-- > 0) {
      UninstallProtocolInterface(target, pairs[installed].guid, pairs[installed].interface);
    }
    return status;
  }
  *handle = target;
  return EFI_SUCCESS;
}

EFI_STATUS HandleDatabase::UninstallMultiple(EFI_HANDLE handle, std::span<const ProtocolPair> pairs) {
  if (!IsHandle(handle)) {
    return EFI_INVALID_PARAMETER;
  }
  size_t removed = 0;
  EFI_STATUS status = EFI_SUCCESS;
  for (; removed < pairs.size(); ++removed) {
    status = UninstallProtocolInterface(handle, pairs[removed].guid, pairs[removed].interface);
    if (EFI_ERROR(status)) {
      break;
    }
  }
  if (!EFI_ERROR(status)) {
    return EFI_SUCCESS;
  }
  // Put back what was removed; the handle may have vanished, so reinstall onto the same value.
  EFI_HANDLE restore = handle;
  for (size_t i = 0; i < removed; ++i) {
    // InstallProtocolInterface rejects values that are not handles, and passing a null handle
    // would create a different one. An empty entry under the old value lets the first restore
    // succeed on the same handle. Restored interfaces get new sequence numbers, so registrations
    // see them as fresh installs.
    if (!IsHandle(restore)) {
      handles_[restore];
    }
    InstallProtocolInterface(&restore, pairs[i].guid, EFI_NATIVE_INTERFACE, pairs[i].interface);
  }
  return EFI_INVALID_PARAMETER;
}

EFI_STATUS HandleDatabase::HandleProtocol(EFI_HANDLE handle, const EFI_GUID *protocol, VOID **interface) {
  return OpenProtocol(handle, protocol, interface, nullptr, nullptr, EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL);
}

EFI_STATUS HandleDatabase::OpenProtocol(EFI_HANDLE handle, const EFI_GUID *protocol, VOID **interface,
                                        EFI_HANDLE agent, EFI_HANDLE controller, UINT32 attributes) {
  if (protocol == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // A test open needs no output pointer. For the other kinds the output is cleared first, so the
  // caller finds nullptr there after most failures; only the EFI_ALREADY_STARTED case below fills
  // it in.
  if (attributes != EFI_OPEN_PROTOCOL_TEST_PROTOCOL) {
    if (interface == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    *interface = nullptr;
  }
  if (!IsHandle(handle)) {
    return EFI_INVALID_PARAMETER;
  }
  // The attributes are matched as whole values, so combinations not listed are invalid. Driver and
  // child opens need both an agent and a controller, an exclusive open needs just the agent, and
  // the remaining kinds take either as given.
  switch (attributes) {
    case EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER:
      if (!IsHandle(agent) || !IsHandle(controller) || controller == handle) {
        return EFI_INVALID_PARAMETER;
      }
      break;
    case EFI_OPEN_PROTOCOL_BY_DRIVER:
    case EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_EXCLUSIVE:
      if (!IsHandle(agent) || !IsHandle(controller)) {
        return EFI_INVALID_PARAMETER;
      }
      break;
    case EFI_OPEN_PROTOCOL_EXCLUSIVE:
      if (!IsHandle(agent)) {
        return EFI_INVALID_PARAMETER;
      }
      break;
    case EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL:
    case EFI_OPEN_PROTOCOL_GET_PROTOCOL:
    case EFI_OPEN_PROTOCOL_TEST_PROTOCOL:
      break;
    default:
      return EFI_INVALID_PARAMETER;
  }
  Interface *entry = FindInterface(handle, *protocol);
  if (entry == nullptr) {
    return EFI_UNSUPPORTED;
  }
  // Only driver and exclusive opens compete with each other. A plain get-protocol open passes even
  // while another agent holds the interface exclusively, and child-controller records do not stop
  // a driver open.
  if (attributes & kDriverLike) {
    bool byDriver = false;
    bool exclusive = false;
    for (const auto &open : entry->opens) {
      if (open.attributes & EFI_OPEN_PROTOCOL_BY_DRIVER) {
        byDriver = true;
        // The same driver already manages this protocol, whatever controller it named then.
        if (open.agent == agent && (attributes & EFI_OPEN_PROTOCOL_BY_DRIVER) &&
            (open.attributes & EFI_OPEN_PROTOCOL_EXCLUSIVE) == (attributes & EFI_OPEN_PROTOCOL_EXCLUSIVE)) {
          *interface = entry->interface;
          return EFI_ALREADY_STARTED;
        }
      }
      // Gathers over the whole list, because a later record may still belong to the same agent and
      // turn the answer into EFI_ALREADY_STARTED.
      exclusive = exclusive || (open.attributes & EFI_OPEN_PROTOCOL_EXCLUSIVE);
    }
    // Without a driver model nothing is disconnected to make room for an exclusive open.
    if (exclusive || byDriver) {
      return EFI_ACCESS_DENIED;
    }
  }
  if (attributes == EFI_OPEN_PROTOCOL_TEST_PROTOCOL) {
    return EFI_SUCCESS;
  }
  *interface = entry->interface;
  if (attributes == EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL && agent == nullptr) {
    return EFI_SUCCESS;  // HandleProtocol keeps no record: it has no agent to close it
  }
  // Repeated opens with the same agent, controller and attributes share a record: two equal
  // get-protocol opens leave a single record with openCount 2. A repeated driver or exclusive open
  // does not get this far, as it was answered above.
  for (auto &open : entry->opens) {
    if (open.agent == agent && open.controller == controller && open.attributes == attributes) {
      ++open.openCount;
      return EFI_SUCCESS;
    }
  }
  entry->opens.push_back(OpenRecord{agent, controller, attributes, 1});
  return EFI_SUCCESS;
}

EFI_STATUS HandleDatabase::CloseProtocol(EFI_HANDLE handle, const EFI_GUID *protocol, EFI_HANDLE agent,
                                         EFI_HANDLE controller) {
  if (protocol == nullptr || !IsHandle(handle) || !IsHandle(agent) ||
      (controller != nullptr && !IsHandle(controller))) {
    return EFI_INVALID_PARAMETER;
  }
  Interface *entry = FindInterface(handle, *protocol);
  if (entry == nullptr) {
    return EFI_NOT_FOUND;
  }
  // One close drops each record of this agent and controller, whatever its attributes or
  // openCount. Two equal opens are thus ended by a single close, and a second close returns
  // EFI_NOT_FOUND.
  auto removed = std::erase_if(entry->opens, [&](const OpenRecord &open) {
    return open.agent == agent && open.controller == controller;
  });
  return removed == 0 ? EFI_NOT_FOUND : EFI_SUCCESS;
}

EFI_STATUS HandleDatabase::OpenProtocolInformation(EFI_HANDLE handle, const EFI_GUID *protocol,
                                                   EFI_OPEN_PROTOCOL_INFORMATION_ENTRY **entries, UINTN *count) {
  if (protocol == nullptr || entries == nullptr || count == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  Interface *entry = FindInterface(handle, *protocol);
  if (entry == nullptr) {
    return EFI_NOT_FOUND;
  }
  VOID *buffer = nullptr;
  EFI_STATUS status =
      pool_.Allocate(EfiBootServicesData, entry->opens.size() * sizeof(EFI_OPEN_PROTOCOL_INFORMATION_ENTRY), &buffer);
  if (EFI_ERROR(status)) {
    return status;
  }
  auto *out = static_cast<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY *>(buffer);
  for (size_t i = 0; i < entry->opens.size(); ++i) {
    const auto &open = entry->opens[i];
    // The entries are copies, so later opens and closes do not show up in the returned array.
    out[i] = EFI_OPEN_PROTOCOL_INFORMATION_ENTRY{open.agent, open.controller, open.attributes, open.openCount};
  }
  *entries = out;
  *count = entry->opens.size();
  return EFI_SUCCESS;
}

EFI_STATUS HandleDatabase::ProtocolsPerHandle(EFI_HANDLE handle, EFI_GUID ***protocols, UINTN *count) {
  if (protocols == nullptr || count == nullptr || !IsHandle(handle)) {
    return EFI_INVALID_PARAMETER;
  }
  const auto &list = handles_[handle].protocols;
  VOID *buffer = nullptr;
  EFI_STATUS status = pool_.Allocate(EfiBootServicesData, list.size() * sizeof(EFI_GUID *), &buffer);
  if (EFI_ERROR(status)) {
    return status;
  }
  auto *out = static_cast<EFI_GUID **>(buffer);
  for (size_t i = 0; i < list.size(); ++i) {
    // Only the array belongs to the caller. The GUIDs it points to are the shared elements of
    // guids_ and must be neither freed nor changed.
    out[i] = const_cast<EFI_GUID *>(list[i].guid);
  }
  *protocols = out;
  *count = list.size();
  return EFI_SUCCESS;
}

EFI_STATUS HandleDatabase::RegisterProtocolNotify(const EFI_GUID *protocol, EFI_EVENT event, VOID **registration) {
  if (registration == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (event == nullptr) {
    // A NULL event cancels the registration given in *Registration.
    return registrations_.erase(*registration) != 0 ? EFI_SUCCESS : EFI_NOT_FOUND;
  }
  if (protocol == nullptr || !events_.IsEvent(event)) {
    return EFI_INVALID_PARAMETER;
  }
  VOID *key = NewOpaqueHandle(HandleKind::Registration);
  // The pending list starts empty, so interfaces installed before the registration are not
  // reported; a caller that needs them has to look them up by protocol.
  registrations_.emplace(key, Registration{Intern(*protocol), event, {}});
  *registration = key;
  return EFI_SUCCESS;
}

// Registrations go away with their event; otherwise NotifyInstalled would keep collecting pending
// entries for an event that can no longer be signalled.
void HandleDatabase::OnEventClosed(EFI_EVENT event) {
  std::erase_if(registrations_, [&](const auto &item) { return item.second.event == event; });
}

std::vector<EFI_HANDLE> HandleDatabase::HandlesWith(const EFI_GUID &guid) const {
  std::vector<std::pair<UINT64, EFI_HANDLE>> found;
  for (const auto &[handle, entry] : handles_) {
    for (const auto &protocol : entry.protocols) {
      if (*protocol.guid == guid) {
        found.emplace_back(protocol.sequence, handle);
      }
    }
  }
  // Sorting by sequence puts the oldest install first, whatever order handles_ iterates in.
  // LocateProtocol depends on this to pick the oldest interface.
  std::sort(found.begin(), found.end());
  std::vector<EFI_HANDLE> result;
  result.reserve(found.size());
  for (const auto &item : found) {
    result.push_back(item.second);
  }
  return result;
}

std::optional<std::pair<EFI_HANDLE, HandleDatabase::Interface *>> HandleDatabase::NextRegistered(
    Registration &registration, bool consume) {
  while (!registration.pending.empty()) {
    auto [handle, sequence] = registration.pending.front();
    Interface *entry = FindInterface(handle, *registration.guid);
    // Finding the protocol on the handle is not enough. If an install took sequence 7 and a
    // reinstall took 9, the entry with 7 is discarded and the one with 9 is returned, so the
    // handle is reported once. Stale entries are removed even when consume is false.
    if (entry != nullptr && entry->sequence == sequence) {
      if (consume) {
        registration.pending.pop_front();
      }
      return std::make_pair(handle, entry);
    }
    registration.pending.pop_front();  // uninstalled or reinstalled since
  }
  return std::nullopt;
}

std::vector<EFI_HANDLE> HandleDatabase::Search(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *protocol,
                                               VOID *searchKey, bool consume, EFI_STATUS *status) {
  *status = EFI_SUCCESS;
  std::vector<EFI_HANDLE> result;
  switch (type) {
    case AllHandles:
      for (const auto &item : handles_) {
        result.push_back(item.first);
      }
      break;
    case ByProtocol:
      if (protocol == nullptr) {
        *status = EFI_INVALID_PARAMETER;
        return {};
      }
      result = HandlesWith(*protocol);
      break;
    case ByRegisterNotify: {
      auto it = registrations_.find(searchKey);
      if (it == registrations_.end()) {
        *status = EFI_INVALID_PARAMETER;
        return {};
      }
      // One newly installed handle per call, as UEFI returns them.
      if (auto next = NextRegistered(it->second, consume)) {
        result.push_back(next->first);
      }
      break;
    }
    default:
      *status = EFI_INVALID_PARAMETER;
      return {};
  }
  if (result.empty()) {
    *status = EFI_NOT_FOUND;
  }
  return result;
}

EFI_STATUS HandleDatabase::LocateHandle(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *protocol, VOID *searchKey,
                                        UINTN *bufferSize, EFI_HANDLE *buffer) {
  if (bufferSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS status;
  // Looks without consuming, so that a notified handle is not lost when the buffer turns out to be
  // too small and the caller has to ask again.
  std::vector<EFI_HANDLE> found = Search(type, protocol, searchKey, false, &status);
  if (EFI_ERROR(status)) {
    return status;
  }
  UINTN needed = found.size() * sizeof(EFI_HANDLE);
  // The size is tested before the buffer pointer, so a call with size 0 and a null buffer works as
  // a size query. Three handles of 8 bytes report 24 here.
  if (*bufferSize < needed) {
    *bufferSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (type == ByRegisterNotify) {
    // The handle is certain to be delivered now, so the same search is repeated just to take its
    // entry off the pending list.
    Search(type, protocol, searchKey, true, &status);
  }
  std::copy(found.begin(), found.end(), buffer);
  *bufferSize = needed;
  return EFI_SUCCESS;
}

EFI_STATUS HandleDatabase::LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *protocol,
                                              VOID *searchKey, UINTN *count, EFI_HANDLE **buffer) {
  if (count == nullptr || buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *count = 0;
  *buffer = nullptr;
  EFI_STATUS status;
  std::vector<EFI_HANDLE> found = Search(type, protocol, searchKey, true, &status);
  if (EFI_ERROR(status)) {
    return status;
  }
  VOID *block = nullptr;
  status = pool_.Allocate(EfiBootServicesData, found.size() * sizeof(EFI_HANDLE), &block);
  if (EFI_ERROR(status)) {
    return status;
  }
  std::copy(found.begin(), found.end(), static_cast<EFI_HANDLE *>(block));
  *buffer = static_cast<EFI_HANDLE *>(block);
  *count = found.size();
  return EFI_SUCCESS;
}

EFI_STATUS HandleDatabase::LocateProtocol(const EFI_GUID *protocol, VOID *registration, VOID **interface) {
  if (protocol == nullptr || interface == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *interface = nullptr;
  if (registration != nullptr) {
    auto it = registrations_.find(registration);
    if (it == registrations_.end()) {
      return EFI_NOT_FOUND;
    }
    // Each successful call takes one pending entry, so a notify function can call repeatedly until
    // EFI_NOT_FOUND to see all new interfaces.
    auto next = NextRegistered(it->second, true);
    if (!next) {
      return EFI_NOT_FOUND;
    }
    *interface = next->second->interface;
    return EFI_SUCCESS;
  }
  std::vector<EFI_HANDLE> found = HandlesWith(*protocol);
  if (found.empty()) {
    return EFI_NOT_FOUND;
  }
  *interface = FindInterface(found.front(), *protocol)->interface;
  return EFI_SUCCESS;
}

EFI_STATUS HandleDatabase::LocateDevicePath(const EFI_GUID *protocol, EFI_DEVICE_PATH_PROTOCOL **path,
                                            EFI_HANDLE *device) {
  if (protocol == nullptr || path == nullptr || *path == nullptr || device == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  std::optional<UINTN> sourceSize = DevicePathSizeWithoutEnd(*path);
  if (!sourceSize) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_HANDLE best = nullptr;
  UINTN bestSize = 0;
  // Finds the handle whose device path is the longest prefix of the given one, among handles that
  // carry both the protocol and a device path. For a source of 30 bytes and candidates of 12 and
  // 18 matching bytes, the 18-byte one wins and *path moves on by 18, leaving the 12 bytes that
  // the device does not cover.
  for (EFI_HANDLE handle : HandlesWith(*protocol)) {
    Interface *pathEntry = FindInterface(handle, EFI_DEVICE_PATH_PROTOCOL_GUID);
    if (pathEntry == nullptr) {
      continue;
    }
    const auto *candidate = static_cast<const EFI_DEVICE_PATH_PROTOCOL *>(pathEntry->interface);
    std::optional<UINTN> size = DevicePathSizeWithoutEnd(candidate);
    // Equal bytes mean equal node lengths, so a match always ends on a node boundary.
    if (!size || *size > *sourceSize || std::memcmp(candidate, *path, *size) != 0) {
      continue;
    }
    // The null test lets a path of size 0, just an end node, count as a match. The strict
    // comparison keeps the oldest install when sizes are equal.
    if (best == nullptr || *size > bestSize) {
      best = handle;
      bestSize = *size;
    }
  }
  if (best == nullptr) {
    return EFI_NOT_FOUND;
  }
  *device = best;
  *path = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(reinterpret_cast<UINT8 *>(*path) + bestSize);
  return EFI_SUCCESS;
}

// No driver binding model runs on the host: nothing is ever connected.
EFI_STATUS HandleDatabase::ConnectController(EFI_HANDLE controller) {
  return IsHandle(controller) ? EFI_NOT_FOUND : EFI_INVALID_PARAMETER;
}

EFI_STATUS HandleDatabase::DisconnectController(EFI_HANDLE controller) {
  // With nothing ever connected, a disconnect is already complete for any known handle.
  return IsHandle(controller) ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

}  // namespace vexo::host
