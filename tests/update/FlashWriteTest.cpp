// Starting an image's flash driver under the platform's verification, its check and write
// through the flash interface, and the capsule of the flash-update boot.
#include <gtest/gtest.h>

#include <uefi/Capsule.h>

#include <cstring>

#include "HobList.h"
#include "UpdateWorld.h"
#include "lib/Utf16.h"
#include "fwbuild/fv/CapsuleWriter.h"
#include "update/image/UpdateImages.h"
#include "update/settings/UpdateBuildSettings.h"

namespace vexo::test {
namespace {

// Builds update images in memory with fwbuild, hands them to the image functions under test and
// judges the result by status, error text, keyboard lock and clock. Most tests follow one order:
// CheckFirmwareImage comes first because it brings the image's flash interface into the platform,
// then the interface is located and its check run, and only then is FlashFirmwareImage called. The
// last two tests instead publish capsules as HOBs and look at which one FindUpdateCapsule returns.
// UpdateWorld supplies the platform, and the fixture adds the buffer that receives the text of a
// failed write.
class FlashWriteTest : public UpdateWorld {
 protected:
  // Checks the image and runs the check entry of the interface it installed.
  EFI_STATUS CheckAndVerify(Bytes &image) {
    EFI_STATUS status = CheckFirmwareImage(image.data(), image.size());
    // A refused image ends here, so the test sees the status of the image check and not that of a
    // later lookup.
    if (EFI_ERROR(status)) return status;
    FlashInterface *flash = nullptr;
    // The lookup status is passed on rather than tested, because VerifyImageWithFlashInterface
    // takes it as an argument and hands a failed one back.
    status = LocateFlashInterface(&flash);
    return VerifyImageWithFlashInterface(image.data(), status, flash);
  }
  std::u16string errorText() const { return std::u16string(error_, StrLen16(error_)); }
  CHAR16 error_[kFlashErrorTextChars] = {};
};

TEST_F(FlashWriteTest, ADriverSignedWithAnotherKeyOrNotAtAllIsRefused) {
  fwbuild::UpdateImageSpec other = Plan();
  other.signingKey = fwbuild::GenerateSigningKey("Another Vendor");
  fwbuild::UpdateImageSpec unsigned_ = Plan();
  // Without a key the image is built unsigned, while the other plan carries a signature made with
  // a key generated on the spot.
  unsigned_.signingKey.reset();
  for (const fwbuild::UpdateImageSpec &plan : {other, unsigned_}) {
    Bytes image = *fwbuild::BuildUpdateImage(plan);
    EXPECT_EQ(CheckFirmwareImage(image.data(), image.size()), EFI_SECURITY_VIOLATION);
    FlashInterface *flash = nullptr;
    // The refused driver must leave no interface behind. This is checked in each round, so neither
    // image can hide behind the other.
    EXPECT_EQ(LocateFlashInterface(&flash), EFI_NOT_FOUND);
  }
}

TEST_F(FlashWriteTest, TheCheckedImageReplacesTheRunningInterface) {
  Bytes first = *fwbuild::BuildUpdateImage(Plan("Board A", "01", "02", "01/01/2026"));
  ASSERT_EQ(CheckAndVerify(first), EFI_SUCCESS);
  EXPECT_STREQ(InstalledIdentity().ModelName, "Board A");
  Bytes second = *fwbuild::BuildUpdateImage(Plan("Board B", "03", "04", "02/02/2026"));
  ASSERT_EQ(CheckAndVerify(second), EFI_SUCCESS);
  const FlashImageIdentity identity = InstalledIdentity();
  EXPECT_STREQ(identity.ModelName, "Board B");
  EXPECT_STREQ(identity.VersionPart1, "03");
  EXPECT_STREQ(identity.VersionPart2, "04");
  EXPECT_STREQ(identity.ReleaseDate, "02/02/2026");
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  EFI_GUID guid = FLASH_INTERFACE_PROTOCOL_GUID;
  ASSERT_EQ(bs()->LocateHandleBuffer(ByProtocol, &guid, nullptr, &count, &handles), EFI_SUCCESS);
  // One handle after two images means that the second interface took the place of the first, so a
  // lookup cannot return Board A's.
  EXPECT_EQ(count, 1u);
  bs()->FreePool(handles);
}

TEST_F(FlashWriteTest, ARefusedCheckIsUnsupported) {
  fwbuild::UpdateImageSpec plan = Plan();
  plan.identity.switches = kFlashRefuseCheck;
  Bytes image = *fwbuild::BuildUpdateImage(plan);
  EXPECT_EQ(CheckAndVerify(image), EFI_UNSUPPORTED);
  // A failed lookup comes back unchanged, and the null interface that goes with it is accepted.
  EXPECT_EQ(VerifyImageWithFlashInterface(image.data(), EFI_NOT_FOUND, nullptr), EFI_NOT_FOUND);
}

TEST_F(FlashWriteTest, AFailedWriteGivesUnsupportedAndTheDriversText) {
  InstallConsole(false);
  fwbuild::UpdateImageSpec plan = Plan();
  plan.identity.switches = kFlashFailWrite;
  plan.identity.failText = "Flash part is write-protected.";
  Bytes image = *fwbuild::BuildUpdateImage(plan);
  // The switch fails the write alone, so the check has to pass before the write can be tested.
  ASSERT_EQ(CheckAndVerify(image), EFI_SUCCESS);
  EXPECT_EQ(FlashFirmwareImage(image.data(), error_), EFI_UNSUPPORTED);
  EXPECT_EQ(errorText(), u"Flash part is write-protected.");
}

TEST_F(FlashWriteTest, NoInterfaceMeansUpdatingFailed) {
  Bytes image = *fwbuild::BuildUpdateImage(Plan());
  // No image check ran before this call, so there is no driver to supply a text and the fixed one
  // is used.
  EXPECT_EQ(FlashFirmwareImage(image.data(), error_), EFI_NOT_FOUND);
  EXPECT_EQ(errorText(), u"Updating failed!");
}

TEST_F(FlashWriteTest, AWriteSucceedsWithoutConsoleControl) {
  InstallConsole(false);
  Bytes image = *fwbuild::BuildUpdateImage(Plan());
  ASSERT_EQ(CheckAndVerify(image), EFI_SUCCESS);
  // Read after the check, so that only the time spent in the write is measured.
  const UINT64 before = platform().GetClock().NowMicros();
  EXPECT_EQ(FlashFirmwareImage(image.data(), error_), EFI_SUCCESS);
  // Eight steps of the driver and the half second after the write.
  EXPECT_GE(platform().GetClock().NowMicros() - before, 8 * board::kFlashStepMicros + 500000);
}

TEST_F(FlashWriteTest, TheWriteLocksConsoleInputWithTheBuildsPassword) {
  host::HostConsole &console = InstallConsole(true);
  UpdateBuildSettings settings = DefaultUpdateBuildSettings();
  // The capacity is one more than the password length, which leaves room for the closing zero.
  StrCopy16(settings.ConsoleLockPassword, kConsoleLockPasswordChars + 1, u"Q7w9ZxLmP2k");
  SetUpdateBuildSettings(settings);
  Bytes image = *fwbuild::BuildUpdateImage(Plan());
  ASSERT_EQ(CheckAndVerify(image), EFI_SUCCESS);
  FlashInterface *flash = nullptr;
  ASSERT_EQ(LocateFlashInterface(&flash), EFI_SUCCESS);
  EXPECT_EQ(FlashFirmwareImage(image.data(), error_), EFI_SUCCESS);
  // The lock is still on after FlashFirmwareImage has returned with success.
  EXPECT_TRUE(console.Keyboard().Locked());
  EXPECT_EQ(ReadFlashWord(ReadFlashDataField<UINT32 *>(flash->Data, FlashDataField::OptionsWord)), kFlashOptionsWord);
}

TEST_F(FlashWriteTest, WithoutAPasswordSettingInputIsNotLocked) {
  host::HostConsole &console = InstallConsole(true);
  Bytes image = *fwbuild::BuildUpdateImage(Plan());
  ASSERT_EQ(CheckAndVerify(image), EFI_SUCCESS);
  EXPECT_EQ(FlashFirmwareImage(image.data(), error_), EFI_SUCCESS);
  // The console is the same kind as in the test before, so the missing password alone accounts for
  // the unlocked keyboard.
  EXPECT_FALSE(console.Keyboard().Locked());
}

TEST_F(FlashWriteTest, CapsuleHobsOfTheFlashUpdateBoot) {
  const Bytes image = *fwbuild::BuildImageCapsule(*fwbuild::BuildUpdateImage(Plan()), 0x1000);
  const EFI_GUID platformGuid = DEFAULT_UPDATE_CAPSULE_GUID;
  auto wrap = [&](const Bytes &inner, UINT32 headerSize) {
    Bytes capsule = fwbuild::BuildCapsule(platformGuid, 0, inner);
    // Only the HeaderSize field of an otherwise finished capsule is overwritten, so a case can lie
    // about its header and keep the rest.
    std::memcpy(capsule.data() + offsetof(EFI_CAPSULE_HEADER, HeaderSize), &headerSize, 4);
    return capsule;
  };
  Bytes wrongInner = image;
  // Flips one bit in the fourth byte, which belongs to the GUID at the start of the inner capsule
  // header.
  wrongInner[3] ^= 0x40;
  // Order: header too large, an inner header that does not fit, wrong inner GUID, the good one.
  platform().Hobs().AddCapsuleHob(wrap(image, 0x7FFFFFFF));
  // EFI_CAPSULE_HEADER takes 28 bytes (16 for the GUID and three 4-byte fields), so the 20 bytes
  // kept here end 8 short of a whole header.
  platform().Hobs().AddCapsuleHob(wrap(Bytes(image.begin(), image.begin() + 20), sizeof(EFI_CAPSULE_HEADER)));
  platform().Hobs().AddCapsuleHob(wrap(wrongInner, sizeof(EFI_CAPSULE_HEADER)));
  // The good capsule comes last, so finding it shows that the search goes on past the three
  // refused ones.
  platform().Hobs().AddCapsuleHob(wrap(image, sizeof(EFI_CAPSULE_HEADER)));
  VOID *found = nullptr;
  UINTN length = 0;
  FindUpdateCapsule(&found, &length);
  ASSERT_NE(found, nullptr);
  // The length is that of the inner image, without the platform header wrapped around it.
  ASSERT_EQ(length, image.size());
  EXPECT_EQ(std::memcmp(found, image.data(), image.size()), 0);
  EXPECT_EQ(CheckFirmwareImage(found, length), EFI_SUCCESS);
}

TEST_F(FlashWriteTest, FwUpdCapGuidNamesTheCapsuleGuid) {
  const Bytes image = *fwbuild::BuildImageCapsule(*fwbuild::BuildUpdateImage(Plan()), 0x1000);
  const EFI_GUID own = {0x1234, 0x5678, 0x9abc, {1, 2, 3, 4, 5, 6, 7, 8}};
  EFI_GUID vendor = FW_UPDATE_CAPSULE_VARIABLE_GUID;
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"FwUpdCapGuid"), &vendor,
                              EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(own),
                              const_cast<EFI_GUID *>(&own)),
            EFI_SUCCESS);
  // Under the default GUID the platform header is not skipped, so the capsule is refused.
  platform().Hobs().AddCapsuleHob(fwbuild::BuildCapsule(DEFAULT_UPDATE_CAPSULE_GUID, 0, image));
  VOID *found = nullptr;
  UINTN length = 0;
  FindUpdateCapsule(&found, &length);
  EXPECT_EQ(found, nullptr);
  platform().Hobs().AddCapsuleHob(fwbuild::BuildCapsule(own, 0, image));
  FindUpdateCapsule(&found, &length);
  // The refused capsule is still in the HOB list, so the second search has to pass over it to
  // reach the one under the variable's GUID.
  EXPECT_EQ(length, image.size());
}

}  // namespace
}  // namespace vexo::test
