/*
 * Builds bootable media out of host images and firmware variables. WriteLoaderImage puts an image,
 * signed on request, into a folder; HandleDevicePath supplies a device's path, which a caller can
 * use in the path given to WriteBootOption; and WriteBootOrder lists the options by number. The
 * functions share no state and report failures as EFI status codes or an empty path.
 */
#include "platform/host/loader/BootMedia.h"

#include <uefi/GlobalVariable.h>

#include <filesystem>
#include <fstream>

#include "lib/DevicePathLib.h"
#include "fwbuild/image/HostImageWriter.h"
#include "fwbuild/image/LoadOptionWriter.h"
#include "platform/host/loader/OsLoaderImages.h"

namespace vexo::host {
namespace {

// Both writers use the same value, since SetVariable refuses to rewrite an existing variable with
// different attributes.
constexpr UINT32 kOptionAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS |
                                     EFI_VARIABLE_RUNTIME_ACCESS;

}  // namespace

EFI_STATUS WriteLoaderImage(const std::string &Folder, const std::string &RelativePath, const char *Entry,
                            const fwbuild::SigningKey *Key) {
  std::optional<fwbuild::Bytes> image = fwbuild::BuildHostImage(Entry, fwbuild::HostImageKind::Application);
  if (!image) return EFI_INVALID_PARAMETER;
  if (Key != nullptr) {
    image = fwbuild::SignImage(*image, *Key);
    if (!image) return EFI_SECURITY_VIOLATION;
  }
  // RelativePath has to be relative: joining an absolute path would discard Folder.
  const std::filesystem::path target = std::filesystem::path(Folder) / RelativePath;
  std::error_code ec;
  // The error code form does not throw. A folder that could not be made shows up below, when the
  // file fails to open and the stream is no longer good.
  std::filesystem::create_directories(target.parent_path(), ec);
  std::ofstream file(target, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char *>(image->data()), (std::streamsize)image->size());
  return file.good() ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

// Attributes goes into the load option itself; the variable's own attributes are fixed.
EFI_STATUS WriteBootOption(EFI_RUNTIME_SERVICES *Rt, UINT16 Number, UINT32 Attributes, std::u16string_view Description,
                           fwbuild::ByteSpan DevicePath, fwbuild::ByteSpan OptionalData) {
  std::optional<fwbuild::Bytes> option = fwbuild::BuildLoadOption(Attributes, Description, DevicePath, OptionalData);
  if (!option) return EFI_INVALID_PARAMETER;
  std::u16string name = BootOptionName(Number);
  return Rt->SetVariable(name.data(), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE), kOptionAttributes, option->size(),
                         option->data());
}

// Stores the numbers as consecutive 16-bit values, so {3, 1} becomes the bytes 03 00 01 00. An
// empty list gives size 0, which deletes the variable.
EFI_STATUS WriteBootOrder(EFI_RUNTIME_SERVICES *Rt, const std::vector<UINT16> &Order) {
  return Rt->SetVariable(const_cast<CHAR16 *>(u"BootOrder"), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE),
                         kOptionAttributes, Order.size() * sizeof(UINT16), const_cast<UINT16 *>(Order.data()));
}

fwbuild::Bytes HandleDevicePath(EFI_BOOT_SERVICES *Bs, EFI_HANDLE Handle) {
  EFI_GUID guid = EFI_DEVICE_PATH_PROTOCOL_GUID;
  EFI_DEVICE_PATH_PROTOCOL *path = nullptr;
  if (EFI_ERROR(Bs->HandleProtocol(Handle, &guid, (VOID **)&path))) return {};
  // HandleProtocol returns the installed path itself, so a copy is handed out that does not depend
  // on the handle.
  return DuplicateDevicePath(path);
}

}  // namespace vexo::host
