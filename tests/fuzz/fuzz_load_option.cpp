// Load options and Key#### data from variables the OS can write: the parsers, then every walk
// the boot options make over the device path they keep.
#include <cstddef>
#include <cstdint>

#include "boot/options/KeyOptions.h"
#include "boot/options/LoadOptionParser.h"
#include "lib/DevicePathLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace vexo;
  BootOptionRecord record;
  if (ParseLoadOption(data, size, &record) == EFI_SUCCESS && !record.DevicePath.empty()) {
    const EFI_DEVICE_PATH_PROTOCOL *path = record.Path();
    DevicePathCursor cursor(path, record.DevicePath.size());
    while (cursor.Next() != nullptr) {
    }
    (void)record.IsLegacy();
    (void)ClassifyShortForm(path);
    (void)FormatDevicePath(path);
    UsbDeviceIdentity device;
    (void)MatchUsbShortForm(path, device);
  }
  KeyOptionData key;
  (void)ParseKeyOption(data, size, &key);
  return 0;
}
