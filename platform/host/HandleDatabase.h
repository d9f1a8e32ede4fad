// The handle and protocol database of the boot services, with open-protocol bookkeeping and
// protocol notify registrations. Handles are opaque and never reused; a handle whose last
// protocol is uninstalled disappears. Result buffers of LocateHandleBuffer, ProtocolsPerHandle
// and OpenProtocolInformation are pool blocks the caller frees.
#pragma once

#include <uefi/DevicePath.h>
#include <uefi/Tables.h>

#include <deque>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace vexo::host {

class EventManager;
class Pool;

// One GUID / interface pair of an Install/UninstallMultipleProtocolInterfaces call.
struct ProtocolPair {
  const EFI_GUID *guid;
  VOID *interface;
};

class HandleDatabase {
 public:
  // Longest GUID/interface list a multiple-interface call may carry.
  static constexpr size_t kMaxMultiplePairs = 64;

  HandleDatabase(EventManager &events, Pool &pool);

  EFI_STATUS InstallProtocolInterface(EFI_HANDLE *handle, const EFI_GUID *protocol, EFI_INTERFACE_TYPE type,
                                      VOID *interface);
  EFI_STATUS UninstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID *protocol, VOID *interface);
  EFI_STATUS ReinstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID *protocol, VOID *oldInterface,
                                        VOID *newInterface);
  // All or nothing: a failure part-way uninstalls what this call installed. A device path
  // already present on another handle gives EFI_ALREADY_STARTED.
  EFI_STATUS InstallMultiple(EFI_HANDLE *handle, std::span<const ProtocolPair> pairs);
  EFI_STATUS UninstallMultiple(EFI_HANDLE handle, std::span<const ProtocolPair> pairs);

  EFI_STATUS HandleProtocol(EFI_HANDLE handle, const EFI_GUID *protocol, VOID **interface);
  EFI_STATUS OpenProtocol(EFI_HANDLE handle, const EFI_GUID *protocol, VOID **interface, EFI_HANDLE agent,
                          EFI_HANDLE controller, UINT32 attributes);
  EFI_STATUS CloseProtocol(EFI_HANDLE handle, const EFI_GUID *protocol, EFI_HANDLE agent, EFI_HANDLE controller);
  EFI_STATUS OpenProtocolInformation(EFI_HANDLE handle, const EFI_GUID *protocol,
                                     EFI_OPEN_PROTOCOL_INFORMATION_ENTRY **entries, UINTN *count);
  EFI_STATUS ProtocolsPerHandle(EFI_HANDLE handle, EFI_GUID ***protocols, UINTN *count);

  EFI_STATUS RegisterProtocolNotify(const EFI_GUID *protocol, EFI_EVENT event, VOID **registration);
  EFI_STATUS LocateHandle(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *protocol, VOID *searchKey, UINTN *bufferSize,
                          EFI_HANDLE *buffer);
  EFI_STATUS LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *protocol, VOID *searchKey,
                                UINTN *count, EFI_HANDLE **buffer);
  // With a registration: the next interface installed since the last call for it.
  EFI_STATUS LocateProtocol(const EFI_GUID *protocol, VOID *registration, VOID **interface);
  // The handle whose device path is the longest whole-node prefix of *path; *path is moved past it.
  EFI_STATUS LocateDevicePath(const EFI_GUID *protocol, EFI_DEVICE_PATH_PROTOCOL **path, EFI_HANDLE *device);

  EFI_STATUS ConnectController(EFI_HANDLE controller);
  EFI_STATUS DisconnectController(EFI_HANDLE controller);

  bool IsHandle(EFI_HANDLE handle) const { return handles_.count(handle) != 0; }
  size_t HandleCount() const { return handles_.size(); }
  void OnEventClosed(EFI_EVENT event);

 private:
  struct OpenRecord {
    EFI_HANDLE agent;
    EFI_HANDLE controller;
    UINT32 attributes;
    UINT32 openCount;
  };
  struct Interface {
    const EFI_GUID *guid;  // interned
    VOID *interface;
    UINT64 sequence;  // install order across the database
    std::vector<OpenRecord> opens;
  };
  struct HandleEntry {
    std::vector<Interface> protocols;
  };
  struct Registration {
    const EFI_GUID *guid;
    EFI_EVENT event;
    std::deque<std::pair<EFI_HANDLE, UINT64>> pending;  // installs not yet located
  };
  struct GuidLess {
    bool operator()(const EFI_GUID &a, const EFI_GUID &b) const { return std::memcmp(&a, &b, sizeof(a)) < 0; }
  };

  const EFI_GUID *Intern(const EFI_GUID &guid);
  Interface *FindInterface(EFI_HANDLE handle, const EFI_GUID &guid);
  void NotifyInstalled(EFI_HANDLE handle, const Interface &entry);
  // Handles carrying the protocol, in the order the protocol was installed on them.
  std::vector<EFI_HANDLE> HandlesWith(const EFI_GUID &guid) const;
  std::vector<EFI_HANDLE> Search(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *protocol, VOID *searchKey,
                                 bool consume, EFI_STATUS *status);
  // Pops the next still-installed entry of a registration (or only peeks).
  std::optional<std::pair<EFI_HANDLE, Interface *>> NextRegistered(Registration &registration, bool consume);
  bool DevicePathOnOtherHandle(EFI_HANDLE handle, const EFI_DEVICE_PATH_PROTOCOL *path);

  EventManager &events_;
  Pool &pool_;
  std::map<EFI_HANDLE, HandleEntry> handles_;
  std::map<VOID *, Registration> registrations_;
  std::set<EFI_GUID, GuidLess> guids_;
  UINT64 nextSequence_ = 1;
};

}  // namespace vexo::host
