// HII Database protocol: package lists, notifications, export and keyboard layouts.
#include <algorithm>
#include <cstring>

#include "lib/ByteReader.h"
#include "lib/DevicePathLib.h"
#include "hii/HiiHost.h"

namespace vexo::host {
namespace {

// Handle values stay clear of 0, 0xFFFF and all ones, which callers treat as special.
EFI_HII_HANDLE MakeHandle(UINTN n) { return reinterpret_cast<EFI_HII_HANDLE>((UINTN)0x48490000 + n * 0x10); }

// CreateEventEx refuses an EVT_NOTIFY_SIGNAL event without a notify function, so SetKeyboardLayout
// passes this empty one.
VOID EFIAPI NoNotify(EFI_EVENT, VOID *) {}

}  // namespace

// The returned pointer stays good while other lists come and go, because each list is a separate
// heap object owned by lists_. It ends with the removal of its own list.
HiiHost::PackageList *HiiHost::FindList(EFI_HII_HANDLE handle) {
  if (handle == nullptr) return nullptr;
  for (auto &l : lists_) {
    if (l->handle == handle) return l.get();
  }
  return nullptr;
}

// Gives the decoded strings, reading them on the first call only. The package must be a string
// package, as ParsePackages fills in strings for no other type. Changes belong in the table
// returned here: writing to the strings before the first read would lose them when the decoded
// table replaces the header.
hii::StringPackage &HiiHost::StringTable(Package &package) {
  if (!package.stringsRead) {
    // The package was checked when it was added, so it decodes; the header stays as it was
    // read then if it somehow does not.
    hii::StringPackage decoded;
    if (!EFI_ERROR(hii::DecodeStringPackage(package.raw.data(), package.raw.size(), &decoded))) {
      package.strings = std::move(decoded);
    }
    package.stringsRead = true;
  }
  return *package.strings;
}

// Brings raw up to date after string edits and returns it. Call it before handing raw to a notify
// function or an export, since both use the bytes directly.
const std::vector<UINT8> &HiiHost::PackageBytes(Package &package) {
  // Encoding goes through StringTable so that a package whose strings are still unread is decoded
  // first and not written back from its header alone.
  if (package.dirty && package.strings) {
    package.raw = hii::EncodeStringPackage(StringTable(package));
    package.dirty = false;
  }
  return package.raw;
}

// An entry for all types accepts every package, GUID packages included, whatever their GUID. An
// entry for GUID packages also needs the same GUID, so the caller must pass one for them.
bool HiiHost::Matches(const NotifyEntry &n, UINT8 type, const EFI_GUID *guid) const {
  if (n.type != EFI_HII_PACKAGE_TYPE_ALL && n.type != type) return false;
  if (n.type == EFI_HII_PACKAGE_TYPE_GUID) return guid != nullptr && *guid == n.guid;
  return true;
}

// Calls each matching notify function with a pointer straight into package.raw. Nothing is encoded
// here, so a caller whose package may hold edited strings runs PackageBytes first.
void HiiHost::Notify(UINT8 type, const EFI_GUID *guid, const Package &package, EFI_HII_HANDLE handle,
                     EFI_HII_DATABASE_NOTIFY_TYPE kind) {
  // A copy: a notify function may register or unregister others.
  const std::vector<NotifyEntry> entries = notifies_;
  for (const NotifyEntry &n : entries) {
    // The kind is a bit mask, so one registration can cover several events, such as NEW_PACK and
    // REMOVE_PACK together.
    if ((n.kind & kind) == 0 || !Matches(n, type, guid)) continue;
    n.fn(type, guid, reinterpret_cast<const EFI_HII_PACKAGE_HEADER *>(package.raw.data()), handle, kind);
  }
}

// Splits a package list into packages, each within the list and at least a header long; the
// END package closes it. String and image packages must decode.
EFI_STATUS HiiHost::ParsePackages(const EFI_HII_PACKAGE_LIST_HEADER *list, std::vector<Package> *out) {
  // Copied out because the caller's list may lie at any alignment.
  EFI_HII_PACKAGE_LIST_HEADER header;
  std::memcpy(&header, list, sizeof(header));
  if (header.PackageLength < sizeof(header)) return EFI_INVALID_PARAMETER;
  ByteReader r(list, header.PackageLength);
  r.Skip(sizeof(header));
  while (!r.AtEnd()) {
    // Four bytes are the package header, a 24-bit length and an 8-bit type, and must be there
    // before either is read.
    if (r.Remaining() < 4) return EFI_INVALID_PARAMETER;
    const UINT32 length = HiiPackageLength(r.Current());
    const UINT8 type = HiiPackageType(r.Current());
    // A length below 4 could not cover its own header, and 0 would keep the loop on the same
    // package forever.
    if (length < 4 || length > r.Remaining()) return EFI_INVALID_PARAMETER;
    // Bytes after END are ignored. A list that simply runs out at its stated length without an END
    // is accepted too.
    if (type == EFI_HII_PACKAGE_END) break;
    Package p;
    p.type = type;
    p.raw.assign(r.Current(), r.Current() + length);
    if (type == EFI_HII_PACKAGE_STRINGS) {
      // Checked whole here; its strings are read on first use.
      hii::StringPackage header;
      EFI_STATUS status = hii::CheckStringPackage(p.raw.data(), p.raw.size(), &header);
      if (EFI_ERROR(status)) return EFI_INVALID_PARAMETER;
      p.strings = std::move(header);
    }
    // Config routing asks for a driver's varstores on every request: read them once here.
    if (type == EFI_HII_PACKAGE_FORMS) CollectVarStores(p.raw, &p.varStores);
    // Later code copies the GUID from offset 4 without looking at the size, so a package too short
    // for it must not get in.
    if (type == EFI_HII_PACKAGE_TYPE_GUID && length < sizeof(EFI_HII_GUID_PACKAGE_HDR)) return EFI_INVALID_PARAMETER;
    // Decoded only as a check, and the result is dropped; AddPackages marks the list's images as
    // not decoded.
    if (type == EFI_HII_PACKAGE_IMAGES) {
      std::vector<ImageEntry> images;
      if (EFI_ERROR(DecodeImagePackage(p.raw, &images))) return EFI_INVALID_PARAMETER;
    }
    out->push_back(std::move(p));
    r.Skip(length);
  }
  return EFI_SUCCESS;
}

// Built anew from the packages on each call. The bytes pointers lead into the packages' raw data,
// so the result must not be kept across a change to the database. Of two layouts with the same
// GUID the later one replaces the earlier, in the earlier one's place.
std::vector<HiiHost::KeyboardLayout> HiiHost::KeyboardLayouts() const {
  std::vector<KeyboardLayout> layouts;
  for (const auto &list : lists_) {
    for (const Package &package : list->packages) {
      if (package.type != EFI_HII_PACKAGE_KEYBOARD_LAYOUT) continue;
      ByteReader r(package.raw.data(), package.raw.size());
      UINT16 count = 0;
      if (!r.Skip(4) || !r.Read(&count)) continue;
      for (UINT16 i = 0; i < count; ++i) {
        UINT16 length = 0;
        EFI_GUID guid;
        // Each layout begins with its own length. A bad one ends this package, because the start
        // of the next is unknown, but the layouts before it stay: with a count of 3 and a zero
        // length in the second, only the first is used.
        if (!r.Peek(&length) || length < sizeof(EFI_HII_KEYBOARD_LAYOUT) || length > r.Remaining()) break;
        std::memcpy(&guid, r.Current() + offsetof(EFI_HII_KEYBOARD_LAYOUT, Guid), sizeof(guid));
        KeyboardLayout layout{guid, r.Current(), length};
        auto it = std::find_if(layouts.begin(), layouts.end(), [&](const KeyboardLayout &k) { return k.guid == guid; });
        if (it != layouts.end()) {
          *it = layout;
        } else {
          layouts.push_back(layout);
        }
        r.Skip(length);
      }
    }
  }
  return layouts;
}

// A driver handle with a device path gets that path as a device-path package of the list,
// unless the list brings one of its own.
EFI_STATUS HiiHost::AddDevicePathPackage(EFI_HANDLE driver, std::vector<Package> *packages) {
  if (driver == nullptr) return EFI_SUCCESS;
  for (const Package &p : *packages) {
    if (p.type == EFI_HII_PACKAGE_DEVICE_PATH) return EFI_SUCCESS;
  }
  EFI_GUID dpGuid = EFI_DEVICE_PATH_PROTOCOL_GUID;
  VOID *iface = nullptr;
  // Having no device path is no error; the list is then stored without such a package.
  if (EFI_ERROR(st_->BootServices->HandleProtocol(driver, &dpGuid, &iface)) || iface == nullptr) return EFI_SUCCESS;
  const auto *path = static_cast<const EFI_DEVICE_PATH_PROTOCOL *>(iface);
  const UINTN size = DevicePathSize(path);
  // A malformed path, in contrast, fails the whole NewPackageList call.
  if (size == 0) return EFI_INVALID_PARAMETER;
  const UINT8 *bytes = reinterpret_cast<const UINT8 *>(path);
  Package p;
  p.type = EFI_HII_PACKAGE_DEVICE_PATH;
  // Room for the header comes first and is filled in last, when the full size is known: a 40-byte
  // path makes a 44-byte package.
  p.raw.assign(sizeof(EFI_HII_DEVICE_PATH_PACKAGE_HDR), 0);
  p.raw.insert(p.raw.end(), bytes, bytes + size);
  SetHiiPackageHeader(p.raw.data(), (UINT32)p.raw.size(), EFI_HII_PACKAGE_DEVICE_PATH);
  packages->push_back(std::move(p));
  return EFI_SUCCESS;
}

// Takes over the packages and announces each one after it has been stored, so a notify function
// that looks up the handle already finds it.
void HiiHost::AddPackages(PackageList &list, std::vector<Package> packages, EFI_HII_DATABASE_NOTIFY_TYPE kind) {
  for (Package &p : packages) {
    // A new image package makes the decoded images of the list stale.
    if (p.type == EFI_HII_PACKAGE_IMAGES) list.imagesDecoded = false;
    list.packages.push_back(std::move(p));
    const Package &added = list.packages.back();
    EFI_GUID guid{};
    if (added.type == EFI_HII_PACKAGE_TYPE_GUID) std::memcpy(&guid, added.raw.data() + 4, sizeof(guid));
    Notify(added.type, added.type == EFI_HII_PACKAGE_TYPE_GUID ? &guid : nullptr, added, list.handle, kind);
  }
}

// Announces each package while it is still in the list, then erases it. The index stays put after
// an erase because the next package slides into its place: removing S from S, F, S erases at 0,
// steps over F, then erases at 1.
void HiiHost::RemovePackagesOfType(PackageList &list, UINT8 type) {
  for (UINTN i = 0; i < list.packages.size();) {
    Package &p = list.packages[i];
    if (p.type != type) {
      ++i;
      continue;
    }
    // The REMOVE notification shows the package as last edited, not as it was first added.
    PackageBytes(p);
    EFI_GUID guid{};
    if (p.type == EFI_HII_PACKAGE_TYPE_GUID) std::memcpy(&guid, p.raw.data() + 4, sizeof(guid));
    Notify(p.type, p.type == EFI_HII_PACKAGE_TYPE_GUID ? &guid : nullptr, p, list.handle,
           EFI_HII_DATABASE_NOTIFY_REMOVE_PACK);
    list.packages.erase(list.packages.begin() + (std::ptrdiff_t)i);
  }
  // Decoded images must not outlive the packages they came from.
  if (type == EFI_HII_PACKAGE_IMAGES) {
    list.images.clear();
    list.imagesDecoded = false;
  }
}

EFI_STATUS EFIAPI HiiHost::NewPackageList(CONST EFI_HII_DATABASE_PROTOCOL *This,
                                          CONST EFI_HII_PACKAGE_LIST_HEADER *PackageList, EFI_HANDLE DriverHandle,
                                          EFI_HII_HANDLE *Handle) {
  HiiHost *self = Owner(This);
  if (self == nullptr || PackageList == nullptr || Handle == nullptr) return EFI_INVALID_PARAMETER;
  EFI_GUID guid;
  // Copied to a local because the list header may be unaligned.
  std::memcpy(&guid, &PackageList->PackageListGuid, sizeof(guid));
  // One list per GUID and driver, as the UEFI database requires.
  for (auto &l : self->lists_) {
    if (l->guid == guid && l->driver == DriverHandle) return EFI_INVALID_PARAMETER;
  }
  std::vector<Package> packages;
  // All checks run before the database changes, so a bad list or device path leaves no trace and
  // sends no notification.
  EFI_STATUS status = self->ParsePackages(PackageList, &packages);
  if (EFI_ERROR(status)) return status;
  status = self->AddDevicePathPackage(DriverHandle, &packages);
  if (EFI_ERROR(status)) return status;
  auto list = std::make_unique<HiiHost::PackageList>();
  // The counter is raised before use, so a count of 1 gives the handle 0x48490010.
  list->handle = MakeHandle(++self->nextHandle_);
  list->guid = guid;
  list->driver = DriverHandle;
  // The unique_ptr is moved away on the next line, but the list object itself stays where it is,
  // so the reference remains valid.
  HiiHost::PackageList &ref = *list;
  self->lists_.push_back(std::move(list));
  *Handle = ref.handle;
  // Runs last: the list is in the database and the caller's Handle is set by the time notify
  // functions are called.
  self->AddPackages(ref, std::move(packages), EFI_HII_DATABASE_NOTIFY_NEW_PACK);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HiiHost::RemovePackageList(CONST EFI_HII_DATABASE_PROTOCOL *This, EFI_HII_HANDLE Handle) {
  HiiHost *self = Owner(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  HiiHost::PackageList *list = self->FindList(Handle);
  if (list == nullptr) return EFI_NOT_FOUND;
  // All REMOVE notifications go out while the list can still be found by its handle.
  for (Package &p : list->packages) {
    self->PackageBytes(p);
    EFI_GUID guid{};
    if (p.type == EFI_HII_PACKAGE_TYPE_GUID) std::memcpy(&guid, p.raw.data() + 4, sizeof(guid));
    self->Notify(p.type, p.type == EFI_HII_PACKAGE_TYPE_GUID ? &guid : nullptr, p, Handle,
                 EFI_HII_DATABASE_NOTIFY_REMOVE_PACK);
  }
  // This frees the list, so the list pointer must not be used after it.
  std::erase_if(self->lists_, [&](const auto &l) { return l->handle == Handle; });
  return EFI_SUCCESS;
}

// Packages of the types the new list carries replace the old ones of those types: REMOVE
// notifications for the old, then ADD for the new.
EFI_STATUS EFIAPI HiiHost::UpdatePackageList(CONST EFI_HII_DATABASE_PROTOCOL *This, EFI_HII_HANDLE Handle,
                                             CONST EFI_HII_PACKAGE_LIST_HEADER *PackageList) {
  HiiHost *self = Owner(This);
  if (self == nullptr || PackageList == nullptr) return EFI_INVALID_PARAMETER;
  HiiHost::PackageList *list = self->FindList(Handle);
  if (list == nullptr) return EFI_NOT_FOUND;
  std::vector<Package> packages;
  // Parsed completely before anything is removed, so a bad update leaves the old packages in
  // place.
  EFI_STATUS status = self->ParsePackages(PackageList, &packages);
  if (EFI_ERROR(status)) return status;
  // Each type is noted once. With strings and forms in the list and an update that brings two
  // string packages, the old strings go, the forms stay and both new packages are appended.
  std::vector<UINT8> types;
  for (const Package &p : packages) {
    if (std::find(types.begin(), types.end(), p.type) == types.end()) types.push_back(p.type);
  }
  for (UINT8 t : types) self->RemovePackagesOfType(*list, t);
  self->AddPackages(*list, std::move(packages), EFI_HII_DATABASE_NOTIFY_ADD_PACK);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HiiHost::ListPackageLists(CONST EFI_HII_DATABASE_PROTOCOL *This, UINT8 PackageType,
                                            CONST EFI_GUID *PackageGuid, UINTN *HandleBufferLength,
                                            EFI_HII_HANDLE *Handle) {
  HiiHost *self = Owner(This);
  if (self == nullptr || HandleBufferLength == nullptr) return EFI_INVALID_PARAMETER;
  if (*HandleBufferLength > 0 && Handle == nullptr) return EFI_INVALID_PARAMETER;
  // The GUID must be given for GUID packages and must be null for any other type.
  if ((PackageType == EFI_HII_PACKAGE_TYPE_GUID) != (PackageGuid != nullptr)) return EFI_INVALID_PARAMETER;
  std::vector<EFI_HII_HANDLE> found;
  for (auto &l : self->lists_) {
    // When asked for all types, a list matches even if it holds no package.
    bool match = PackageType == EFI_HII_PACKAGE_TYPE_ALL;
    for (const Package &p : l->packages) {
      if (match) break;
      if (p.type != PackageType) continue;
      if (PackageType == EFI_HII_PACKAGE_TYPE_GUID) {
        EFI_GUID g;
        std::memcpy(&g, p.raw.data() + 4, sizeof(g));
        match = g == *PackageGuid;
      } else {
        match = true;
      }
    }
    if (match) found.push_back(l->handle);
  }
  if (found.empty()) return EFI_NOT_FOUND;
  const UINTN needed = found.size() * sizeof(EFI_HII_HANDLE);
  // The length counts bytes, not handles: three handles of 8 bytes need 24, and a buffer of 16
  // gets that number back. A zero length with a null Handle is therefore a size query.
  if (*HandleBufferLength < needed) {
    *HandleBufferLength = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(Handle, found.data(), needed);
  *HandleBufferLength = needed;
  return EFI_SUCCESS;
}

// A null Handle exports every list, one after another. EXPORT notifications go out for every
// package before it is copied.
EFI_STATUS EFIAPI HiiHost::ExportPackageLists(CONST EFI_HII_DATABASE_PROTOCOL *This, EFI_HII_HANDLE Handle,
                                              UINTN *BufferSize, EFI_HII_PACKAGE_LIST_HEADER *Buffer) {
  HiiHost *self = Owner(This);
  if (self == nullptr || BufferSize == nullptr) return EFI_INVALID_PARAMETER;
  if (*BufferSize > 0 && Buffer == nullptr) return EFI_INVALID_PARAMETER;
  std::vector<HiiHost::PackageList *> lists;
  if (Handle != nullptr) {
    HiiHost::PackageList *l = self->FindList(Handle);
    if (l == nullptr) return EFI_NOT_FOUND;
    lists.push_back(l);
  } else {
    // An empty database exports successfully with a size of 0.
    for (auto &l : self->lists_) lists.push_back(l.get());
  }
  UINTN needed = 0;
  for (HiiHost::PackageList *l : lists) {
    // Each list takes its header, its packages and a 4-byte END package: packages of 100 and 60
    // bytes need 20 + 100 + 60 + 4 = 184.
    needed += sizeof(EFI_HII_PACKAGE_LIST_HEADER) + 4;
    // Besides giving the size, this encodes edited strings, which lets the second loop copy raw
    // directly.
    for (Package &p : l->packages) needed += self->PackageBytes(p).size();
  }
  if (*BufferSize < needed) {
    *BufferSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  UINT8 *out = reinterpret_cast<UINT8 *>(Buffer);
  for (HiiHost::PackageList *l : lists) {
    UINT8 *start = out;
    out += sizeof(EFI_HII_PACKAGE_LIST_HEADER);
    for (Package &p : l->packages) {
      EFI_GUID guid{};
      if (p.type == EFI_HII_PACKAGE_TYPE_GUID) std::memcpy(&guid, p.raw.data() + 4, sizeof(guid));
      self->Notify(p.type, p.type == EFI_HII_PACKAGE_TYPE_GUID ? &guid : nullptr, p, l->handle,
                   EFI_HII_DATABASE_NOTIFY_EXPORT_PACK);
      std::memcpy(out, p.raw.data(), p.raw.size());
      out += p.raw.size();
    }
    // END is written anew for each list because ParsePackages stops at it and never stores it.
    SetHiiPackageHeader(out, 4, EFI_HII_PACKAGE_END);
    out += 4;
    // The list header goes in last, since its length is known only after the packages and END have
    // been written.
    EFI_HII_PACKAGE_LIST_HEADER header{l->guid, (UINT32)(out - start)};
    std::memcpy(start, &header, sizeof(header));
  }
  *BufferSize = needed;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HiiHost::RegisterPackageNotify(CONST EFI_HII_DATABASE_PROTOCOL *This, UINT8 PackageType,
                                                 CONST EFI_GUID *PackageGuid, EFI_HII_DATABASE_NOTIFY PackageNotifyFn,
                                                 EFI_HII_DATABASE_NOTIFY_TYPE NotifyType, EFI_HANDLE *NotifyHandle) {
  HiiHost *self = Owner(This);
  // A NotifyType of 0 would never fire, as Notify tests for a common bit.
  if (self == nullptr || PackageNotifyFn == nullptr || NotifyHandle == nullptr || NotifyType == 0) {
    return EFI_INVALID_PARAMETER;
  }
  if ((PackageType == EFI_HII_PACKAGE_TYPE_GUID) != (PackageGuid != nullptr)) return EFI_INVALID_PARAMETER;
  // The GUID is copied, so the caller's need not outlive the call. The handle is only a number
  // made from the id: 1 gives 0x4e4f0010.
  NotifyEntry entry{PackageType, PackageGuid ? *PackageGuid : EFI_GUID{}, PackageNotifyFn, NotifyType,
                    ++self->nextNotify_};
  self->notifies_.push_back(entry);
  *NotifyHandle = reinterpret_cast<EFI_HANDLE>((UINTN)0x4e4f0000 + entry.id * 0x10);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HiiHost::UnregisterPackageNotify(CONST EFI_HII_DATABASE_PROTOCOL *This,
                                                   EFI_HANDLE NotificationHandle) {
  HiiHost *self = Owner(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  const UINTN before = self->notifies_.size();
  // Rebuilds the handle from each id with the same formula as RegisterPackageNotify; the two must
  // change together.
  std::erase_if(self->notifies_, [&](const NotifyEntry &n) {
    return reinterpret_cast<EFI_HANDLE>((UINTN)0x4e4f0000 + n.id * 0x10) == NotificationHandle;
  });
  return self->notifies_.size() == before ? EFI_NOT_FOUND : EFI_SUCCESS;
}

EFI_STATUS EFIAPI HiiHost::FindKeyboardLayouts(CONST EFI_HII_DATABASE_PROTOCOL *This, UINT16 *KeyGuidBufferLength,
                                               EFI_GUID *KeyGuidBuffer) {
  HiiHost *self = Owner(This);
  if (self == nullptr || KeyGuidBufferLength == nullptr) return EFI_INVALID_PARAMETER;
  if (*KeyGuidBufferLength > 0 && KeyGuidBuffer == nullptr) return EFI_INVALID_PARAMETER;
  const std::vector<KeyboardLayout> layouts = self->KeyboardLayouts();
  if (layouts.empty()) return EFI_NOT_FOUND;
  const UINTN needed = layouts.size() * sizeof(EFI_GUID);
  // A GUID takes 16 bytes, so 4095 layouts (65520 bytes) still fit and 4096 (65536) do not.
  if (needed > 0xFFFF) return EFI_OUT_OF_RESOURCES;  // not expressible in the UINT16 length
  if (*KeyGuidBufferLength < needed) {
    *KeyGuidBufferLength = (UINT16)needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  for (UINTN i = 0; i < layouts.size(); ++i) KeyGuidBuffer[i] = layouts[i].guid;
  *KeyGuidBufferLength = (UINT16)needed;
  return EFI_SUCCESS;
}

// A null KeyGuid asks for the current layout.
EFI_STATUS EFIAPI HiiHost::GetKeyboardLayout(CONST EFI_HII_DATABASE_PROTOCOL *This, CONST EFI_GUID *KeyGuid,
                                             UINT16 *KeyboardLayoutLength, EFI_HII_KEYBOARD_LAYOUT *KeyboardLayout) {
  HiiHost *self = Owner(This);
  if (self == nullptr || KeyboardLayoutLength == nullptr) return EFI_INVALID_PARAMETER;
  if (*KeyboardLayoutLength > 0 && KeyboardLayout == nullptr) return EFI_INVALID_PARAMETER;
  // The current layout is stored as a GUID alone and looked up again on every call. Once its
  // package is gone, asking for it gives EFI_NOT_FOUND.
  const EFI_GUID *want = KeyGuid;
  if (want == nullptr) {
    if (!self->currentLayout_) return EFI_NOT_FOUND;
    want = &*self->currentLayout_;
  }
  for (const HiiHost::KeyboardLayout &k : self->KeyboardLayouts()) {
    if (!(k.guid == *want)) continue;
    // A zero length with a null buffer ends here with the size, since a listed layout is never
    // empty.
    if (*KeyboardLayoutLength < k.length) {
      *KeyboardLayoutLength = k.length;
      return EFI_BUFFER_TOO_SMALL;
    }
    std::memcpy(KeyboardLayout, k.bytes, k.length);
    *KeyboardLayoutLength = k.length;
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

// Makes the layout current and signals the keyboard-layout event group, on every call as the
// UEFI database does, so that keyboard drivers re-read the layout.
EFI_STATUS EFIAPI HiiHost::SetKeyboardLayout(CONST EFI_HII_DATABASE_PROTOCOL *This, CONST EFI_GUID *KeyGuid) {
  HiiHost *self = Owner(This);
  if (self == nullptr || KeyGuid == nullptr) return EFI_INVALID_PARAMETER;
  const std::vector<KeyboardLayout> layouts = self->KeyboardLayouts();
  // Only a layout that some package provides can become current; otherwise nothing changes and no
  // event is signalled.
  if (std::none_of(layouts.begin(), layouts.end(), [&](const KeyboardLayout &k) { return k.guid == *KeyGuid; })) {
    return EFI_NOT_FOUND;
  }
  // Set before the signal, so that a driver reacting to the event already reads the new layout.
  self->currentLayout_ = *KeyGuid;
  EFI_BOOT_SERVICES *bs = self->st_->BootServices;
  EFI_EVENT event = nullptr;
  // Signalling one member of an event group signals all of them, so a short-lived event in the
  // group is enough to reach the listeners.
  EFI_STATUS status = bs->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, NoNotify, nullptr,
                                        &EFI_HII_SET_KEYBOARD_LAYOUT_EVENT_GUID, &event);
  if (EFI_ERROR(status)) return status;
  status = bs->SignalEvent(event);
  bs->CloseEvent(event);
  return status;
}

EFI_STATUS EFIAPI HiiHost::GetPackageListHandle(CONST EFI_HII_DATABASE_PROTOCOL *This,
                                                EFI_HII_HANDLE PackageListHandle, EFI_HANDLE *DriverHandle) {
  HiiHost *self = Owner(This);
  if (self == nullptr || DriverHandle == nullptr) return EFI_INVALID_PARAMETER;
  HiiHost::PackageList *list = self->FindList(PackageListHandle);
  // An unknown handle is an invalid parameter here, not EFI_NOT_FOUND as in the other calls. The
  // driver returned may be null for a list added without one.
  if (list == nullptr) return EFI_INVALID_PARAMETER;
  *DriverHandle = list->driver;
  return EFI_SUCCESS;
}

}  // namespace vexo::host
