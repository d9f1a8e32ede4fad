/*
 * Assembles the board's firmware volume in memory from its forms, strings, logos, settings and
 * host images. The work runs in two stages: the builders first turn each input into bytes, and
 * then the volume is filled file by file, each file being a run of sections. A builder that fails
 * gives nullopt, and the two volume functions stop before any file is added. The full image and
 * the smaller front-end volume share the setup data, driver strings, settings and logo steps, so a
 * change to one of those reaches both.
 */
#include "board/gen/BoardImage.h"

#include <algorithm>
#include <iterator>
#include <random>

#include "update/settings/UpdateBuildSettings.h"

#include "board/data/BoardIdentity.h"
#include "board/data/BoardImageLayout.h"
#include "board/data/SetupFields.h"
#include "board/forms/BoardForms.h"
#include "board/gen/DriverStrings.h"
#include "board/data/BoardNetworkSettings.h"
#include "board/gen/ImagePackage.h"
#include "board/gen/LogoArt.h"
#include "lib/Utf16.h"
#include "fwbuild/fv/FvWriter.h"
#include "fwbuild/fv/NvarStoreWriter.h"
#include "fwbuild/fv/SectionWriter.h"
#include "fwbuild/hii/PackageList.h"
#include "fwbuild/image/BuildSettingsWriter.h"
#include "fwbuild/image/HostImageWriter.h"
#include "fwbuild/setupdata/SetupDataWriter.h"
#include "toolkit/nodes/ListTemplates.h"

namespace vexo::board {
namespace {

using fwbuild::Bytes;

// Variables whose defaults the stores carry.
constexpr UINT16 kDefaultStoreVariables[] = {kSetupIndex, kTimeoutIndex, kEngineVariableIndex, kTavoFanIndex,
                                              kTavoFanConfigIndex};

// Wraps the data in one raw section inside a freeform file, so the file's GUID is what identifies
// the content.
fwbuild::FfsFileSpec RawFile(const EFI_GUID &name, const Bytes &data) {
  Bytes run;
  fwbuild::AppendSection(run, fwbuild::MakeRawSection(data));
  return {name, EFI_FV_FILETYPE_FREEFORM, std::move(run)};
}

}  // namespace

// Makes one store for one default class: the flag selects the standard or the manufacturing
// values, while the set of variables and their order stay the same. The index serves both as
// position in kBoardVariables and as key for the default bytes, so the table must stay in
// variable-index order.
std::optional<Bytes> BuildDefaultStore(bool manufacturing) {
  fwbuild::NvarStoreBuilder store;
  for (UINT16 index : kDefaultStoreVariables) {
    const BoardVariable &v = kBoardVariables[index];
    store.Add({Utf8ToUtf16(v.name), v.guid, DefaultVariableBytes(index, manufacturing), false, true, {}});
  }
  return store.Build();
}

// Reads the text into string packages and puts them in a list under the front end's own GUID,
// apart from the lists made from the board's forms. When the text cannot be read, the reader is
// left to fill in the error.
std::optional<Bytes> BuildDriverPackageList(const std::string &driverStringsText, std::string *error) {
  fwbuild::StringPackageBuilder strings;
  if (!ReadDriverStrings(driverStringsText, &strings, error)) return std::nullopt;
  return fwbuild::PackageListBuilder(kFrontEndPackageListGuid).Add(strings.Packages()).Build();
}

// Adds what the parsed forms do not supply: the title strings and the action variable. It needs
// the variables already filled in, so it must run after BuildSetupDataFromForms.
bool CompleteBoardSetupData(fwbuild::SetupDataInput *input, std::string *error) {
  input->TitleStringIds = {3, 4, 0};
  // The exit-item list: its entry names the variable as the forms declare it.
  if (input->Variables.size() <= kExitItemListIndex) {
    *error = "the board's forms declare no exit-item list";
    return false;
  }
  // The GUID and name are taken from the parsed forms instead of being written again here, so the
  // entry keeps matching the declaration if that changes. The name array is copied whole,
  // including what follows its terminator.
  const SetupVariable &list = input->Variables[kExitItemListIndex];
  ActionVariableEntry entry{};
  entry.VariableGuid = list.VariableGuid;
  std::copy(std::begin(list.Name), std::end(list.Name), entry.Name);
  entry.Flags = toolkit::kListFlagList;
  entry.ActionCode = toolkit::kListLegacyActions;
  input->ActionVariables = {entry};
  return true;
}

// The order matters: parsing fills the variable list, completion looks up the exit-item list in
// it, and only then is the data written out.
std::optional<Bytes> BuildBoardSetupData(std::string *error) {
  fwbuild::SetupDataInput input;
  const EFI_STATUS status = fwbuild::BuildSetupDataFromForms(BoardFormPackages(), kRootFormSetGuid, &input);
  if (EFI_ERROR(status)) {
    *error = "the board's forms do not parse (status " + std::to_string(status) + ")";
    return std::nullopt;
  }
  if (!CompleteBoardSetupData(&input, error)) return std::nullopt;
  return fwbuild::WriteSetupData(input);
}

std::u16string MakeConsoleLockPassword() {
  // The alphabet leaves out I, O, l, 0 and 1, which are easily confused when read or typed. That
  // leaves 24 capitals, 25 small letters and 8 digits, 57 characters in all.
  static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  std::random_device random;
  std::u16string password;
  // The subtraction drops the literal's terminating zero, so the index runs from 0 to 56. A draw
  // of 58, for example, gives 58 % 57 = 1, the letter B.
  for (UINTN i = 0; i < kConsoleLockPasswordChars; ++i) password.push_back(kAlphabet[random() % (sizeof(kAlphabet) - 1)]);
  return password;
}

std::optional<Bytes> BuildFrontEndSettings(const std::u16string &consoleLockPassword) {
  fwbuild::BuildSettingsBuilder settings;
  settings.Ascii(BuildSettingId::ModelId, kBoardModelId)
      .Ascii(BuildSettingId::ModelName, kBoardModelName)
      .Ascii(BuildSettingId::VersionPart1, kBoardVersionPart1)
      .Ascii(BuildSettingId::VersionPart2, kBoardVersionPart2)
      .Ascii(BuildSettingId::BuildDate, kBoardBuildDate)
      .Ascii(BuildSettingId::UpdateServerHost1, kBoardUpdateHosts[0])
      .Ascii(BuildSettingId::UpdateServerHost2, kBoardUpdateHosts[1])
      .Raw(BuildSettingId::PublicResolver,
           Bytes(std::begin(kBoardPublicResolver.Addr), std::end(kBoardPublicResolver.Addr)));
  // An empty password leaves the setting out altogether instead of storing an empty string.
  if (!consoleLockPassword.empty()) settings.Wide(BuildSettingId::ConsoleLockPassword, consoleLockPassword);
  return settings.Build();
}

namespace {

// The front end's file: its image, its name, the SetupData section, its own strings and the
// settings section.
fwbuild::FfsFileSpec FrontEndFile(const Bytes &image, const Bytes &setupData, const Bytes &driverStrings,
                                  const Bytes &settings) {
  Bytes run;
  fwbuild::AppendSection(run, fwbuild::MakePe32Section(image));
  fwbuild::AppendSection(run, fwbuild::MakeUserInterfaceSection(u"VexoFrontEnd"));
  // The setup data and the settings travel in freeform sections with a GUID each, while the driver
  // strings between them are in a raw section, which has no GUID.
  fwbuild::AppendSection(run, fwbuild::MakeFreeformSection(kSetupDataSectionGuid, setupData));
  fwbuild::AppendSection(run, fwbuild::MakeRawSection(driverStrings));
  fwbuild::AppendSection(run, fwbuild::MakeFreeformSection(kBuildSettingsSectionGuid, settings));
  return {kFrontEndFileGuid, EFI_FV_FILETYPE_DRIVER, std::move(run)};
}

// The two bitmaps are drawn here, but the large logo arrives already encoded: its JPEG encoding
// can fail, and callers check that before they start the volume.
VOID AddLogoFiles(fwbuild::FvBuilder &fv, const Bytes &largeLogo) {
  fv.AddFile(RawFile(kFullScreenLogoGuid, EncodeBmp24(DrawVexoLogo(800, 600))));
  fv.AddFile(RawFile(kTextScreenLogoGuid, EncodeBmp24(DrawVexoLogo(240, 80))));
  fv.AddFile(RawFile(kLargeScreenLogoGuid, largeLogo));
}

}  // namespace

std::optional<Bytes> BuildBoardImage(const BoardImageInputs &inputs, std::string *error) {
  if (inputs.dbCertificate.empty()) {
    *error = "no db certificate";
    return std::nullopt;
  }
  // A failed host image does not return at once; the joint check below catches it before any of
  // these values is dereferenced.
  std::optional<Bytes> frontEnd = fwbuild::BuildHostImage(kFrontEndEntryName, fwbuild::HostImageKind::BootServiceDriver);
  std::optional<Bytes> boardDriver =
      fwbuild::BuildHostImage(kBoardSetupDriverEntryName, fwbuild::HostImageKind::BootServiceDriver);
  std::optional<Bytes> shell = fwbuild::BuildHostImage(kShellEntryName, fwbuild::HostImageKind::Application);
  std::optional<Bytes> flashDriver =
      fwbuild::BuildHostImage(kDemoFlashDriverEntryName, fwbuild::HostImageKind::BootServiceDriver);
  std::optional<Bytes> settings = BuildFrontEndSettings(inputs.consoleLockPassword);
  std::optional<Bytes> setupData = BuildBoardSetupData(error);
  // Setup data and driver strings return on their own so that the specific error they wrote is
  // kept and not replaced by the general message below.
  if (!setupData) return std::nullopt;
  std::optional<Bytes> driverStrings = BuildDriverPackageList(inputs.driverStringsText, error);
  if (!driverStrings) return std::nullopt;
  std::optional<Bytes> stdDefaults = BuildDefaultStore(false);
  std::optional<Bytes> mfgDefaults = BuildDefaultStore(true);
  std::optional<Bytes> largeLogo = EncodeJpeg(DrawVexoLogo(1280, 720));
  std::optional<Bytes> imagePackage = BuildImagePackage();
  if (!frontEnd || !boardDriver || !shell || !flashDriver || !settings || !stdDefaults || !mfgDefaults || !largeLogo ||
      !imagePackage) {
    *error = "a host image, default store, logo or the image package could not be written";
    return std::nullopt;
  }

  fwbuild::FvBuilder fv(fwbuild::FvOptions{kBoardFvName});
  fv.AddFile(FrontEndFile(*frontEnd, *setupData, *driverStrings, *settings));
  {
    Bytes run;
    fwbuild::AppendSection(run, fwbuild::MakePe32Section(*flashDriver));
    fwbuild::AppendSection(run, fwbuild::MakeUserInterfaceSection(u"DemoFlash"));
    fv.AddFile({kDemoFlashDriverFileGuid, EFI_FV_FILETYPE_DRIVER, std::move(run)});
  }
  {
    const std::vector<Bytes> lists = BoardPackageLists();
    Bytes run;
    fwbuild::AppendSection(run, fwbuild::MakePe32Section(*boardDriver));
    fwbuild::AppendSection(run, fwbuild::MakeUserInterfaceSection(u"BoardSetup"));
    // Five raw sections follow one another in this file and none carries a GUID, so their order is
    // part of the format: main or variable list as BoardPackageLists orders them, standard
    // defaults, manufacturing defaults, certificate. Inserting or swapping one shifts the
    // positions of the others.
    fwbuild::AppendSection(run, fwbuild::MakeRawSection(lists[0]));
    fwbuild::AppendSection(run, fwbuild::MakeRawSection(lists[1]));
    fwbuild::AppendSection(run, fwbuild::MakeRawSection(*stdDefaults));
    fwbuild::AppendSection(run, fwbuild::MakeRawSection(*mfgDefaults));
    fwbuild::AppendSection(run, fwbuild::MakeRawSection(inputs.dbCertificate));
    fv.AddFile({kBoardSetupDriverFileGuid, EFI_FV_FILETYPE_DRIVER, std::move(run)});
  }
  {
    Bytes run;
    fwbuild::AppendSection(run, fwbuild::MakePe32Section(*shell));
    fwbuild::AppendSection(run, fwbuild::MakeUserInterfaceSection(u"Shell"));
    fv.AddFile({kShellFileGuid, EFI_FV_FILETYPE_APPLICATION, std::move(run)});
  }
  // The index pairs each font with its GUID, so the fonts must be supplied in the order of
  // kGuiFontGuids.
  for (int i = 0; i < 3; ++i) fv.AddFile(RawFile(kGuiFontGuids[i], inputs.fonts[i]));
  AddLogoFiles(fv, *largeLogo);
  fv.AddFile(RawFile(kImagePackageGuid, *imagePackage));

  // Laying out the volume can fail even when every part was built, so the error is set here and
  // the empty result is passed on.
  std::optional<Bytes> image = fv.Build();
  if (!image) *error = "the firmware volume could not be laid out";
  return image;
}

// Builds a volume with only the front end and its logos around a driver image the caller supplies,
// instead of building host images.
std::optional<Bytes> BuildFrontEndVolume(const Bytes &driverImage, const std::string &driverStringsText,
                                         std::string *error) {
  std::optional<Bytes> setupData = BuildBoardSetupData(error);
  if (!setupData) return std::nullopt;
  std::optional<Bytes> driverStrings = BuildDriverPackageList(driverStringsText, error);
  if (!driverStrings) return std::nullopt;
  std::optional<Bytes> largeLogo = EncodeJpeg(DrawVexoLogo(1280, 720));
  // A new password is drawn on each call, so the same inputs do not give identical volumes;
  // BuildBoardImage takes its password from the caller instead.
  std::optional<Bytes> settings = BuildFrontEndSettings(MakeConsoleLockPassword());
  if (!largeLogo || !settings) {
    *error = "the logo or the settings section could not be written";
    return std::nullopt;
  }
  fwbuild::FvBuilder fv(fwbuild::FvOptions{kBoardFvName});
  fv.AddFile(FrontEndFile(driverImage, *setupData, *driverStrings, *settings));
  AddLogoFiles(fv, *largeLogo);
  std::optional<Bytes> image = fv.Build();
  if (!image) *error = "the firmware volume could not be laid out";
  return image;
}

}  // namespace vexo::board
