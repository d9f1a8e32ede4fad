// The platform's image services for host images: LoadImage from memory, from a firmware
// volume file path or from a device (a volume's file, Load File), StartImage running the
// registered entry, Exit unwinding to StartImage, UnloadImage. Images from outside the
// firmware volume pass the verification policy first.
#pragma once

#include "ImageServices.h"
#include "Platform.h"
#include "platform/host/fv/ImageVerification.h"

#include <memory>

namespace vexo::host {

struct HostImageOptions {
  // Replaces the default policy (SecureBootPolicy over the platform's variables) when set.
  std::unique_ptr<ImageVerificationPolicy> policy;
};

// Attaches the loader to the platform and registers it as its image services. Returns the
// firmware core's image handle, the parent of the images the platform dispatches.
EFI_STATUS InstallHostImageServices(Platform &platform, HostImageOptions options, EFI_HANDLE *coreImageHandle);

// Loads the PE32 section of a file of a firmware volume with the FV file path (the volume's
// device path plus the file node) and starts it. *EntryStatus gets StartImage's status.
EFI_STATUS DispatchDriverFile(Platform &platform, EFI_HANDLE fvHandle, const EFI_GUID &fileGuid,
                              EFI_STATUS *entryStatus = nullptr, EFI_HANDLE *imageHandle = nullptr);

}  // namespace vexo::host
