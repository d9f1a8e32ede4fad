// The list of drives with the hard-disk security protocol, kept while the handle set stays.
#include <uefi/DevicePath.h>
#include <uefi/DiskInfo.h>

#include <algorithm>
#include <string>

#include "boot/security/HddSecurityState.h"
#include "boot/security/SecurityStrings.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "lib/DevicePathLib.h"

namespace vexo {
namespace {

// Limits the whole label, prefix and model together; DriveLabel cuts off what exceeds it.
constexpr UINTN kMaxLabelChars = 59;

// The shared walk checks the whole path (every node inside it, an end node) before it looks.
bool HasPciNode(EFI_HANDLE Handle) {
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, const_cast<EFI_GUID *>(&EFI_DEVICE_PATH_PROTOCOL_GUID), &interface)) ||
      interface == nullptr) {
    return false;
  }
  const auto *path = static_cast<const EFI_DEVICE_PATH_PROTOCOL *>(interface);
  // MakeRecord leaves out a drive whose device path has no PCI node.
  return FindDevicePathNode(path, HARDWARE_DEVICE_PATH, HW_PCI_DP) != nullptr;
}

// The loop is bounded by the field itself, so a name that fills it without a terminator still
// ends. Trailing padding spaces are dropped to keep them out of the label.
std::u16string ModelName(const HDD_SECURITY_PROTOCOL &Interface) {
  std::u16string model;
  for (CHAR16 c : Interface.ModelName) {
    if (c == 0) break;
    model.push_back(c);
  }
  while (!model.empty() && model.back() == u' ') model.pop_back();
  return model;
}

// Returns 0 when the port cannot be read, so a label starting with P0 can mean port 0 or an
// unknown port.
UINT32 AhciPort(EFI_HANDLE Handle) {
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, const_cast<EFI_GUID *>(&EFI_DISK_INFO_PROTOCOL_GUID), &interface)) ||
      interface == nullptr) {
    return 0;
  }
  auto *info = static_cast<EFI_DISK_INFO_PROTOCOL *>(interface);
  UINT32 channel = 0;
  UINT32 device = 0;
  if (info->WhichIde == nullptr || EFI_ERROR(info->WhichIde(info, &channel, &device))) return 0;
  return channel;
}

// Decimal digits are plain ASCII, so widening each char gives the right UTF-16 text.
std::u16string Number(UINTN Value) {
  std::string digits = std::to_string(Value);
  return std::u16string(digits.begin(), digits.end());
}

// An NVMe drive shows its model alone, an AHCI drive on port 2 shows "P2:" and the model, and
// another bus shows the package's prefix string, the position in the list, a colon and the model.
std::u16string DriveLabel(const HDD_SECURITY_PROTOCOL &Interface, EFI_HANDLE Handle, UINTN Position) {
  const std::u16string model = ModelName(Interface);
  std::u16string label;
  switch (static_cast<HddBusKind>(Interface.BusKind)) {
    case HddBusKind::Nvme: label = model; break;
    case HddBusKind::Ahci: label = u"P" + Number(AhciPort(Handle)) + u":" + model; break;
    default: {
      CHAR16 *prefix = GetHiiString(kOwnPackageList, kHddLabelPrefixString, nullptr);
      // A missing prefix string counts as empty, so the label still carries the position and the
      // model.
      label = (prefix != nullptr ? prefix : u"") + Number(Position) + u":" + model;
      FreeAndClear(&prefix);
      break;
    }
  }
  if (label.size() > kMaxLabelChars) label.resize(kMaxLabelChars);
  return label;
}

// Handles are compared as a set, because firmware may return them in another order: equal counts
// and every listed handle found again mean no change. An empty drive list is never taken as
// unchanged, so the search is repeated until a drive is accepted.
bool SameHandleSet(const EFI_HANDLE *Handles, UINTN Count) {
  const auto &listed = gSecurity.ListedHandles;
  if (listed.size() != Count || gSecurity.Drives.empty()) return false;
  return std::all_of(listed.begin(), listed.end(),
                     [&](EFI_HANDLE h) { return std::find(Handles, Handles + Count, h) != Handles + Count; });
}

// Finds the record made by an earlier listing, so that its string ids and its Prompted mark
// outlive a change in the handle set.
const HddDeviceRecord *FindListed(EFI_HANDLE Handle) {
  for (const HddDeviceRecord &record : gSecurity.Drives) {
    if (record.ControllerHandle == Handle) return &record;
  }
  return nullptr;
}

// Fills Record only when it returns true. A drive is refused if its protocol cannot be opened, its
// path has no PCI node or its security status cannot be read.
bool MakeRecord(EFI_HANDLE Handle, UINTN Position, HddDeviceRecord *Record) {
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->OpenProtocol(Handle, const_cast<EFI_GUID *>(&HDD_SECURITY_PROTOCOL_GUID), &interface,
                                  gImageHandle, nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL)) ||
      interface == nullptr) {
    return false;
  }
  auto *security = static_cast<HDD_SECURITY_PROTOCOL *>(interface);
  // The drive's interface receives the addresses of the shared count and list pointer, not their
  // values, so what it reads there follows later listings.
  security->DriveCountAddress = &gSecurity.DriveCount;
  security->DriveListAddress = &gSecurity.DriveList;
  UINT16 status = 0;
  if (!HasPciNode(Handle) || security->ReturnSecurityStatus == nullptr ||
      EFI_ERROR(security->ReturnSecurityStatus(security, &status))) {
    return false;
  }
  Record->Interface = security;
  Record->HiiHandle = static_cast<EFI_HII_HANDLE>(gStartup.OwnHiiHandle);
  Record->Locked = (status & HDD_SECURITY_LOCKED) != 0 ? 1 : 0;
  // Both calls add new strings to the package, which is why ListHddSecurityDevices reuses the
  // records of known handles instead of making them again.
  Record->ModelStringId = NewStringAllLanguages(kOwnPackageList, ModelName(*security).c_str());
  Record->LabelStringId = NewStringAllLanguages(kOwnPackageList, DriveLabel(*security, Handle, Position).c_str());
  Record->Prompted = 0;
  Record->ControllerHandle = Handle;
  return true;
}

}  // namespace

// Does the costly work only when the handle set differs from the last one. Known drives are
// carried over, new ones go through MakeRecord, and the shared list, count and pointer are then
// replaced together.
UINT16 ListHddSecurityDevices() {
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&HDD_SECURITY_PROTOCOL_GUID), nullptr,
                                        &count, &handles))) {
    // A failed search counts as no drives, so the comparison below sees the change and empties an
    // earlier list.
    count = 0;
  }
  if (!SameHandleSet(handles, count)) {
    // The new list is built aside because FindListed still reads the old one during the loop.
    std::vector<HddDeviceRecord> drives;
    for (UINTN i = 0; i < count; ++i) {
      if (const HddDeviceRecord *kept = FindListed(handles[i]); kept != nullptr) {
        drives.push_back(*kept);
        continue;
      }
      HddDeviceRecord record;
      // The position is the number of drives accepted so far, so a refused handle leaves no gap:
      // if the second of three is refused, the third gets position 1.
      if (MakeRecord(handles[i], drives.size(), &record)) drives.push_back(record);
    }
    gSecurity.Drives = std::move(drives);
    // Refused handles are remembered too; otherwise the counts would differ and each call would
    // rebuild the list.
    gSecurity.ListedHandles.assign(handles, handles + count);
    gSecurity.DriveCount = static_cast<UINT16>(gSecurity.Drives.size());
    // The pointer must follow the vector, whose storage has just been replaced.
    gSecurity.DriveList = gSecurity.Drives.empty() ? nullptr : gSecurity.Drives.data();
  }
  FreeAndClear(&handles);
  return gSecurity.DriveCount;
}

// Lists the drives first, so Index refers to the current set. The result points into the shared
// vector and must not be kept across a later listing, which may replace the storage.
HddDeviceRecord *GetHddDevice(UINTN Index) {
  ListHddSecurityDevices();
  return Index < gSecurity.Drives.size() ? &gSecurity.Drives[Index] : nullptr;
}

}  // namespace vexo
