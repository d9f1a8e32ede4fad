/*
 * Loads, starts and unloads images whose code is a function registered in the host process, found
 * by the name inside the image. LoadImage takes the bytes from a caller's buffer, a firmware
 * volume or another device, parses them, applies the verification policy unless they came from a
 * volume, and installs the image on a new handle. StartImage calls the function, and Exit gets
 * back to it by throwing ImageExit. Remove undoes an install. DispatchDriverFile goes through the
 * boot services and needs InstallHostImageServices to have run first.
 */
#include "platform/host/fv/HostImageLoader.h"

#include "DevicePathSize.h"
#include "platform/host/fv/DeviceImageReader.h"
#include "platform/host/fv/HostEntryRegistry.h"
#include "platform/host/fv/HostImageParser.h"

#include <uefi/FirmwareVolume2.h>
#include <uefi/LoadedImage.h>
#include <uefi/PeImage.h>

#include <cstring>
#include <map>

namespace vexo::host {
namespace {

using Bytes = std::vector<UINT8>;

const EFI_DEVICE_PATH_PROTOCOL kEndNode = {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, {4, 0}};

// A copy of a device path with its end node, or empty when it is malformed.
Bytes CopyDevicePath(const EFI_DEVICE_PATH_PROTOCOL *path) {
  if (path == nullptr) return {};
  // The size leaves out the end node, so one is appended. Even a size of 0 gives a 4-byte result,
  // so an empty one means only a null or malformed path.
  std::optional<UINTN> size = DevicePathSizeWithoutEnd(path);
  if (!size) return {};
  Bytes out((const UINT8 *)path, (const UINT8 *)path + *size);
  out.insert(out.end(), (const UINT8 *)&kEndNode, (const UINT8 *)&kEndNode + sizeof(kEndNode));
  return out;
}

// Owns everything the installed protocols point to, so an instance must stay at one address until
// its interfaces are removed.
struct LoadedHostImage {
  EFI_LOADED_IMAGE_PROTOCOL protocol{};
  EFI_HANDLE handle = nullptr;
  Bytes bytes;
  // The part of the path after the device, or the whole path when no device was found for a source
  // buffer.
  Bytes filePath;
  // The complete path passed to LoadImage, installed as the loaded image device path.
  Bytes fullPath;
  EFI_IMAGE_ENTRY_POINT entry = nullptr;
  UINT16 subsystem = 0;
  // Set before the entry runs and never cleared, so an image runs at most once.
  bool started = false;
};

class HostImageLoader : public ImageServices {
 public:
  HostImageLoader(Platform &platform, HostImageOptions options) : platform_(platform) {
    policy_ = options.policy ? std::move(options.policy) : std::make_unique<SecureBootPolicy>(platform);
  }
  ~HostImageLoader() override {
    // Clears the registration only if it is still this loader's, so services set later by others
    // are kept.
    if (platform_.GetImageServices() == this) platform_.SetImageServices(nullptr);
  }

  EFI_HANDLE CoreImageHandle() const { return core_.handle; }

  // Gives the firmware core a loaded image handle to act as parent for dispatched drivers. It is
  // not in images_, so start, exit and unload reject it.
  EFI_STATUS InstallCoreImage(EFI_HANDLE *handle) {
    core_.protocol.Revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION;
    core_.protocol.SystemTable = platform_.SystemTable();
    core_.protocol.ImageCodeType = EfiBootServicesCode;
    core_.protocol.ImageDataType = EfiBootServicesData;
    EFI_GUID guid = EFI_LOADED_IMAGE_PROTOCOL_GUID;
    EFI_STATUS status = Bs()->InstallProtocolInterface(&core_.handle, &guid, EFI_NATIVE_INTERFACE, &core_.protocol);
    *handle = core_.handle;
    return status;
  }

  EFI_STATUS LoadImage(BOOLEAN bootPolicy, EFI_HANDLE parent, EFI_DEVICE_PATH_PROTOCOL *devicePath,
                       VOID *sourceBuffer, UINTN sourceSize, EFI_HANDLE *imageHandle) override {
    if (imageHandle == nullptr || parent == nullptr) return EFI_INVALID_PARAMETER;
    *imageHandle = nullptr;
    auto image = std::make_unique<LoadedHostImage>();
    EFI_HANDLE deviceHandle = nullptr;
    bool fromFirmwareVolume = false;
    // A source buffer takes precedence; the path then serves only to describe where the image came
    // from and for verification.
    if (sourceBuffer != nullptr) {
      if (sourceSize == 0) return EFI_LOAD_ERROR;
      // The image keeps its own copy, so the caller may free the buffer after the call.
      image->bytes.assign((const UINT8 *)sourceBuffer, (const UINT8 *)sourceBuffer + sourceSize);
      if (devicePath != nullptr) {
        EFI_STATUS status = LocateDevice(devicePath, &deviceHandle, &image->filePath);
        if (EFI_ERROR(status)) image->filePath = CopyDevicePath(devicePath);
      }
    } else {
      if (devicePath == nullptr) return EFI_NOT_FOUND;
      EFI_STATUS status = ReadFromFirmwareVolume(devicePath, &deviceHandle, &image->filePath, &image->bytes);
      // A null device means that no firmware volume lies on the path, so other devices are tried.
      // If a volume was found but lacks the file, the error is final.
      if (status == EFI_NOT_FOUND && deviceHandle == nullptr) {
        // Not on a firmware volume: a file of a volume or a Load File device serves it.
        DeviceImage read;
        status = ReadImageFromDevice(Bs(), bootPolicy, devicePath, &read);
        if (EFI_ERROR(status)) return status;
        deviceHandle = read.device;
        image->filePath = std::move(read.filePath);
        image->bytes = std::move(read.bytes);
      } else if (EFI_ERROR(status)) {
        return status;
      } else {
        fromFirmwareVolume = true;
      }
    }
    if (devicePath != nullptr) image->fullPath = CopyDevicePath(devicePath);

    HostImageInfo info;
    EFI_STATUS status = ParseHostImage(image->bytes, &info);
    if (EFI_ERROR(status)) return status;
    // Firmware-volume images are part of the firmware; everything else proves its origin.
    // A refused image gets no handle: nothing of it stays loaded.
    if (!fromFirmwareVolume) {
      // The policy sees the same copy that stays loaded, and it runs before any handle exists.
      status = policy_->Verify(image->bytes, devicePath);
      if (status == EFI_ACCESS_DENIED) return status;
      // Any other result that is not plain success, warnings included, becomes one security
      // status.
      if (status != EFI_SUCCESS) return EFI_SECURITY_VIOLATION;
    }
    // The function is looked up at load time, so replacing or removing the name later does not
    // affect this image.
    image->entry = FindHostEntryPoint(info.entryName);
    if (image->entry == nullptr) return EFI_UNSUPPORTED;
    image->subsystem = info.subsystem;
    return Install(std::move(image), parent, deviceHandle, imageHandle);
  }

  EFI_STATUS StartImage(EFI_HANDLE imageHandle, UINTN *exitDataSize, CHAR16 **exitData) override {
    auto it = images_.find(imageHandle);
    if (it == images_.end() || it->second->started) return EFI_INVALID_PARAMETER;
    LoadedHostImage &image = *it->second;
    image.started = true;
    // Started images can start others, so the running ones form a stack with the innermost at the
    // back.
    running_.push_back(imageHandle);
    // Popping in a destructor keeps the stack right when an exception leaves this function as
    // well.
    struct PopRunning {
      std::vector<EFI_HANDLE> &stack;
      ~PopRunning() { stack.pop_back(); }
    } pop{running_};

    EFI_STATUS status;
    UINTN dataSize = 0;
    CHAR16 *data = nullptr;
    try {
      status = image.entry(imageHandle, platform_.SystemTable());
    } catch (const ImageExit &exit) {
      // An exit that names another image is passed on outwards.
      if (exit.imageHandle != imageHandle) throw;
      status = exit.exitStatus;
      dataSize = exit.exitDataSize;
      data = exit.exitData;
    }
    // The caller takes over the exit data only when it gave both pointers; otherwise the data is
    // freed here and neither output is written.
    if (exitDataSize != nullptr && exitData != nullptr) {
      *exitDataSize = dataSize;
      *exitData = data;
    } else if (data != nullptr) {
      Bs()->FreePool(data);
    }
    // Applications, and drivers that fail, do not stay in memory.
    if (image.subsystem == EFI_IMAGE_SUBSYSTEM_EFI_APPLICATION || EFI_ERROR(status)) Remove(imageHandle);
    // Remove may have destroyed image by now, so only the local status is used.
    return status;
  }

  EFI_STATUS Exit(EFI_HANDLE imageHandle, EFI_STATUS exitStatus, UINTN exitDataSize, CHAR16 *exitData) override {
    auto it = images_.find(imageHandle);
    if (it == images_.end()) return EFI_INVALID_PARAMETER;
    // Exiting an image that never ran simply discards it, and the exit status and data are not
    // used.
    if (!it->second->started) {
      Remove(imageHandle);
      return EFI_SUCCESS;
    }
    // Only the innermost running image can exit, since the unwinding ends at the nearest
    // StartImage.
    if (running_.empty() || running_.back() != imageHandle) return EFI_INVALID_PARAMETER;
    // This does not return to the image. The exception unwinds its frames up to StartImage, so
    // entry code must let it pass.
    throw ImageExit{imageHandle, exitStatus, exitDataSize, exitData};
  }

  EFI_STATUS UnloadImage(EFI_HANDLE imageHandle) override {
    auto it = images_.find(imageHandle);
    if (it == images_.end()) return EFI_INVALID_PARAMETER;
    LoadedHostImage &image = *it->second;
    if (image.started) {
      // A started image can be unloaded only through its own handler, as it may have left
      // protocols or events behind.
      if (image.protocol.Unload == nullptr) return EFI_UNSUPPORTED;
      EFI_STATUS status = image.protocol.Unload(imageHandle);
      // If the handler refuses, the image stays installed and usable.
      if (EFI_ERROR(status)) return status;
    }
    Remove(imageHandle);
    return EFI_SUCCESS;
  }

 private:
  EFI_BOOT_SERVICES *Bs() { return platform_.BootServices(); }

  // The handle whose device path starts Path, and the rest of Path as a file path.
  EFI_STATUS LocateDevice(const EFI_DEVICE_PATH_PROTOCOL *path, EFI_HANDLE *device, Bytes *filePath) {
    Bytes copy = CopyDevicePath(path);
    if (copy.empty()) return EFI_INVALID_PARAMETER;
    EFI_GUID guid = EFI_DEVICE_PATH_PROTOCOL_GUID;
    // LocateDevicePath moves this pointer past the part it matched. It points into copy, so the
    // rest must be copied out before returning.
    auto *remaining = (EFI_DEVICE_PATH_PROTOCOL *)copy.data();
    EFI_STATUS status = Bs()->LocateDevicePath(&guid, &remaining, device);
    if (EFI_ERROR(status)) return status;
    *filePath = CopyDevicePath(remaining);
    return EFI_SUCCESS;
  }

  // Path = a firmware volume's device path, one FV file node, the end node. *Device stays null
  // when no firmware volume lies on the path.
  EFI_STATUS ReadFromFirmwareVolume(const EFI_DEVICE_PATH_PROTOCOL *path, EFI_HANDLE *device, Bytes *filePath,
                                    Bytes *bytes) {
    *device = nullptr;
    Bytes copy = CopyDevicePath(path);
    if (copy.empty()) return EFI_INVALID_PARAMETER;
    EFI_GUID fv2Guid = EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID;
    auto *remaining = (EFI_DEVICE_PATH_PROTOCOL *)copy.data();
    EFI_HANDLE volume = nullptr;
    if (EFI_ERROR(Bs()->LocateDevicePath(&fv2Guid, &remaining, &volume))) return EFI_NOT_FOUND;
    *device = volume;
    // Exactly one file node and the end node may remain: 20 + 4 = 24 bytes. The length is tested
    // first, so the node fields are read only when they are there.
    UINTN rest = copy.size() - ((UINT8 *)remaining - copy.data());
    if (rest != sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH) + sizeof(kEndNode) || remaining->Type != MEDIA_DEVICE_PATH ||
        remaining->SubType != MEDIA_PIWG_FW_FILE_DP ||
        DevicePathNodeLength(remaining) != sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH)) {
      return EFI_NOT_FOUND;
    }
    EFI_GUID fileName;
    // The GUID may be unaligned in the byte buffer, so it is copied rather than read in place.
    std::memcpy(&fileName, (UINT8 *)remaining + sizeof(EFI_DEVICE_PATH_PROTOCOL), sizeof(fileName));
    EFI_FIRMWARE_VOLUME2_PROTOCOL *fv = nullptr;
    EFI_STATUS status = Bs()->HandleProtocol(*device, &fv2Guid, (VOID **)&fv);
    if (EFI_ERROR(status)) return status;
    VOID *buffer = nullptr;
    UINTN size = 0;
    UINT32 auth = 0;
    // The null buffer makes ReadSection allocate a pool copy, which is freed below once its bytes
    // are taken.
    status = fv->ReadSection(fv, &fileName, EFI_SECTION_PE32, 0, &buffer, &size, &auth);
    // *device is already set here, so LoadImage reports the missing file instead of trying other
    // devices.
    if (EFI_ERROR(status)) return EFI_NOT_FOUND;
    bytes->assign((UINT8 *)buffer, (UINT8 *)buffer + size);
    Bs()->FreePool(buffer);
    *filePath = CopyDevicePath(remaining);
    return EFI_SUCCESS;
  }

  EFI_STATUS Install(std::unique_ptr<LoadedHostImage> image, EFI_HANDLE parent, EFI_HANDLE device,
                     EFI_HANDLE *imageHandle) {
    EFI_LOADED_IMAGE_PROTOCOL &li = image->protocol;
    li.Revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION;
    li.ParentHandle = parent;
    li.SystemTable = platform_.SystemTable();
    li.DeviceHandle = device;
    // The protocol points into the image's own vectors, which must not change from here on. Moving
    // the unique_ptr into images_ leaves these addresses alone.
    li.FilePath = image->filePath.empty() ? nullptr : (EFI_DEVICE_PATH_PROTOCOL *)image->filePath.data();
    li.ImageBase = image->bytes.data();
    li.ImageSize = image->bytes.size();
    bool app = image->subsystem == EFI_IMAGE_SUBSYSTEM_EFI_APPLICATION;
    // Applications get the loader memory types and other subsystems the boot services ones.
    li.ImageCodeType = app ? EfiLoaderCode : EfiBootServicesCode;
    li.ImageDataType = app ? EfiLoaderData : EfiBootServicesData;

    EFI_GUID liGuid = EFI_LOADED_IMAGE_PROTOCOL_GUID;
    EFI_GUID pathGuid = EFI_LOADED_IMAGE_DEVICE_PATH_PROTOCOL_GUID;
    EFI_HANDLE handle = nullptr;
    EFI_STATUS status = Bs()->InstallProtocolInterface(&handle, &liGuid, EFI_NATIVE_INTERFACE, &li);
    if (EFI_ERROR(status)) return status;
    // An image loaded without a path still gets the protocol, with a null interface.
    VOID *path = image->fullPath.empty() ? nullptr : image->fullPath.data();
    status = Bs()->InstallProtocolInterface(&handle, &pathGuid, EFI_NATIVE_INTERFACE, path);
    if (EFI_ERROR(status)) {
      // The first interface has to come off because image is freed on return.
      Bs()->UninstallProtocolInterface(handle, &liGuid, &li);
      return status;
    }
    image->handle = handle;
    images_[handle] = std::move(image);
    *imageHandle = handle;
    return EFI_SUCCESS;
  }

  void Remove(EFI_HANDLE handle) {
    auto it = images_.find(handle);
    if (it == images_.end()) return;
    LoadedHostImage &image = *it->second;
    EFI_GUID liGuid = EFI_LOADED_IMAGE_PROTOCOL_GUID;
    EFI_GUID pathGuid = EFI_LOADED_IMAGE_DEVICE_PATH_PROTOCOL_GUID;
    // Uninstalling must name the same pointer as Install did, hence the same choice of null for an
    // empty path.
    Bs()->UninstallProtocolInterface(handle, &pathGuid, image.fullPath.empty() ? nullptr : image.fullPath.data());
    Bs()->UninstallProtocolInterface(handle, &liGuid, &image.protocol);
    // Comes last, since it frees the memory that the interfaces pointed to.
    images_.erase(it);
  }

  Platform &platform_;
  std::unique_ptr<ImageVerificationPolicy> policy_;
  // Lives as long as the loader and is never removed by the image services.
  LoadedHostImage core_;
  std::map<EFI_HANDLE, std::unique_ptr<LoadedHostImage>> images_;
  // Handles of the images whose entry is active, innermost last.
  std::vector<EFI_HANDLE> running_;
};

}  // namespace

EFI_STATUS InstallHostImageServices(Platform &platform, HostImageOptions options, EFI_HANDLE *coreImageHandle) {
  if (coreImageHandle == nullptr) return EFI_INVALID_PARAMETER;
  // The platform owns the loader from here on, and DispatchDriverFile finds it there by type.
  auto &loader = platform.Attach(std::make_unique<HostImageLoader>(platform, std::move(options)));
  platform.SetImageServices(&loader);
  return loader.InstallCoreImage(coreImageHandle);
}

// The return value tells whether the driver could be loaded; what its entry returned goes to
// *entryStatus, so a failing driver still gives EFI_SUCCESS here.
EFI_STATUS DispatchDriverFile(Platform &platform, EFI_HANDLE fvHandle, const EFI_GUID &fileGuid,
                              EFI_STATUS *entryStatus, EFI_HANDLE *imageHandle) {
  EFI_BOOT_SERVICES *bs = platform.BootServices();
  EFI_GUID pathGuid = EFI_DEVICE_PATH_PROTOCOL_GUID;
  EFI_DEVICE_PATH_PROTOCOL *fvPath = nullptr;
  EFI_STATUS status = bs->HandleProtocol(fvHandle, &pathGuid, (VOID **)&fvPath);
  if (EFI_ERROR(status)) return status;
  std::optional<UINTN> fvPathSize = DevicePathSizeWithoutEnd(fvPath);
  if (!fvPathSize) return EFI_INVALID_PARAMETER;

  // Builds the volume's path, one file node and an end node, which is the form
  // ReadFromFirmwareVolume accepts.
  Bytes path((const UINT8 *)fvPath, (const UINT8 *)fvPath + *fvPathSize);
  MEDIA_FW_VOL_FILEPATH_DEVICE_PATH node{{MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP, {}}, fileGuid};
  SetDevicePathNodeLength(&node.Header, sizeof(node));
  path.insert(path.end(), (const UINT8 *)&node, (const UINT8 *)&node + sizeof(node));
  path.insert(path.end(), (const UINT8 *)&kEndNode, (const UINT8 *)&kEndNode + sizeof(kEndNode));

  auto *loader = platform.Find<HostImageLoader>();
  if (loader == nullptr) return EFI_NOT_READY;
  EFI_HANDLE image = nullptr;
  // The path is a local buffer, which is enough because LoadImage keeps its own copies.
  status = bs->LoadImage(FALSE, loader->CoreImageHandle(), (EFI_DEVICE_PATH_PROTOCOL *)path.data(), nullptr, 0, &image);
  if (EFI_ERROR(status)) return status;
  // Written before the start. If the entry fails, or the image is an application, StartImage
  // removes the image and this handle no longer names it.
  if (imageHandle != nullptr) *imageHandle = image;
  // Null exit pointers make StartImage free any exit data itself.
  EFI_STATUS started = bs->StartImage(image, nullptr, nullptr);
  if (entryStatus != nullptr) *entryStatus = started;
  return EFI_SUCCESS;
}

}  // namespace vexo::host
