// Boot media for tests and the simulated board: OS-loader host images written onto simulated
// volumes, and Boot#### / BootOrder variables that name them.
#pragma once

#include <uefi/Uefi.h>

#include <optional>
#include <string>
#include <string_view>

#include "fwbuild/fv/Bytes.h"
#include "fwbuild/image/ImageSigning.h"

namespace vexo::host {

// Writes a host image naming Entry at Folder/RelativePath ('/' separated; folders are made),
// signed with Key when one is given (with Secure Boot on, unsigned images are refused).
EFI_STATUS WriteLoaderImage(const std::string &Folder, const std::string &RelativePath, const char *Entry,
                            const fwbuild::SigningKey *Key);

// Boot#### := an EFI_LOAD_OPTION (attributes 7: non-volatile, boot-services, runtime access).
EFI_STATUS WriteBootOption(EFI_RUNTIME_SERVICES *Rt, UINT16 Number, UINT32 Attributes, std::u16string_view Description,
                           fwbuild::ByteSpan DevicePath, fwbuild::ByteSpan OptionalData = {});
EFI_STATUS WriteBootOrder(EFI_RUNTIME_SERVICES *Rt, const std::vector<UINT16> &Order);

// The device path of a handle (with its end node), or empty.
fwbuild::Bytes HandleDevicePath(EFI_BOOT_SERVICES *Bs, EFI_HANDLE Handle);

}  // namespace vexo::host
