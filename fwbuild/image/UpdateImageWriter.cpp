#include "fwbuild/image/UpdateImageWriter.h"

#include "fwbuild/fv/CapsuleWriter.h"
#include "fwbuild/fv/FvWriter.h"
#include "fwbuild/fv/SectionWriter.h"
#include "fwbuild/image/HostImageWriter.h"
#include "fwbuild/image/ImageSigning.h"
#include "update/image/UpdateImageFormat.h"

#include <cstring>

namespace vexo::fwbuild {
namespace {

constexpr EFI_GUID kInnerVolumeFileGuid = {0x2b84e6c1, 0x7f35, 0x4a09, {0x9c, 0x5e, 0x61, 0xd0, 0x3a, 0xf2, 0x87, 0x4b}};

template <size_t N>
bool CopyText(char (&field)[N], const std::string &text) {
  if (text.size() >= N || text.find('\0') != std::string::npos) return false;
  std::memcpy(field, text.data(), text.size());
  return true;
}

// The flash driver's image, signed for the platform's verification policy. The one place an
// update image's code gets its signature.
std::optional<Bytes> SignedFlashDriver(const UpdateImageSpec &spec) {
  std::optional<Bytes> image = spec.driverImage.empty()
                                   ? BuildHostImage(spec.driverEntry, HostImageKind::BootServiceDriver)
                                   : std::optional<Bytes>(spec.driverImage);
  if (!image || !spec.signingKey) return image;
  return SignImage(*image, *spec.signingKey);
}

std::optional<Bytes> DriverSections(const UpdateImageSpec &spec, ByteSpan driver) {
  Bytes pe32 = MakePe32Section(driver);
  switch (spec.packing) {
    case DriverPacking::Plain: return pe32;
    case DriverPacking::LzmaCompression: return MakeCompressionSection(pe32, Compression::Lzma);
    case DriverPacking::LzmaGuided: return MakeLzmaGuidedSection(pe32);
  }
  return std::nullopt;
}

}  // namespace

std::optional<FlashIdentityRecord> MakeFlashIdentity(const FlashIdentitySpec &spec) {
  FlashIdentityRecord record{};
  std::memcpy(record.Signature, kFlashIdentitySignature, sizeof(record.Signature));
  if (!CopyText(record.ModelName, spec.modelName) || !CopyText(record.VersionPart1, spec.versionPart1) ||
      !CopyText(record.VersionPart2, spec.versionPart2) || !CopyText(record.ReleaseDate, spec.releaseDate) ||
      !CopyText(record.FailText, spec.failText)) {
    return std::nullopt;
  }
  record.Switches = spec.switches;
  record.WriteSteps = spec.writeSteps;
  return record;
}

std::optional<Bytes> BuildUpdateImage(const UpdateImageSpec &spec) {
  auto identity = MakeFlashIdentity(spec.identity);
  auto driver = SignedFlashDriver(spec);
  if (!identity || !driver) return std::nullopt;
  auto sections = DriverSections(spec, *driver);
  if (!sections) return std::nullopt;

  FfsFileSpec driverFile;
  driverFile.name = FLASH_DRIVER_FILE_GUID;
  driverFile.type = EFI_FV_FILETYPE_DRIVER;
  driverFile.data = std::move(*sections);

  FfsFileSpec identityFile;
  identityFile.name = kFlashIdentityFileGuid;
  identityFile.type = EFI_FV_FILETYPE_RAW;
  const auto *bytes = reinterpret_cast<const UINT8 *>(&*identity);
  identityFile.data.assign(bytes, bytes + sizeof(FlashIdentityRecord));

  FvBuilder outer;
  outer.AddFile(std::move(identityFile));
  if (spec.inFvImage) {
    auto inner = FvBuilder().AddFile(std::move(driverFile)).Build();
    if (!inner) return std::nullopt;
    FfsFileSpec holder;
    holder.name = kInnerVolumeFileGuid;
    holder.type = EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE;
    holder.data = MakeFvImageSection(*inner);
    outer.AddFile(std::move(holder));
  } else {
    outer.AddFile(std::move(driverFile));
  }
  auto volume = outer.Build();
  if (!volume || !spec.capsuleHeader) return volume;
  return BuildImageCapsule(*volume, spec.capsuleOffset);
}

}  // namespace vexo::fwbuild
