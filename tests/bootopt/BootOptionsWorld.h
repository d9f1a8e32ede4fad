// A platform with what the boot options meet on a board: the collation protocol, the image
// services with a signing key, the OS-loader stand-ins, the text console, and the engine's
// globals pointed at it. Helpers mount boot volumes and write boot options.
#pragma once

#include <uefi/GlobalVariable.h>

#include <optional>
#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "SecureBootWorld.h"
#include "StatusCodeLog.h"
#include "bootopt/BoardVariableList.h"
#include "boot/options/BootOptionsState.h"
#include "console/HostConsole.h"
#include "engine/core/EngineGlobals.h"
#include "lib/DevicePathLib.h"
#include "fwbuild/image/DevicePathBuilder.h"
#include "fwbuild/image/ImageSigning.h"
#include "hii/HiiHost.h"
#include "platform/host/fv/HostImageLoader.h"
#include "platform/host/loader/BootMedia.h"
#include "platform/host/loader/OsLoaderImages.h"
#include "storage/Storage.h"

namespace vexo::test {

inline constexpr const char *kBootLoaderPath = "EFI/BOOT/BOOTX64.EFI";

class BootOptionsWorld : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    StartWorld();
  }
  void TearDown() override {
    ResetBootOptionsState();
    ResetEngineState();
    ResetFormsState();
    PlatformFixture::TearDown();
  }

  // The engine globals, the board's variable list and host services of a (new) platform.
  void StartWorld() {
    ResetEngineState();
    ResetBootOptionsState();
    ResetFormsState();
    setupData_ = BoardVariableSetupData();
    ASSERT_TRUE(InstallSetupData(setupData_));
    ASSERT_EQ(host::InstallHii(platform()), EFI_SUCCESS);
    TrustTestDbKey(platform());
    ASSERT_EQ(host::InstallHostImageServices(platform(), {}, &gImageHandle), EFI_SUCCESS);
    host::RegisterOsLoaderEntryPoints();
    console_ = &platform().Attach(std::make_unique<host::HostConsole>());
    ASSERT_EQ(console_->InstallTextOutput(st()), EFI_SUCCESS);
    gST = st();
    gBS = bs();
    gRT = rt();
  }

  // A fresh host folder with loaders written into it: path -> entry (signed unless told).
  std::string Folder(std::initializer_list<std::pair<std::string, const char *>> files, bool sign = true) {
    std::filesystem::path dir = TempDir() / ("vol" + std::to_string(folders_++));
    std::filesystem::create_directories(dir);
    for (const auto &[path, entry] : files) {
      EXPECT_EQ(host::WriteLoaderImage(dir.string(), path, entry, sign ? &TestDbKey() : nullptr), EFI_SUCCESS);
    }
    return dir.string();
  }

  host::MountedVolume Mount(const std::string &folder, host::DevicePathKind kind, UINT16 port) {
    host::MountedVolume volume;
    EXPECT_EQ(host::MountHostFolder(platform(), folder, kind, port, &volume), EFI_SUCCESS);
    return volume;
  }

  std::vector<UINT8> PathOf(EFI_HANDLE handle) { return host::HandleDevicePath(bs(), handle); }
  // Handle's path with a file node appended.
  std::vector<UINT8> FileOn(EFI_HANDLE handle, const CHAR16 *file) {
    return MakeFileDevicePath(AsDevicePath(PathOf(handle)), file);
  }
  // The hard-drive short form of a partition: its HD node, then the file.
  std::vector<UINT8> ShortFormOf(EFI_HANDLE partition, const CHAR16 *file) {
    std::vector<UINT8> full = PathOf(partition);
    std::vector<UINT8> node = AppendDevicePathNode(nullptr, LastDevicePathNode(AsDevicePath(full)));
    return MakeFileDevicePath(AsDevicePath(node), file);
  }

  void AddBootOption(UINT16 number, std::u16string_view description, const std::vector<UINT8> &path,
                     UINT32 attributes = LOAD_OPTION_ACTIVE, fwbuild::ByteSpan optionalData = {}) {
    ASSERT_EQ(host::WriteBootOption(rt(), number, attributes, description, path, optionalData), EFI_SUCCESS);
  }

  std::optional<std::vector<UINT16>> ReadOrder(const CHAR16 *name) {
    std::vector<UINT16> order(64);
    UINTN size = order.size() * sizeof(UINT16);
    EFI_STATUS status = rt()->GetVariable(const_cast<CHAR16 *>(name), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE),
                                          nullptr, &size, order.data());
    if (EFI_ERROR(status)) return std::nullopt;
    order.resize(size / sizeof(UINT16));
    return order;
  }

  bool VariableExists(const CHAR16 *name, const EFI_GUID &guid = EFI_GLOBAL_VARIABLE) {
    UINTN size = 0;
    return rt()->GetVariable(const_cast<CHAR16 *>(name), const_cast<EFI_GUID *>(&guid), nullptr, &size, nullptr) ==
           EFI_BUFFER_TOO_SMALL;
  }

  // The loader stand-ins started so far.
  std::vector<host::LoaderStart> Starts() {
    host::LoaderOutcome *outcome = host::FindLoaderOutcome(platform());
    return outcome ? outcome->starts : std::vector<host::LoaderStart>{};
  }

  bool ReportedCode(UINT32 type, UINT32 value) {
    for (const auto &code : platform().StatusCodes().Records()) {
      if (code.type == type && code.value == value) return true;
    }
    return false;
  }

  std::vector<UINT8> setupData_;
  host::HostConsole *console_ = nullptr;
  int folders_ = 0;
};

// Text of UTF-16 load options, as the failing loaders record them.
inline std::vector<UINT8> TextOptions(std::u16string_view text) {
  const auto *p = reinterpret_cast<const UINT8 *>(text.data());
  return std::vector<UINT8>(p, p + text.size() * sizeof(char16_t));
}

}  // namespace vexo::test
