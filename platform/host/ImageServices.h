// Image services of the boot services (LoadImage, StartImage, Exit, UnloadImage), implemented
// by the image loader and registered with Platform::SetImageServices; without one the four
// services return EFI_UNSUPPORTED.
//
// Exit must leave the started image's code and return to its StartImage. Implementations do it
// with ImageExit: Exit, called for the image that is running, throws ImageExit; the StartImage
// that runs that image catches it (and only an ImageExit for its own image), unloads as UEFI
// says and returns ExitStatus with the exit data. The exception passes through the image's
// EFIAPI frames, which are ordinary C++ frames with unwind tables on the host.
#pragma once

#include <uefi/DevicePath.h>
#include <uefi/Tables.h>

namespace vexo::host {

struct ImageExit {
  EFI_HANDLE imageHandle;
  EFI_STATUS exitStatus;
  UINTN exitDataSize;
  CHAR16 *exitData;  // a pool block, handed to StartImage's caller
};

class ImageServices {
 public:
  virtual ~ImageServices() = default;

  virtual EFI_STATUS LoadImage(BOOLEAN bootPolicy, EFI_HANDLE parentImageHandle, EFI_DEVICE_PATH_PROTOCOL *devicePath,
                               VOID *sourceBuffer, UINTN sourceSize, EFI_HANDLE *imageHandle) = 0;
  virtual EFI_STATUS StartImage(EFI_HANDLE imageHandle, UINTN *exitDataSize, CHAR16 **exitData) = 0;
  // For the running image: throws ImageExit and does not return. For a loaded image that was
  // never started: unloads it and returns. Otherwise an error status.
  virtual EFI_STATUS Exit(EFI_HANDLE imageHandle, EFI_STATUS exitStatus, UINTN exitDataSize, CHAR16 *exitData) = 0;
  virtual EFI_STATUS UnloadImage(EFI_HANDLE imageHandle) = 0;
};

}  // namespace vexo::host
