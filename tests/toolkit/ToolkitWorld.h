// A platform with the driver's globals on it and the toolkit reset, plus labelled host-folder
// volumes: volume N of the file layer is the N-th folder mounted.
#pragma once

#include <uefi/LoadedImage.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "storage/Storage.h"
#include "toolkit/ToolkitState.h"

namespace vexo::test {

class ToolkitWorld : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ResetDriverState();
    RunLibraryConstructors(nullptr, st());
  }

  void TearDown() override {
    ResetDriverState();
    PlatformFixture::TearDown();
  }

  // Mounts a new folder as the next volume with the label.
  EFI_HANDLE Mount(const std::u16string &label) {
    const std::filesystem::path folder = TempDir() / ("volume" + std::to_string(volumes_.size()));
    std::filesystem::create_directories(folder);
    host::FolderVolumeOptions options;
    options.port = (UINT16)volumes_.size();
    options.volume.label = label;
    host::MountedVolume mounted;
    EXPECT_EQ(host::MountHostFolder(platform(), folder.string(), options, &mounted), EFI_SUCCESS);
    volumes_.push_back({folder, mounted.partition});
    return mounted.partition;
  }

  void WriteFile(size_t volume, const std::string &name, const std::string &bytes) {
    std::ofstream(volumes_.at(volume).folder / name, std::ios::binary) << bytes;
  }
  void WriteFile(size_t volume, const std::string &name, const std::vector<UINT8> &bytes) {
    WriteFile(volume, name, std::string(bytes.begin(), bytes.end()));
  }

  // Makes the driver's image handle one loaded from the volume.
  void LoadDriverFrom(size_t volume) {
    loadedImage_ = {};
    loadedImage_.Revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION;
    loadedImage_.DeviceHandle = volumes_.at(volume).partition;
    gImageHandle = InstallFakeProtocol(EFI_LOADED_IMAGE_PROTOCOL_GUID, &loadedImage_);
  }

  struct Volume {
    std::filesystem::path folder;
    EFI_HANDLE partition;
  };
  std::vector<Volume> volumes_;
  EFI_LOADED_IMAGE_PROTOCOL loadedImage_{};
};

}  // namespace vexo::test
