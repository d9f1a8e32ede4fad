// The demo board's firmware image on a test platform, as the graphical session reads it: its
// firmware volume (fonts, logos, the image package) and the board's resource reader.
#pragma once

#include <gtest/gtest.h>

#include <uefi/ResourcePackage.h>

#include <vector>

#include "Platform.h"
#include "board/driver/BoardImageDispatch.h"
#include "toolkit/images/ImagePackage.h"

namespace vexo::test {

// Installs the image built at VEXO_BOARD_FD; *reader (when asked for) is its resource reader.
inline void InstallDemoBoardImage(host::Platform &platform, RESOURCE_PACKAGE_READER_PROTOCOL **reader = nullptr) {
  std::vector<UINT8> image;
  ASSERT_TRUE(board::ReadBoardImage(VEXO_BOARD_FD, &image)) << VEXO_BOARD_FD;
  EFI_HANDLE fv = nullptr;
  ASSERT_EQ(board::InstallBoardImage(platform, std::move(image), &fv), EFI_SUCCESS);
  if (reader == nullptr) return;
  VOID *iface = nullptr;
  EFI_GUID guid = RESOURCE_PACKAGE_READER_PROTOCOL_GUID;
  ASSERT_EQ(platform.BootServices()->LocateProtocol(&guid, nullptr, &iface), EFI_SUCCESS);
  *reader = static_cast<RESOURCE_PACKAGE_READER_PROTOCOL *>(iface);
}

// The board image with the driver's image package registered with its resource reader.
inline void InstallDemoImagePackage(host::Platform &platform) {
  RESOURCE_PACKAGE_READER_PROTOCOL *reader = nullptr;
  InstallDemoBoardImage(platform, &reader);
  ASSERT_NE(reader, nullptr);
  ASSERT_EQ(reader->RegisterPackage(&toolkit::kImagePackageGuid), EFI_SUCCESS);
}

}  // namespace vexo::test
