// Registers a package list whose forms package holds arbitrary bytes, merges the HII database
// over precompiled setup data, then removes the list and replays the queued notifications: the
// merge, the parser of other drivers' IFR and the dynamic pages must stay inside the package.
// An input whose first byte is odd instead keeps the precompiled form set's head (up to its
// first form) and the precompiled length, and mixes the remaining bytes into the rest: the
// precompiled controls are then re-bound to stored offsets in a package the input shaped.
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

vexo::fwbuild::QuestionInfo Question(EFI_QUESTION_ID Id, UINT16 Offset) {
  vexo::fwbuild::QuestionInfo q;
  q.prompt = (EFI_STRING_ID)(100 + Id);
  q.help = (EFI_STRING_ID)(200 + Id);
  q.questionId = Id;
  q.varStoreId = 1;
  q.varOffset = Offset;
  return q;
}

// The precompiled form set: questions of each storage kind, one under a SUPPRESS_IF, a REF.
const std::vector<UINT8> &PrecompiledForms() {
  static const std::vector<UINT8> package = [] {
    vexo::fwbuild::IfrBuilder b;
    b.FormSet(kRootGuid, 1, 2).VarStore(kRootGuid, 1, 16, "Setup");
    b.Form(1, 3).Subtitle(4).Ref(Question(9, 0), 2);
    b.SuppressIf().EqIdVal(2, 7);
    b.OneOf(Question(1, 0), EFI_IFR_NUMERIC_SIZE_1)
        .OneOfOption(20, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_8, 0)
        .OneOfOption(21, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
        .End();
    b.End();
    b.End();
    b.Form(2, 5).Numeric(Question(2, 2), EFI_IFR_NUMERIC_SIZE_2, 0, 100, 1).CheckBox(Question(3, 4)).End();
    b.End();
    return b.FormPackage();
  }();
  return package;
}

// Setup data precompiled from that form set, made once.
const std::vector<UINT8> &SetupDataBlob() {
  static const std::vector<UINT8> blob = [] {
    vexo::fwbuild::SetupDataInput input;
    vexo::ResetFormsState();
    vexo::fwbuild::BuildSetupDataFromForms({PrecompiledForms()}, kRootGuid, &input);
    vexo::ResetFormsState();
    return vexo::fwbuild::WriteSetupData(input);
  }();
  return blob;
}

// Bytes of the precompiled package up to and including its first FORM opcode.
size_t KeptHead(const std::vector<UINT8> &Package) {
  size_t at = 4;
  while (at + 2 <= Package.size() && Package[at + 1] >= 2) {
    const size_t length = Package[at + 1] & 0x7F;
    if (Package[at] == EFI_IFR_FORM_OP) return at + length;
    at += length;
  }
  return Package.size();
}

// The live package: either the input wrapped in a forms package header, or the precompiled
// one with the input mixed into everything after its head.
std::vector<UINT8> LivePackage(const uint8_t *Data, size_t Size) {
  if (Size > 0 && (Data[0] & 1)) {
    std::vector<UINT8> package = PrecompiledForms();
    const size_t head = KeptHead(package);
    if (head >= package.size()) return package;
    for (size_t i = 1; i < Size; ++i) package[head + (i - 1) % (package.size() - head)] ^= Data[i];
    return package;
  }
  std::vector<UINT8> package(4 + Size);
  const UINT32 header = (UINT32)package.size() | ((UINT32)EFI_HII_PACKAGE_FORMS << 24);
  std::memcpy(package.data(), &header, 4);
  if (Size > 0) std::memcpy(package.data() + 4, Data, Size);
  return package;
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

  const std::vector<UINT8> package = LivePackage(data, size);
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
