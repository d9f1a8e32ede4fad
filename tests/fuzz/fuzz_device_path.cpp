// Walks, measures, prints and edits arbitrary bytes as a device path: every routine must stay
// inside the buffer.
#include <cstdint>
#include <vector>

#include "lib/DevicePathLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace vexo;
  if (!IsDevicePathValid(data, size)) {
    DevicePathCursor cursor(data, size);
    while (cursor.Next() != nullptr) {
    }
    return 0;
  }
  // A valid path is then used as the driver uses paths from variables and handles.
  std::vector<UINT8> copy(data, data + DevicePathSize(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(data), size));
  const EFI_DEVICE_PATH_PROTOCOL *path = AsDevicePath(copy);
  (void)FormatDevicePath(path);
  (void)DevicePathInstanceCount(path);
  (void)LastDevicePathNode(path);
  (void)RemoveLastDevicePathNode(path);
  std::vector<UINT8> joined = AppendDevicePath(path, path);
  (void)IsDevicePathPrefix(path, AsDevicePath(joined));
  (void)MatchHardDriveShortForm(path, path);
  (void)MatchFilePathShortForm(path, path);
  (void)MatchUsbShortForm(path, UsbDeviceIdentity{});
  return 0;
}
