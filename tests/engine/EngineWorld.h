// The real host platform with the host HII installed, an image handle for the driver, and the
// engine's library constructors run over it. Engine globals start and end clean.
#pragma once

#include <uefi/Hii.h>

#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "fwbuild/hii/PackageList.h"
#include "fwbuild/hii/StringPackageBuilder.h"
#include "hii/HiiHost.h"

namespace vexo::test {

inline constexpr EFI_GUID kEngineListGuid = {0x5d1c2a40, 0x3b4e, 0x4f61, {0x9a, 0x7c, 1, 2, 3, 4, 5, 6}};
inline constexpr EFI_GUID kImageMarkerGuid = {0x5d1c2a41, 0x3b4e, 0x4f61, {0x9a, 0x7c, 1, 2, 3, 4, 5, 7}};

class EngineWorld : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ResetEngineState();
    ASSERT_EQ(host::InstallHii(platform()), EFI_SUCCESS);
    hii = platform().Find<host::HiiHost>();
    ASSERT_NE(hii, nullptr);
    imageHandle = InstallFakeProtocol(kImageMarkerGuid, &imageMarker_);
    RunLibraryConstructors(imageHandle, st());
  }

  void TearDown() override {
    ResetEngineState();
    PlatformFixture::TearDown();
  }

  // Registers a package list of string packages (no driver handle).
  EFI_HII_HANDLE PublishStrings(const fwbuild::StringPackageBuilder &strings, const EFI_GUID &guid = kEngineListGuid) {
    const std::vector<UINT8> list = fwbuild::PackageListBuilder(guid).Add(strings.Packages()).Build();
    EFI_HII_HANDLE handle = nullptr;
    EXPECT_EQ(hii->Database()->NewPackageList(hii->Database(), reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER *>(
                                                                   list.data()),
                                              nullptr, &handle),
              EFI_SUCCESS);
    return handle;
  }

  void SetPlatformLang(const char *language) {
    EFI_GUID guid = EFI_GLOBAL_VARIABLE;
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"PlatformLang"), &guid,
                                EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS |
                                    EFI_VARIABLE_NON_VOLATILE,
                                std::char_traits<char>::length(language) + 1, const_cast<char *>(language)),
              EFI_SUCCESS);
  }

  // Takes one of the host HII's protocols off its handle, as a firmware without it would be.
  void UninstallHiiProtocol(const EFI_GUID &guid, VOID *interface) {
    EFI_GUID copy = guid;
    ASSERT_EQ(bs()->UninstallProtocolInterface(hii->Handle(), &copy, interface), EFI_SUCCESS);
  }

  UINTN OutstandingBlocks() { return platform().GetPool().OutstandingBlocks(); }

  host::HiiHost *hii = nullptr;
  EFI_HANDLE imageHandle = nullptr;

 private:
  UINT8 imageMarker_ = 0;
};

}  // namespace vexo::test
