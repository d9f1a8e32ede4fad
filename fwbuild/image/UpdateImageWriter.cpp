/*
 * Assembles an update file from the inside out: identity record and driver image, sections,
 * firmware files, volume, and finally the optional capsule. BuildUpdateImage runs the steps and
 * gives up with nullopt at the first one that yields nothing. Signing comes before packing, so the
 * signature covers the plain PE image and survives however the driver is compressed or nested.
 */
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

// Refuses text that would fill the field completely, so a 16-byte field takes at most 15
// characters. It writes no terminator itself and relies on the caller having zeroed the field. An
// embedded null is refused because a reader would stop there and lose the rest.
template <size_t N>
bool CopyText(char (&field)[N], const std::string &text) {
  if (text.size() >= N || text.find('\0') != std::string::npos) return false;
  std::memcpy(field, text.data(), text.size());
  return true;
}

// The flash driver's image, signed for the platform's verification policy. The one place an
// update image's code gets its signature.
std::optional<Bytes> SignedFlashDriver(const UpdateImageSpec &plan) {
  std::optional<Bytes> image = plan.driverImage.empty()
                                   ? BuildHostImage(plan.driverEntry, HostImageKind::BootServiceDriver)
                                   : std::optional<Bytes>(plan.driverImage);
  // Without a key the image passes through unchanged. With one, a supplied driverImage is signed
  // too, and since SignImage rejects an image that already has a certificate table, giving both
  // makes the build fail.
  if (!image || !plan.signingKey) return image;
  return SignImage(*image, *plan.signingKey);
}

// The PE32 section is always made first; packing only decides what goes around it. A value outside
// the enum gives nullopt.
std::optional<Bytes> DriverSections(const UpdateImageSpec &plan, ByteSpan driver) {
  Bytes pe32 = MakePe32Section(driver);
  switch (plan.packing) {
    case DriverPacking::Plain: return pe32;
    case DriverPacking::LzmaCompression: return MakeCompressionSection(pe32, Compression::Lzma);
    case DriverPacking::LzmaGuided: return MakeLzmaGuidedSection(pe32);
  }
  return std::nullopt;
}

}  // namespace

std::optional<FlashIdentityRecord> MakeFlashIdentity(const FlashIdentitySpec &plan) {
  // Value initialisation zeroes the record, which supplies the terminators that CopyText leaves
  // out.
  FlashIdentityRecord record{};
  std::memcpy(record.Signature, kFlashIdentitySignature, sizeof(record.Signature));
  if (!CopyText(record.ModelName, plan.modelName) || !CopyText(record.VersionPart1, plan.versionPart1) ||
      !CopyText(record.VersionPart2, plan.versionPart2) || !CopyText(record.ReleaseDate, plan.releaseDate) ||
      !CopyText(record.FailText, plan.failText)) {
    return std::nullopt;
  }
  record.Switches = plan.switches;
  record.WriteSteps = plan.writeSteps;
  return record;
}

std::optional<Bytes> BuildUpdateImage(const UpdateImageSpec &plan) {
  auto identity = MakeFlashIdentity(plan.identity);
  auto driver = SignedFlashDriver(plan);
  if (!identity || !driver) return std::nullopt;
  auto sections = DriverSections(plan, *driver);
  if (!sections) return std::nullopt;

  FfsFileSpec driverFile;
  driverFile.name = FLASH_DRIVER_FILE_GUID;
  driverFile.type = EFI_FV_FILETYPE_DRIVER;
  driverFile.data = std::move(*sections);

  FfsFileSpec identityFile;
  identityFile.name = kFlashIdentityFileGuid;
  identityFile.type = EFI_FV_FILETYPE_RAW;
  // The record's memory layout is the file format: its bytes are copied as they stand, so changing
  // the struct changes the image.
  const auto *bytes = reinterpret_cast<const UINT8 *>(&*identity);
  identityFile.data.assign(bytes, bytes + sizeof(FlashIdentityRecord));

  FvBuilder outer;
  // The identity file goes in first, ahead of the driver in both layouts.
  outer.AddFile(std::move(identityFile));
  // The driver file keeps its own name either way; nested, it sits in a volume of its own, which a
  // separately named holder file carries as a section.
  if (plan.inFvImage) {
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
  // A failed volume leaves here as nullopt, and capsuleOffset matters only when a capsule header
  // is wanted.
  if (!volume || !plan.capsuleHeader) return volume;
  return BuildImageCapsule(*volume, plan.capsuleOffset);
}

}  // namespace vexo::fwbuild
