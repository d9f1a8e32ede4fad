/*
 * Builds the size text that is added to the description of a disk's boot option. A device path is
 * resolved to its nearest Block I/O handle, that handle is followed up to the whole disk when it
 * is a partition, and the size is computed from the disk's media data. The append routine walks
 * the path for a node of a suitable kind before it asks for the text. No state is kept between
 * calls, and a lookup that fails leaves the description as it was.
 */
#include "boot/options/DiskSizeSuffix.h"

#include <uefi/BlockIo.h>

#include "engine/core/EngineGlobals.h"
#include "lib/DevicePathLib.h"

namespace vexo {
namespace {

// A non-null result also guarantees a non-null Media, which the callers read without a further
// check.
EFI_BLOCK_IO_PROTOCOL *BlockIoOf(EFI_HANDLE Handle) {
  EFI_GUID guid = EFI_BLOCK_IO_PROTOCOL_GUID;
  EFI_BLOCK_IO_PROTOCOL *blockIo = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, &guid, (VOID **)&blockIo)) || blockIo == nullptr ||
      blockIo->Media == nullptr) {
    return nullptr;
  }
  return blockIo;
}

const EFI_DEVICE_PATH_PROTOCOL *DevicePathOf(EFI_HANDLE Handle) {
  EFI_GUID guid = EFI_DEVICE_PATH_PROTOCOL_GUID;
  EFI_DEVICE_PATH_PROTOCOL *path = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, &guid, (VOID **)&path))) return nullptr;
  return path;
}

// The Block I/O handle that holds the longest prefix of Path.
EFI_HANDLE LocateBlockIo(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  std::vector<UINT8> copy = DuplicateDevicePath(Path);
  if (copy.empty()) return nullptr;
  EFI_GUID guid = EFI_BLOCK_IO_PROTOCOL_GUID;
  // LocateDevicePath moves this pointer past the matched part, so it works on a copy and leaves
  // the caller's path alone.
  auto *remaining = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(copy.data());
  EFI_HANDLE handle = nullptr;
  if (EFI_ERROR(gBS->LocateDevicePath(&guid, &remaining, &handle))) return nullptr;
  return handle;
}

bool NeedsSizeSuffix(const EFI_DEVICE_PATH_PROTOCOL *node) {
  if (node->Type == MESSAGING_DEVICE_PATH) {
    return node->SubType == MSG_ATAPI_DP || node->SubType == MSG_USB_DP || node->SubType == MSG_SATA_DP ||
           node->SubType == MSG_NVME_NAMESPACE_DP;
  }
  return node->Type == BBS_DEVICE_PATH && node->SubType == 9;
}

}  // namespace

EFI_HANDLE GetWholeDiskHandle(EFI_HANDLE Handle) {
  EFI_HANDLE current = Handle;
  // Each step cuts one node, so the walk ends after as many steps as the path has nodes.
  for (UINTN step = 0; step < kDevicePathSizeLimit / kEndDevicePathSize; ++step) {
    EFI_BLOCK_IO_PROTOCOL *blockIo = BlockIoOf(current);
    // When the walk cannot go on, the handle passed in is returned and not the one reached so far,
    // so a caller gets either a non-partition handle or its own.
    if (blockIo == nullptr) return Handle;
    if (!blockIo->Media->LogicalPartition) return current;
    std::vector<UINT8> shorter = RemoveLastDevicePathNode(DevicePathOf(current));
    // Only the end node is left, so there is no parent device to look for.
    if (shorter.size() <= kEndDevicePathSize) return Handle;
    EFI_HANDLE parent = LocateBlockIo(AsDevicePath(shorter));
    // Finding the same handle again would mean that the walk makes no progress.
    if (parent == nullptr || parent == current) return Handle;
    current = parent;
  }
  return Handle;
}

std::u16string DiskSizeSuffix(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  EFI_HANDLE handle = LocateBlockIo(Path);
  if (handle == nullptr) return {};
  EFI_BLOCK_IO_PROTOCOL *blockIo = BlockIoOf(GetWholeDiskHandle(handle));
  if (blockIo == nullptr || !blockIo->Media->MediaPresent || blockIo->Media->BlockSize == 0xFFFF) return {};
  // LastBlock is the address of the last block, hence the + 1. The shift by 20 divides by 1048576
  // and rounds down: LastBlock 4194303 with 512-byte blocks gives 2048, and a disk below 1 MB
  // shows 0.
  const UINT64 megabytes = ((blockIo->Media->LastBlock + 1) * (UINT64)blockIo->Media->BlockSize) >> 20;
  std::u16string text = u" (";
  for (char c : std::to_string(megabytes)) text.push_back((char16_t)c);
  text += u"MB) ";
  return text;
}

VOID AppendDiskSizeSuffix(std::u16string *Description, const EFI_DEVICE_PATH_PROTOCOL *Path, UINTN PathSize) {
  DevicePathCursor cursor(Path, PathSize);
  while (const EFI_DEVICE_PATH_PROTOCOL *node = cursor.Next()) {
    if (!NeedsSizeSuffix(node)) continue;
    // The size comes from the whole Path; the node only decides whether a suffix is wanted. As the
    // suffix brings its own leading blank, "Disk  " becomes "Disk (2048MB) ".
    std::u16string suffix = DiskSizeSuffix(Path);
    if (suffix.empty()) continue;
    while (!Description->empty() && Description->back() == u' ') Description->pop_back();
    *Description += suffix;
    return;
  }
}

}  // namespace vexo
