/*
 * Takes a firmware volume image from raw bytes to a running front end. DispatchBoardImage drives
 * the sequence: InstallBoardImage sets up services and the volume, the two driver files are
 * dispatched from it, and LoadFrontEnd prepares the image that StartImage then runs. The steps
 * share a BoardImageState attached to the platform; its core image handle is filled during
 * installation and is the parent for loading the front end, so LoadFrontEnd depends on
 * InstallBoardImage having run first.
 */
#include "board/driver/BoardImageDispatch.h"

#include <uefi/FirmwareVolume2.h>
#include <uefi/HiiDatabase.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "DevicePathSize.h"
#include "board/data/BoardGuids.h"
#include "board/data/BoardImageLayout.h"
#include "board/driver/BoardPlatformServices.h"
#include "board/driver/BoardSetupDriver.h"
#include "board/driver/OwnFileSections.h"
#include "hii/HiiHost.h"
#include "platform/host/fv/FirmwareVolumeProtocols.h"
#include "platform/host/fv/HostImageLoader.h"

namespace vexo::board {
namespace {

// What the board's dispatch keeps for the platform's lifetime: the firmware core's image
// handle and the package lists handed to images.
struct BoardImageState {
  EFI_HANDLE coreImage = nullptr;
  // The protocol installed on an image handle points straight into one of these buffers, so
  // entries must not be changed or removed while the image may use them. Adding another is
  // harmless: when the outer vector grows it moves the inner ones, and their bytes stay at the
  // same address.
  std::vector<std::vector<UINT8>> lists;
};

BoardImageState &StateOf(host::Platform &platform) {
  BoardImageState *state = platform.Find<BoardImageState>();
  return state != nullptr ? *state : platform.Attach(std::make_unique<BoardImageState>());
}

// Builds the full path of a file in a volume: the volume's own path without its end node, a
// 20-byte file node (4-byte header plus GUID), then a 4-byte end node. A volume path of 24 bytes
// before its end thus gives 48 bytes.
EFI_STATUS FvFilePath(EFI_BOOT_SERVICES *bs, EFI_HANDLE fvHandle, const EFI_GUID &file, std::vector<UINT8> *path) {
  EFI_GUID pathGuid = EFI_DEVICE_PATH_PROTOCOL_GUID;
  EFI_DEVICE_PATH_PROTOCOL *fvPath = nullptr;
  EFI_STATUS status = bs->HandleProtocol(fvHandle, &pathGuid, (VOID **)&fvPath);
  if (EFI_ERROR(status)) return status;
  std::optional<UINTN> size = host::DevicePathSizeWithoutEnd(fvPath);
  if (!size) return EFI_INVALID_PARAMETER;
  path->assign((const UINT8 *)fvPath, (const UINT8 *)fvPath + *size);
  MEDIA_FW_VOL_FILEPATH_DEVICE_PATH node{{MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP, {}}, file};
  SetDevicePathNodeLength(&node.Header, sizeof(node));
  const EFI_DEVICE_PATH_PROTOCOL end = {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, {4, 0}};
  path->insert(path->end(), (const UINT8 *)&node, (const UINT8 *)&node + sizeof(node));
  path->insert(path->end(), (const UINT8 *)&end, (const UINT8 *)&end + sizeof(end));
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS InstallBoardImage(host::Platform &platform, std::vector<UINT8> image, EFI_HANDLE *fvHandle,
                             host::HostImageOptions imageOptions) {
  EFI_STATUS status;
  if (platform.Find<host::HiiHost>() == nullptr) {
    status = host::InstallHii(platform);
    if (EFI_ERROR(status)) return status;
  }
  // The core image handle is stored only on this branch. If the platform already has image
  // services, imageOptions is ignored and the handle stays as it was.
  if (platform.GetImageServices() == nullptr) {
    status = host::InstallHostImageServices(platform, std::move(imageOptions), &StateOf(platform).coreImage);
    if (EFI_ERROR(status)) return status;
  }
  RegisterBoardEntryPoints();
  if (EFI_ERROR(status = host::InstallFirmwareVolume(platform, std::move(image), fvHandle))) return status;
  // The db certificate the image carries: its "dbDefault".
  std::vector<UINT8> dbCertificate;
  // The certificate travels in the setup driver's own file, so an image without that section fails
  // here, before the platform services are installed.
  status = ReadFileSection(platform.BootServices(), *fvHandle, kBoardSetupDriverFileGuid, EFI_SECTION_RAW,
                           kDbCertificateSection, &dbCertificate);
  if (EFI_ERROR(status)) return status;
  return InstallBoardPlatformServices(platform, dbCertificate);
}

EFI_STATUS LoadFrontEnd(host::Platform &platform, EFI_HANDLE fvHandle, EFI_HANDLE *imageHandle) {
  EFI_BOOT_SERVICES *bs = platform.BootServices();
  std::vector<UINT8> path;
  EFI_STATUS status = FvFilePath(bs, fvHandle, kFrontEndFileGuid, &path);
  if (EFI_ERROR(status)) return status;
  BoardImageState &state = StateOf(platform);
  std::vector<UINT8> list;
  // The list is read before the image is loaded, so a missing section returns without leaving a
  // loaded image behind.
  status = ReadFileSection(bs, fvHandle, kFrontEndFileGuid, EFI_SECTION_RAW, kFrontEndPackageListSection, &list);
  if (EFI_ERROR(status)) return status;
  state.lists.push_back(std::move(list));
  if (state.coreImage == nullptr) return EFI_NOT_READY;  // image services not installed by us
  status = bs->LoadImage(FALSE, state.coreImage, (EFI_DEVICE_PATH_PROTOCOL *)path.data(), nullptr, 0, imageHandle);
  if (EFI_ERROR(status)) return status;
  EFI_GUID listGuid = EFI_HII_PACKAGE_LIST_PROTOCOL_GUID;
  // Done between load and start, so the front end can find the list on its handle from its first
  // instruction. The interface is the buffer's address, not a copy, hence the list's place in the
  // platform's state.
  return bs->InstallProtocolInterface(imageHandle, &listGuid, EFI_NATIVE_INTERFACE, state.lists.back().data());
}

EFI_STATUS DispatchBoardImage(host::Platform &platform, std::vector<UINT8> image, bool startFrontEnd,
                              BoardDispatchResult *result, host::HostImageOptions imageOptions) {
  EFI_STATUS status = InstallBoardImage(platform, std::move(image), &result->fvHandle, std::move(imageOptions));
  if (EFI_ERROR(status)) return status;
  status = host::DispatchDriverFile(platform, result->fvHandle, kBoardSetupDriverFileGuid, &result->boardDriverStatus);
  if (EFI_ERROR(status)) return status;
  // An image without the flash driver still boots; its front end finds no flash interface.
  host::DispatchDriverFile(platform, result->fvHandle, kDemoFlashDriverFileGuid, &result->flashDriverStatus);
  if (!startFrontEnd) return EFI_SUCCESS;
  status = LoadFrontEnd(platform, result->fvHandle, &result->frontEndImage);
  if (EFI_ERROR(status)) return status;
  // The front end's own exit status goes into the result while this function still returns
  // success, so callers must check frontEndStatus as well.
  result->frontEndStatus = platform.BootServices()->StartImage(result->frontEndImage, nullptr, nullptr);
  return EFI_SUCCESS;
}

std::string DefaultBoardImagePath() {
  // The quoted name is the environment variable, the bare one below a build-time macro. A variable
  // that is set but empty still wins over the macro.
  if (const char *env = std::getenv("VEXO_BOARD_FD")) return env;
  return VEXO_BOARD_FD;
}

std::string DefaultUpdateKeyPath() {
  if (const char *env = std::getenv("VEXO_BOARD_UPDATE_KEY")) return env;
  return VEXO_BOARD_UPDATE_KEY;
}

bool ReadBoardImage(const std::string &path, std::vector<UINT8> *bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Stream buffer iterators take every byte as it is, without skipping whitespace. A file that
  // cannot be opened leaves *bytes untouched; an empty one clears it and also returns false.
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !bytes->empty();
}

}  // namespace vexo::board
