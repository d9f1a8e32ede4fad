// Drive names for boot options on hard-drive partitions.
#include "boot/legacy/DriveNames.h"

#include <uefi/BlockIo.h>
#include <uefi/SimpleFileSystem.h>

#include "boot/legacy/BoardSataWiring.h"
#include "boot/legacy/LegacyBiosAccess.h"
#include "boot/options/BootOptionLists.h"
#include "boot/options/DiskSizeSuffix.h"
#include "boot/options/LaunchLoadOption.h"
#include "engine/core/ControllerName.h"
#include "engine/core/EngineGlobals.h"
#include "engine/format/WideFormat.h"
#include "engine/hooks/HookRoutines.h"
#include "lib/DevicePathLib.h"

namespace vexo {
namespace {

constexpr UINTN kDriveNameChars = 100;
constexpr UINTN kDisplayNameChars = 1024;

// The handle carrying Protocol whose path is the longest prefix of Path; with Exact, only a
// handle whose path is all of Path.
EFI_HANDLE LocateByPath(const EFI_GUID &Protocol, const EFI_DEVICE_PATH_PROTOCOL *Path, bool Exact) {
  // LocateDevicePath advances remaining past the matched part. It points into copy, which must
  // stay alive until the node type is checked below.
  std::vector<UINT8> copy = DuplicateDevicePath(Path);
  if (copy.empty()) return nullptr;
  auto *remaining = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(copy.data());
  EFI_HANDLE handle = nullptr;
  if (EFI_ERROR(gBS->LocateDevicePath(const_cast<EFI_GUID *>(&Protocol), &remaining, &handle))) return nullptr;
  // Anything left before the end node means the handle belongs to a parent, which an exact search
  // must not return.
  if (Exact && remaining->Type != END_DEVICE_PATH_TYPE) return nullptr;
  return handle;
}

std::u16string ControllerName(EFI_HANDLE Handle) {
  CHAR16 *name = nullptr;
  if (Handle == nullptr || !GetControllerNameOfHandle(Handle, nullptr, &name, nullptr) || name == nullptr) return {};
  return name;
}

template <class... Args>
std::u16string Format(const CHAR16 *Pattern, const Args &...args) {
  std::vector<CHAR16> buffer(kDisplayNameChars, 0);
  FormatWideTextN(buffer.data(), buffer.size(), Pattern, args...);
  return buffer.data();
}

}  // namespace

// Asks for the disk's own name first, then drops one node at a time from its path and asks the
// handle at exactly that shorter path. A level without a handle just leaves the name empty and the
// walk goes on.
std::u16string GetDriveName(EFI_HANDLE Disk) {
  std::u16string name = ControllerName(Disk);
  std::vector<UINT8> path = DuplicateDevicePath(HandleDevicePath(Disk));
  // Each step cuts one node, so the walk ends within the path.
  while (name.empty() && path.size() > kEndDevicePathSize) {
    path = RemoveLastDevicePathNode(AsDevicePath(path));
    // Only the end node is left here, and no handle is to be looked up for an empty path.
    if (path.size() <= kEndDevicePathSize) break;
    name = ControllerName(LocateByPath(EFI_DEVICE_PATH_PROTOCOL_GUID, AsDevicePath(path), true));
  }
  // Cutting comes before trimming, so blanks that the cut leaves at the end are removed too.
  if (name.size() > kDriveNameChars - 1) name.resize(kDriveNameChars - 1);
  while (!name.empty() && name.back() == u' ') name.pop_back();
  return name;
}

std::u16string BootOptionDisplayName(const EFI_DEVICE_PATH_PROTOCOL *Path, const std::u16string &Description) {
  // The stored path begins at the partition node, which no handle's path does, so it is expanded
  // before any lookup. An empty result leaves the description alone.
  const std::vector<UINT8> full = ExpandHardDriveShortFormPath(Path);
  if (full.empty()) return {};
  if (LocateByPath(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, AsDevicePath(full), false) == nullptr) {
    return Format(u"%s (Drive not present)", Description.c_str());
  }
  EFI_HANDLE partition = LocateByPath(EFI_BLOCK_IO_PROTOCOL_GUID, AsDevicePath(full), false);
  if (partition == nullptr) return {};
  EFI_HANDLE disk = GetWholeDiskHandle(partition);
  // A name is made only when the partition has a separate whole-disk handle; the drive name and
  // port are then read from that disk.
  if (disk == nullptr || disk == partition) return {};

  const std::u16string drive = GetDriveName(disk);
  const UINT16 port = GetBoardSataPort(disk);
  // kBoardPortM2 is 0xFE, so it needs its own test ahead of the numbered ports. Those are shown
  // from 1: port 6 reads "SATA6G_7".
  if (port == kBoardPortM2) return Format(u"%s (%s%s)", Description.c_str(), u"M.2: ", drive.c_str());
  if (port < 8) return Format(u"%s (SATA6G_%d: %s)", Description.c_str(), port + 1, drive.c_str());
  // With neither a known port nor a drive name there is nothing to add.
  if (drive.empty()) return Description;
  return Format(u"%s (%s)", Description.c_str(), drive.c_str());
}

VOID RenameHardDriveBootOptions() {
  for (BootOptionRecord &record : gBootOptions.Boot) {
    const EFI_DEVICE_PATH_PROTOCOL *path = record.Path();
    // Only short-form paths, whose first node is the hard-drive partition, are renamed; full paths
    // keep their description.
    if (path == nullptr || path->Type != MEDIA_DEVICE_PATH || path->SubType != MEDIA_HARDDRIVE_DP) continue;
    std::u16string name = BootOptionDisplayName(path, record.Description);
    // The new text is built on the current description, so each run over the same records adds its
    // suffix to what is there.
    if (!name.empty()) record.Description = std::move(name);
  }
}

}  // namespace vexo
