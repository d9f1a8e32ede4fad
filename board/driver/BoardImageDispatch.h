// Boots a board image on a platform the way the firmware's dispatcher would: the volume is
// installed, the board's drivers run, then the front end's file, whose RAW section carries
// the package list the loader hands it on its image handle.
#pragma once

#include <string>
#include <vector>

#include "Platform.h"
#include "platform/host/fv/HostImageLoader.h"

namespace vexo::board {

struct BoardDispatchResult {
  EFI_HANDLE fvHandle = nullptr;
  EFI_STATUS boardDriverStatus = EFI_NOT_STARTED;
  EFI_STATUS flashDriverStatus = EFI_NOT_STARTED;  // the board's flash driver
  EFI_STATUS frontEndStatus = EFI_NOT_STARTED;
  EFI_HANDLE frontEndImage = nullptr;
};

// Installs HII and the image services (imageOptions may plug in another verification policy)
// when the platform has none yet, then the volume, then the board's platform services with
// the Secure Boot variables that the image's db certificate makes.
EFI_STATUS InstallBoardImage(host::Platform &platform, std::vector<UINT8> image, EFI_HANDLE *fvHandle,
                             host::HostImageOptions imageOptions = {});

// Loads the front end's file without starting it, with its package list on the image handle.
EFI_STATUS LoadFrontEnd(host::Platform &platform, EFI_HANDLE fvHandle, EFI_HANDLE *imageHandle);

// InstallBoardImage, the board setup driver and flash driver, then (when startFrontEnd) the
// front end.
EFI_STATUS DispatchBoardImage(host::Platform &platform, std::vector<UINT8> image, bool startFrontEnd,
                              BoardDispatchResult *result, host::HostImageOptions imageOptions = {});

// The image file next to the build: VEXO_BOARD_FD when set, else the path compiled in.
std::string DefaultBoardImagePath();
bool ReadBoardImage(const std::string &path, std::vector<UINT8> *bytes);

// The board's db signing certificate made by the build: VEXO_BOARD_UPDATE_KEY when set, else
// the path compiled in (its private key lies beside it, see board/data/UpdateKeyFiles.h).
std::string DefaultUpdateKeyPath();

}  // namespace vexo::board
