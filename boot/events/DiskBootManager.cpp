// Starts an operating system's boot manager from a fixed disk when the board asks for it.
#include <uefi/BlockIo.h>
#include <uefi/DevicePath.h>
#include <uefi/SimpleFileSystem.h>

#include <string>
#include <vector>

#include "boot/events/BootEventProtocols.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/core/Memory.h"
#include "engine/hooks/HookRoutines.h"
#include "lib/DevicePathLib.h"

namespace vexo {
namespace {

constexpr UINTN kMaxBootManagerPath = 100;
// (201 - 2) / 2 gives 99 whole characters. The last one occupies bytes 198 and 199, so the loop
// below stays inside the record even when the name has no terminator.
constexpr UINTN kMaxFolderCharacters = (kDiskBootRequestSize - kDiskBootFolderOffset) / sizeof(CHAR16);

// "EFI\<folder>\Boot\bootmgfw.efi" from the request's folder name, read within the record.
bool BootManagerPath(const UINT8 *Record, std::u16string *Path) {
  std::u16string folder;
  for (UINTN i = 0; i < kMaxFolderCharacters; ++i) {
    const UINT8 *at = Record + kDiskBootFolderOffset + i * sizeof(CHAR16);
    const CHAR16 c = (CHAR16)(at[0] | at[1] << 8);
    if (c == 0) break;
    folder.push_back(c);
  }
  *Path = u"EFI\\" + folder + u"\\Boot\\bootmgfw.efi";
  // The fixed parts take 22 characters, so a folder name of up to 78 fits the limit of 100. An
  // empty name is refused because it would give a path with no folder in it.
  return !folder.empty() && Path->size() <= kMaxBootManagerPath;
}

// Tells by the block device's media whether the volume is fixed. A handle without block I/O, such
// as a network file system, counts as not fixed and is passed over.
bool IsFixedDisk(EFI_HANDLE Handle) {
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, const_cast<EFI_GUID *>(&EFI_BLOCK_IO_PROTOCOL_GUID), &interface)) ||
      interface == nullptr) {
    return false;
  }
  const auto *blockIo = static_cast<EFI_BLOCK_IO_PROTOCOL *>(interface);
  return blockIo->Media != nullptr && !blockIo->Media->RemovableMedia;
}

// Existence is tested by opening the file for reading. Both file handles are closed again before
// returning, since the loader later opens the file through its device path.
bool FileExists(EFI_HANDLE Handle, const std::u16string &Path) {
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, const_cast<EFI_GUID *>(&EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID),
                                    &interface))) {
    return false;
  }
  auto *fileSystem = static_cast<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *>(interface);
  EFI_FILE_PROTOCOL *root = nullptr, *file = nullptr;
  if (EFI_ERROR(fileSystem->OpenVolume(fileSystem, &root))) return false;
  const EFI_STATUS status = root->Open(root, &file, const_cast<CHAR16 *>(Path.c_str()), EFI_FILE_MODE_READ, 0);
  if (!EFI_ERROR(status)) file->Close(file);
  root->Close(root);
  return !EFI_ERROR(status);
}

VOID StartBootManager(EFI_HANDLE Handle, const std::u16string &Path) {
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, const_cast<EFI_GUID *>(&EFI_DEVICE_PATH_PROTOCOL_GUID), &interface))) {
    return;
  }
  // The volume's own device path is extended with the file path, which ties the load to this disk
  // rather than to another one holding the same file. The vector must live until LoadImage
  // returns.
  std::vector<UINT8> path = MakeFileDevicePath(static_cast<EFI_DEVICE_PATH_PROTOCOL *>(interface), Path.c_str());
  EFI_HANDLE image = nullptr;
  if (EFI_ERROR(gBS->LoadImage(TRUE, gImageHandle, reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(path.data()), nullptr,
                               0, &image))) {
    return;
  }
  // Signalled only once the image has loaded, so listeners are not told about a start that cannot
  // happen.
  SignalProtocolNotify(&DISK_BOOT_MANAGER_START_GUID);
  // Control comes back here if the boot manager exits or fails to start, and the caller then goes
  // on to the next volume.
  gBS->StartImage(image, nullptr, nullptr);
}

}  // namespace

VOID LaunchDiskBootManager() {
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&BOARD_SETUP_ENTRY_PROTOCOL_GUID), nullptr, &interface))) {
    return;
  }
  auto *board = static_cast<BoardSetupEntryProtocol *>(interface);
  if (board->GetDiskBootRequest == nullptr || board->DiskBootAllowed == nullptr) return;
  // Zeroed first, so a board that writes nothing leaves the request flag at 0 and nothing is
  // started.
  UINT8 record[kDiskBootRequestSize] = {};
  board->GetDiskBootRequest(record);
  std::u16string path;
  // The tests run from left to right: the board's permission is asked only when a request is
  // present, and the path is built only when permission is given.
  if (record[0] != 1 || !board->DiskBootAllowed() || !BootManagerPath(record, &path)) return;
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID),
                                        nullptr, &count, &handles))) {
    return;
  }
  for (UINTN i = 0; i < count; ++i) {
    // The search does not stop at the first match. With two fixed disks holding the file, the
    // second is tried when the first boot manager returns.
    if (IsFixedDisk(handles[i]) && FileExists(handles[i], path)) StartBootManager(handles[i], path);
  }
  // LocateHandleBuffer allocates the handle array from pool and leaves freeing it to the caller.
  FreeAndClear(&handles);
}

}  // namespace vexo
