// Registers a package list whose forms package holds arbitrary bytes, merges the HII database
// over precompiled setup data, then removes the list and replays the queued notifications: the
// merge, the parser of other drivers' IFR and the dynamic pages must stay inside the package.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/SetupDataLoader.h"
#include "engine/merge/HiiMerge.h"
#include "engine/merge/PackageNotifications.h"
#include "tests/support/hii/FakeHiiDriver.h"
#include "fwbuild/hii/IfrBuilder.h"
#include "fwbuild/hii/PackageList.h"
#include "fwbuild/setupdata/SetupDataWriter.h"
#include "hii/HiiHost.h"

namespace {

constexpr EFI_GUID kRootGuid = {0xf0220001, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr EFI_GUID kVendorGuid = {0xf0220002, 1, 2, {3, 4, 5, 6, 7, 8, 9, 11}};

// Setup data precompiled from one small form set, made once.
const std::vector<UINT8> &SetupDataBlob() {
  static const std::vector<UINT8> blob = [] {
    vexo::fwbuild::IfrBuilder b;
    b.FormSet(kRootGuid, 1, 2).VarStore(kRootGuid, 1, 16, "Setup");
    b.Form(1, 3).Subtitle(4).End();
    b.End();
    vexo::fwbuild::SetupDataInput input;
    vexo::ResetFormsState();
    vexo::fwbuild::BuildSetupDataFromForms({b.FormPackage()}, kRootGuid, &input);
    vexo::ResetFormsState();
    return vexo::fwbuild::WriteSetupData(input);
  }();
  return blob;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace vexo;
  if (size > 0xFFFF) return 0;
  std::vector<UINT8> blob = SetupDataBlob();

  host::Platform platform(host::PlatformOptions{});
  ResetEngineState();
  if (EFI_ERROR(host::InstallHii(platform))) return 0;
  RunLibraryConstructors(nullptr, platform.SystemTable());
  if (EFI_ERROR(LocateHiiProtocols())) return 0;
  gForms.SetupData = blob.data();
  gForms.SetupDataSize = blob.size();
  if (!ParseSetupDataBlob(blob.data(), blob.size())) return 0;

  // A forms package header around the fuzz bytes.
  std::vector<UINT8> package(4 + size);
  const UINT32 head = (UINT32)package.size() | ((UINT32)EFI_HII_PACKAGE_FORMS << 24);
  std::memcpy(package.data(), &head, 4);
  if (size > 0) std::memcpy(package.data() + 4, data, size);
  {
    fakes::FakeHiiDriver driver(platform.SystemTable(), kVendorGuid);
    EFI_HII_HANDLE handle = nullptr;
    if (!EFI_ERROR(driver.Publish(fwbuild::PackageListBuilder(kVendorGuid).Add(package).Build(), &handle))) {
      MergeHiiDatabase();
      driver.Unpublish(handle);
      ReplayPackageNotifications();
    }
  }
  ResetEngineTables();
  ReleasePackageNotifications();
  ResetEngineState();
  return 0;
}
