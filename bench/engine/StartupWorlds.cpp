/*
 * Brings the front end up from nothing in two ways: one world dispatches the demo board image and
 * runs the loaded front end with StartImage, the other publishes generated form packages and calls
 * the driver entry with its setup-data loader replaced. The constructors prepare what every round
 * reuses, while Prepare makes a new platform, Start runs the entry and then the setup engine, and
 * Finish clears the driver state before dropping the platform. That driver state is global, so
 * only one world at a time can be between Prepare and Finish. WalkIfr steps through the same form
 * packages as the measure to compare with.
 */
#include "StartupWorlds.h"

#include <uefi/Hii.h>

#include <cstring>

#include "board/data/BoardGuids.h"
#include "board/driver/BoardImageDispatch.h"
#include "board/forms/BoardForms.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/SetupDataLoader.h"
#include "fwbuild/hii/FormSetGenerator.h"
#include "fwbuild/hii/PackageList.h"
#include "fwbuild/setupdata/SetupDataWriter.h"
#include "hii/HiiHost.h"
#include "platform/host/fv/HostEntryRegistry.h"
#include "sim/FactoryInstall.h"

namespace vexo::bench {
namespace {

constexpr EFI_GUID kGeneratedFormSetGuid = {0x9e0c5a10, 0x41d2, 0x4b6e, {0x8a, 0x3f, 0x51, 0x07, 0xc2, 0x6d, 0x90, 0x11}};
constexpr EFI_GUID kGeneratedVariableGuid = {0x9e0c5a11, 0x41d2, 0x4b6e, {0x8a, 0x3f, 0x51, 0x07, 0xc2, 0x6d, 0x90, 0x11}};
constexpr EFI_GUID kGeneratedRootGuid = {0x9e0c5a12, 0x41d2, 0x4b6e, {0x8a, 0x3f, 0x51, 0x07, 0xc2, 0x6d, 0x90, 0x11}};
constexpr EFI_GUID kGeneratedDriverGuid = {0x9e0c5a13, 0x41d2, 0x4b6e, {0x8a, 0x3f, 0x51, 0x07, 0xc2, 0x6d, 0x90, 0x11}};
constexpr EFI_GUID kImageMarkerGuid = {0x9e0c5a14, 0x41d2, 0x4b6e, {0x8a, 0x3f, 0x51, 0x07, 0xc2, 0x6d, 0x90, 0x11}};

// The setup-data section the generated world's driver entry reads instead of its volume's.
const std::vector<UINT8> *gGeneratedSection = nullptr;

// Splits the section into its leading GUID and the setup data behind it: a section of 1,016 bytes
// gives a SetupDataSize of 1,000. The copy comes from gBS, so that global must be set before this
// runs.
EFI_STATUS LoadGeneratedSetupData(EFI_HANDLE) {
  if (gGeneratedSection == nullptr || gGeneratedSection->size() < sizeof(EFI_GUID)) return EFI_NOT_FOUND;
  // A pool block the section is copied into, as the volume's ReadSection hands it over (not
  // zero-filled first).
  VOID *block = nullptr;
  if (EFI_ERROR(gBS->AllocatePool(EfiBootServicesData, gGeneratedSection->size(), &block)) || block == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  auto *section = static_cast<UINT8 *>(block);
  std::memcpy(section, gGeneratedSection->data(), gGeneratedSection->size());
  // Section keeps the start of the block, the only address the pool accepts for freeing; SetupData
  // points 16 bytes into it.
  gForms.Section = section;
  gForms.SetupData = section + sizeof(EFI_GUID);
  gForms.SetupDataSize = gGeneratedSection->size() - sizeof(EFI_GUID);
  return EFI_SUCCESS;
}

class DemoBoardWorld : public StartupWorld {
 public:
  DemoBoardWorld() : packages_(board::BoardFormPackages()) {
    // The image is read once for all rounds; Prepare returns false while image_ is empty.
    board::ReadBoardImage(board::DefaultBoardImagePath(), &image_);
    host::RegisterHostEntryPoint(board::kFrontEndEntryName, ModuleEntry);
  }

  bool Prepare() override {
    if (image_.empty() || !MakePlatform()) return false;
    board::BoardDispatchResult result;
    // Two results count here: that of the dispatch itself and that of the board driver it ran. The
    // volume handle it fills in is needed to load the front end.
    if (EFI_ERROR(board::DispatchBoardImage(*platform_, image_, false, &result)) ||
        EFI_ERROR(result.boardDriverStatus)) {
      return false;
    }
    return !EFI_ERROR(board::LoadFrontEnd(*platform_, result.fvHandle, &frontEnd_));
  }

  EFI_STATUS Start() override {
    // frontEnd_ belongs to the platform of the latest Prepare, so each Start needs a Prepare
    // before it.
    const EFI_STATUS status = platform_->BootServices()->StartImage(frontEnd_, nullptr, nullptr);
    return EFI_ERROR(status) ? status : StartSetupEngine();
  }

  const std::vector<std::vector<UINT8>> &FormPackages() const override { return packages_; }

 private:
  std::vector<UINT8> image_;
  std::vector<std::vector<UINT8>> packages_;
  EFI_HANDLE frontEnd_ = nullptr;
};

class GeneratedWorld : public StartupWorld {
 public:
  explicit GeneratedWorld(UINT32 questions) {
    fwbuild::GeneratedFormSetOptions options;
    options.formSetGuid = kGeneratedFormSetGuid;
    options.variableGuid = kGeneratedVariableGuid;
    options.questions = questions;
    options.variables = 4;
    const fwbuild::GeneratedFormSet set = fwbuild::GenerateFormSet(options);
    // The order matters below: lists_ takes index 0 for the board's variable forms and index 1 for
    // the generated ones.
    packages_ = {board::BuildVariableFormPackage(), set.formPackage};
    // The board's variable form set carries the board's strings, as on the board; the generated
    // form set its own.
    lists_ = {fwbuild::PackageListBuilder(board::kSetupVariableGuid).Add(packages_[0]).Add(board::BoardFormStringPackages()).Build(),
              fwbuild::PackageListBuilder(kGeneratedFormSetGuid).Add(packages_[1]).Add(set.stringPackages).Build()};
    fwbuild::SetupDataInput input;
    built_ = !EFI_ERROR(fwbuild::BuildSetupDataFromForms(packages_, kGeneratedRootGuid, &input));
    // The forms state is cleared even when the build failed; section_ then stays empty and Prepare
    // refuses to run.
    ResetFormsState();
    if (built_) section_ = fwbuild::WriteSetupDataSectionData(input);
  }

  bool Prepare() override {
    if (!built_ || !MakePlatform() || EFI_ERROR(host::InstallHii(*platform_))) return false;
    EFI_GUID marker = kImageMarkerGuid;
    // A null handle makes InstallProtocolInterface create a new one. The value left from an
    // earlier round belonged to a platform that is gone.
    imageHandle_ = nullptr;
    if (EFI_ERROR(platform_->BootServices()->InstallProtocolInterface(&imageHandle_, &marker, EFI_NATIVE_INTERFACE,
                                                                      &imageMarker_))) {
      return false;
    }
    driver_ = std::make_unique<fakes::FakeHiiDriver>(platform_->SystemTable(), kGeneratedDriverGuid);
    for (const std::vector<UINT8> &list : lists_) {
      if (EFI_ERROR(driver_->Publish(list))) return false;
    }
    return !EFI_ERROR(driver_->Status());
  }

  EFI_STATUS Start() override {
    // Set on every Start, because several generated worlds can exist at once and each must load
    // its own section.
    gGeneratedSection = &section_;
    // Only the loader is swapped, in a local copy, so the shared table and the other start-up
    // routines stay as they are.
    StartupRoutines routines = kStartupRoutines;
    routines.LoadSetupData = LoadGeneratedSetupData;
    const EFI_STATUS status = ModuleEntryWith(routines, imageHandle_, platform_->SystemTable());
    return EFI_ERROR(status) ? status : StartSetupEngine();
  }

  void Finish() override {
    // The driver was built on the platform's system table, so it has to go before the platform
    // does.
    driver_.reset();
    StartupWorld::Finish();
  }

  const std::vector<std::vector<UINT8>> &FormPackages() const override { return packages_; }

 private:
  std::vector<std::vector<UINT8>> packages_;
  std::vector<std::vector<UINT8>> lists_;
  std::vector<UINT8> section_;
  bool built_ = false;
  std::unique_ptr<fakes::FakeHiiDriver> driver_;
  EFI_HANDLE imageHandle_ = nullptr;
  UINT8 imageMarker_ = 0;
};

}  // namespace

// Counts by adding each opcode's length to the position. A 10-byte package has a 4-byte header;
// opcodes of 4 and 2 bytes then move the position from 4 to 8 to 10, giving a count of 2. A length
// under 2 or past the end stops that package, and the walk goes on with the next.
UINTN WalkIfr(const std::vector<std::vector<UINT8>> &FormPackages) {
  UINTN opcodes = 0;
  for (const std::vector<UINT8> &package : FormPackages) {
    const UINT8 *pos = package.data() + sizeof(EFI_HII_PACKAGE_HEADER);
    const UINT8 *end = package.data() + package.size();
    while (end - pos >= 2 && IfrOpLength(pos) >= 2 && IfrOpLength(pos) <= end - pos) {
      ++opcodes;
      pos += IfrOpLength(pos);
    }
  }
  return opcodes;
}

// The driver state is reset first, since assigning platform_ destroys any platform still held from
// an earlier round.
bool StartupWorld::MakePlatform() {
  ResetDriverState();
  host::PlatformOptions options;
  options.time = host::TimeMode::Virtual;
  platform_ = std::make_unique<host::Platform>(options);
  // The boot manager's language variables, as every boot of a board has them.
  return !EFI_ERROR(sim::PublishPlatformLanguages(platform_->RuntimeServices()));
}

// Also works after a Prepare that failed halfway, when platform_ may still be null.
void StartupWorld::Finish() {
  ResetDriverState();
  platform_.reset();
}

std::unique_ptr<StartupWorld> MakeDemoBoardWorld() { return std::make_unique<DemoBoardWorld>(); }
std::unique_ptr<StartupWorld> MakeGeneratedWorld(UINT32 Questions) { return std::make_unique<GeneratedWorld>(Questions); }

}  // namespace vexo::bench
