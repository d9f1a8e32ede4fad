// Update images (".cap" files): an outer firmware volume with the image's identity file and
// its signed flash driver, optionally LZMA-compressed, wrapped in an LZMA GUID-defined
// section or carried in an inner volume, optionally behind an image-capsule header. One way
// to make update files for tests, the board and users.
#pragma once

#include "fwbuild/image/SigningKeys.h"

#include "fwbuild/fv/Bytes.h"
#include "fwbuild/image/FlashIdentity.h"

#include <optional>
#include <string>

namespace vexo::fwbuild {

struct FlashIdentitySpec {
  std::string modelName;
  std::string versionPart1;
  std::string versionPart2;
  std::string releaseDate;
  UINT32 switches = 0;  // kFlashRefuseCheck, kFlashFailWrite
  UINT32 writeSteps = 0;
  std::string failText;
};

enum class DriverPacking {
  Plain,            // the PE32 section as it is
  LzmaCompression,  // inside a compression section (LZMA)
  LzmaGuided,       // inside an LZMA GUID-defined section
};

struct UpdateImageSpec {
  FlashIdentitySpec identity;
  std::string driverEntry = "DemoFlashDriver";  // host entry of the flash driver's image
  Bytes driverImage;                            // used instead of a host image when set
  std::optional<SigningKey> signingKey;         // Authenticode signer; none leaves the driver unsigned
  DriverPacking packing = DriverPacking::Plain;
  bool inFvImage = false;                       // the driver file lies in an inner volume
  bool capsuleHeader = false;
  UINT32 capsuleOffset = 0x1000;
};

// The identity record of Plan; nullopt when a text does not fit its field.
std::optional<FlashIdentityRecord> MakeFlashIdentity(const FlashIdentitySpec &plan);
// Nullopt when the identity does not fit, the driver cannot be built or signed, compression
// fails or the capsule offset is out of range.
std::optional<Bytes> BuildUpdateImage(const UpdateImageSpec &plan);

}  // namespace vexo::fwbuild
