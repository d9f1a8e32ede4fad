// Walking update images made with fwbuild: where the check looks for the flash driver, and
// the volume, file and section walks through wrappings, bad sizes and depth.
#include <gtest/gtest.h>

#include <uefi/StatusCode.h>

#include <uefi/Capsule.h>

#include <cstring>

#include "UpdateWorld.h"
#include "engine/core/Memory.h"
#include "fwbuild/fv/CapsuleWriter.h"
#include "fwbuild/fv/FvWriter.h"
#include "fwbuild/fv/LzmaEncoder.h"
#include "fwbuild/fv/SectionWriter.h"
#include "fwbuild/image/HostImageWriter.h"
#include "update/image/UpdateImages.h"

namespace vexo::test {
namespace {

class UpdateImageTest : public UpdateWorld {
 protected:
  // The result of the check and whether a flash interface was installed by it.
  EFI_STATUS Check(Bytes image) {
    // The image is taken by value, so the check works on its own copy and several cases can share
    // one source.
    EFI_STATUS status = CheckFirmwareImage(image.data(), image.size());
    FlashInterface *flash = nullptr;
    // Overwritten by every call, so it describes the latest Check only.
    installed_ = !EFI_ERROR(LocateFlashInterface(&flash));
    return status;
  }
  Bytes SignedDriver() { return *fwbuild::SignImage(*fwbuild::BuildHostImage("DemoFlashDriver",
                                                                            fwbuild::HostImageKind::BootServiceDriver),
                                                    TestDbKey()); }
  // A volume with one file of the given type and sections.
  static Bytes Volume(const EFI_GUID &name, EFI_FV_FILETYPE type, Bytes sections) {
    // Built without options, so there is no extended header and the file directly follows the
    // volume header.
    return *fwbuild::FvBuilder().AddFile({name, type, std::move(sections)}).Build();
  }
  // Finds the PE32 section of the flash driver file; its size, or 0 when not found.
  static UINTN FindDriverSection(const Bytes &image) {
    // The size includes the 4-byte section header: a 40-byte body gives 44. The buffer is freed on
    // failure too, when the pointer may still be null, because callers need only the size.
    VOID *section = nullptr;
    UINTN size = 0;
    EFI_STATUS status = FindSectionInImage(image.data(), image.size(), &FLASH_DRIVER_FILE_GUID, EFI_SECTION_PE32,
                                           &section, &size);
    FreeAndClear(&section);
    return EFI_ERROR(status) ? 0 : size;
  }
  bool installed_ = false;
};

TEST_F(UpdateImageTest, TheCapsuleHeaderMovesTheSearchOnlyWhenAllThreeTestsHold) {
  const Bytes volume = *fwbuild::BuildUpdateImage(Plan());
  // At 0x40 the volume is found only from the header's offset, never by the 4 KiB scan.
  const Bytes capsule = *fwbuild::BuildImageCapsule(volume, 0x40);
  Bytes mismatch = capsule;
  // One byte too many is enough to break the match between the size field and the real file size.
  const UINT32 wrong = (UINT32)mismatch.size() + 1;
  std::memcpy(mismatch.data() + offsetof(EFI_CAPSULE_HEADER, CapsuleImageSize), &wrong, 4);
  Bytes otherGuid = capsule;
  // Flipping one bit of the first byte makes it another GUID while the rest of the header stays
  // valid.
  otherGuid[0] ^= 1;
  // The header alone takes 28 bytes, with CapsuleImageSize in its last four at offset 24. The
  // field is set to 28 so that it matches the file size and only the missing content is left to
  // test.
  Bytes exactly28(capsule.begin(), capsule.begin() + 28);
  const UINT32 size28 = 28;
  std::memcpy(exactly28.data() + offsetof(EFI_CAPSULE_HEADER, CapsuleImageSize), &size28, 4);
  // 0x1000 is one whole scan step, so the volume is reachable even though the size field of 5
  // rules out the header's offset. At 0x40 the same damage hides the volume.
  Bytes aligned = *fwbuild::BuildImageCapsule(volume, 0x1000);
  const UINT32 wrongAligned = 5;
  std::memcpy(aligned.data() + offsetof(EFI_CAPSULE_HEADER, CapsuleImageSize), &wrongAligned, 4);

  struct Case {
    const char *what;
    Bytes image;
    EFI_STATUS status;
  };
  const Case cases[] = {
      {"plain volume", volume, EFI_SUCCESS},
      {"capsule header, volume at its offset", capsule, EFI_SUCCESS},
      {"size at 24 differs: searched from the first byte", mismatch, EFI_NOT_FOUND},
      {"other GUID: searched from the first byte", otherGuid, EFI_NOT_FOUND},
      {"size differs, volume 4 KiB from the start: found by the scan", aligned, EFI_SUCCESS},
      {"a file of exactly 28 bytes", exactly28, EFI_NOT_FOUND},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Check(c.image), c.status) << c.what;
  }
}

TEST_F(UpdateImageTest, VolumesAreFoundAtWhole4KiBStepsFromTheSearchStart) {
  const Bytes volume = Volume(FLASH_DRIVER_FILE_GUID, EFI_FV_FILETYPE_DRIVER, fwbuild::MakePe32Section(Bytes(40, 1)));
  // Two whole steps of 0x1000 before the volume, so the scan lands exactly on its header.
  Bytes atStep(0x2000, 0);
  atStep.insert(atStep.end(), volume.begin(), volume.end());
  // 0x2200 is no multiple of 0x1000: the scan looks at 0x2000 and 0x3000 and misses the header
  // between them.
  Bytes offStep(0x2000 + 0x200, 0);
  offStep.insert(offStep.end(), volume.begin(), volume.end());
  // A first volume without the file, the wanted one right behind it (scan goes on at its end).
  Bytes two = Volume(EFI_GUID{1}, EFI_FV_FILETYPE_DRIVER, fwbuild::MakeRawSection(Bytes(10, 2)));
  // No padding goes in between, so the second volume is found only if the scan resumes at the
  // first one's end instead of at the next 4 KiB step.
  two.insert(two.end(), volume.begin(), volume.end());
  // A volume with an extended header has its first file after it.
  fwbuild::FvOptions named;
  named.fvName = EFI_GUID{0xabcdef};
  const Bytes withExtHeader = *fwbuild::FvBuilder(named)
                                   .AddFile({FLASH_DRIVER_FILE_GUID, EFI_FV_FILETYPE_DRIVER,
                                             fwbuild::MakePe32Section(Bytes(40, 1))})
                                   .Build();
  EXPECT_EQ(FindDriverSection(withExtHeader), 44u);
  EXPECT_EQ(FindDriverSection(atStep), 44u);
  EXPECT_EQ(FindDriverSection(offStep), 0u);
  EXPECT_EQ(FindDriverSection(two), 44u);
}

TEST_F(UpdateImageTest, TheDriverIsFoundThroughEveryWrapping) {
  struct Case {
    const char *what;
    fwbuild::DriverPacking packing;
    bool inFvImage;
  };
  const Case cases[] = {
      {"plain", fwbuild::DriverPacking::Plain, false},
      {"LZMA compression section", fwbuild::DriverPacking::LzmaCompression, false},
      {"LZMA GUID-defined section", fwbuild::DriverPacking::LzmaGuided, false},
      {"LZMA GUID-defined section in an FV image", fwbuild::DriverPacking::LzmaGuided, true},
      {"LZMA compression in an FV image", fwbuild::DriverPacking::LzmaCompression, true},
  };
  for (const Case &c : cases) {
    // A fresh plan for each case keeps one packing from leaking into the next. All of them carry
    // the capsule header, so the search also has to pass through its offset.
    fwbuild::UpdateImageSpec plan = Plan();
    plan.packing = c.packing;
    plan.inFvImage = c.inFvImage;
    plan.capsuleHeader = true;
    EXPECT_EQ(Check(*fwbuild::BuildUpdateImage(plan)), EFI_SUCCESS) << c.what;
    EXPECT_TRUE(installed_) << c.what;
  }
}

TEST_F(UpdateImageTest, EachCompressionTypeOpensItsWay) {
  const Bytes pe32 = fwbuild::MakePe32Section(Bytes(8, 3));
  // The five bytes are the 4-byte UncompressedLength and the type. The length stays 0 although the
  // data is 12 bytes long, so extraction succeeds only if it does not rely on that field.
  auto compressed = [&](UINT8 type, const Bytes &data) {
    Bytes body = {0, 0, 0, 0, type};
    body.insert(body.end(), data.begin(), data.end());
    return fwbuild::MakeSection(EFI_SECTION_COMPRESSION, body);
  };
  // The platform's Decompress protocol serves the 13-byte-header LZMA form for type 1.
  const Bytes lzma = *fwbuild::LzmaCompress(pe32);
  struct Case {
    const char *what;
    Bytes section;
  };
  const Case cases[] = {
      {"type 0: stored", compressed(EFI_NOT_COMPRESSED, pe32)},
      {"type 1: through Decompress", compressed(EFI_STANDARD_COMPRESSION, lzma)},
      {"type 2: LZMA", compressed(VEXO_LZMA_COMPRESSION, lzma)},
      {"type 7: LZMA too", compressed(7, lzma)},
  };
  for (const Case &c : cases) {
    VOID *found = nullptr;
    UINTN size = 0;
    EXPECT_EQ(ExtractCompressedSection(c.section.data(), c.section.size(), EFI_SECTION_PE32, &found, &size),
              EFI_SUCCESS)
        << c.what;
    // The 8-byte body plus its 4-byte section header.
    EXPECT_EQ(size, 12u) << c.what;
    FreeAndClear(&found);
  }
}

TEST_F(UpdateImageTest, ShortLzmaDataFailsItsSectionAndTheWalkGoesOn) {
  Bytes shortLzma;
  fwbuild::AppendSection(shortLzma, fwbuild::MakeSection(EFI_SECTION_COMPRESSION, [] {
    Bytes body = {0, 0, 0, 0, VEXO_LZMA_COMPRESSION};  // UncompressedLength, type
    // An LZMA header is 5 bytes of properties and an 8-byte size, so 13 bytes leave no compressed
    // data at all.
    body.resize(body.size() + 13, 0x5D);                // 13 bytes of data: the header only
    return body;
  }()));
  VOID *found = nullptr;
  UINTN size = 0;
  EXPECT_EQ(ExtractCompressedSection(shortLzma.data(), shortLzma.size(), EFI_SECTION_PE32, &found, &size),
            EFI_INVALID_PARAMETER);

  Bytes run = shortLzma;
  fwbuild::AppendSection(run, fwbuild::MakePe32Section(Bytes(8, 3)));
  // With a null file GUID and no volume around it, the buffer is searched as a bare run of
  // sections. The failed section must be skipped, not end the search.
  ASSERT_EQ(FindSectionInImage(run.data(), run.size(), nullptr, EFI_SECTION_PE32, &found, &size), EFI_SUCCESS);
  EXPECT_EQ(size, 12u);
  FreeAndClear(&found);

  // A declared size beyond the decoder's cap fails the same way.
  Bytes huge = fwbuild::MakeSection(EFI_SECTION_COMPRESSION, [] {
    // After the type come the LZMA properties: 0x5D, then the dictionary size in little-endian
    // order, 0x00100000 or 1 MiB.
    Bytes body = {0, 0, 0, 0, VEXO_LZMA_COMPRESSION, 0x5D, 0, 0, 0x10, 0};
    // One byte above 256 MiB, the smallest size that has to be refused.
    const UINT64 declared = (256ull << 20) + 1;
    body.insert(body.end(), (const UINT8 *)&declared, (const UINT8 *)&declared + 8);
    // Sixteen bytes follow the header so that the section is not turned down as too short. The
    // different status below shows that the declared size was the reason.
    body.resize(body.size() + 16, 0);
    return body;
  }());
  EXPECT_EQ(ExtractCompressedSection(huge.data(), huge.size(), EFI_SECTION_PE32, &found, &size), EFI_OUT_OF_RESOURCES);
}

// The processing-required attribute says that the content cannot be read without an extraction
// routine, so the section can only be stepped over by its size.
TEST_F(UpdateImageTest, AGuidDefinedSectionNamingAnotherProtocolIsPassedOver) {
  // The status-code protocol is installed under its GUID; an image naming it must not have it
  // called as an extraction routine. The walk goes on to the next section.
  Bytes run = fwbuild::MakeGuidDefinedSection(EFI_STATUS_CODE_RUNTIME_PROTOCOL_GUID,
                                              EFI_GUIDED_SECTION_PROCESSING_REQUIRED, Bytes(32, 0x41));
  fwbuild::AppendSection(run, fwbuild::MakePe32Section(Bytes(8, 3)));
  VOID *found = nullptr;
  UINTN size = 0;
  ASSERT_EQ(FindSectionInImage(run.data(), run.size(), nullptr, EFI_SECTION_PE32, &found, &size), EFI_SUCCESS);
  EXPECT_EQ(size, 12u);
  FreeAndClear(&found);
}

TEST_F(UpdateImageTest, RawAndPadFilesHoldNoSections) {
  // The same section goes into all three files. The freeform one is the control: its 44 shows that
  // the zeros come from the file type and not from the content.
  const Bytes pe32 = fwbuild::MakePe32Section(Bytes(40, 1));
  EXPECT_EQ(FindDriverSection(Volume(FLASH_DRIVER_FILE_GUID, EFI_FV_FILETYPE_RAW, pe32)), 0u);
  EXPECT_EQ(FindDriverSection(Volume(FLASH_DRIVER_FILE_GUID, EFI_FV_FILETYPE_FFS_PAD, pe32)), 0u);
  EXPECT_EQ(FindDriverSection(Volume(FLASH_DRIVER_FILE_GUID, EFI_FV_FILETYPE_FREEFORM, pe32)), 44u);
}

TEST_F(UpdateImageTest, ALargeFileAndAnExtendedSectionHeaderAreWalkedByTheirRealSizes) {
  // 16 MiB of data: the file takes the 32-byte header and the compression section the 8-byte one.
  Bytes inner;
  // 16 MiB is 0x1000000, one more than a 24-bit size field can hold, so everything wrapped around
  // it needs an extended header as well.
  fwbuild::AppendSection(inner, fwbuild::MakeRawSection(Bytes(16u << 20, 0xEE)));
  // The driver lies behind the big section, so a walk that took the 24-bit mark for a size would
  // not reach it. It has to be a real signed image because Check also starts it.
  fwbuild::AppendSection(inner, fwbuild::MakePe32Section(SignedDriver()));
  Bytes sections = *fwbuild::MakeCompressionSection(inner, fwbuild::Compression::None);
  // Guards the test itself: without the mark the extended header would not be exercised.
  ASSERT_EQ(SectionSize24(sections.data()), SECTION_EXTENDED_SIZE_MARK);
  const Bytes volume = Volume(FLASH_DRIVER_FILE_GUID, EFI_FV_FILETYPE_DRIVER, sections);
  EXPECT_EQ(Check(volume), EFI_SUCCESS);
  EXPECT_TRUE(installed_);
}

TEST_F(UpdateImageTest, NestingStopsAtEightLevels) {
  // Each round wraps the previous run once more, so zero levels would be the bare PE32 section.
  // Stored sections are used so that depth is the only thing that varies.
  auto nested = [](int levels) {
    Bytes run = fwbuild::MakePe32Section(Bytes(8, 1));
    for (int i = 0; i < levels; ++i) run = *fwbuild::MakeCompressionSection(run, fwbuild::Compression::None);
    return run;
  };
  VOID *found = nullptr;
  UINTN size = 0;
  const Bytes eight = nested(8), nine = nested(9);
  EXPECT_EQ(FindSectionInImage(eight.data(), eight.size(), nullptr, EFI_SECTION_PE32, &found, &size), EFI_SUCCESS);
  // Releases the first result before the same pointer is handed to the second search.
  FreeAndClear(&found);
  // The ninth level is reported as not found, just as if the section were absent, and not as an
  // error of its own.
  EXPECT_EQ(FindSectionInImage(nine.data(), nine.size(), nullptr, EFI_SECTION_PE32, &found, &size), EFI_NOT_FOUND);
}

TEST_F(UpdateImageTest, BadSizesEndTheWalksInsideTheBuffer) {
  Bytes volume = Volume(FLASH_DRIVER_FILE_GUID, EFI_FV_FILETYPE_DRIVER, fwbuild::MakePe32Section(Bytes(40, 1)));
  struct Case {
    const char *what;
    UINTN offset;
    std::vector<UINT8> bytes;
  };
  // Offset 32 is the volume's 8-byte length. In the file header the 3-byte size sits at 20, and
  // the first section starts at 24 with its own 3-byte size. These fields are little-endian: F0 FF
  // 00 reads as 65520, far past a file holding 44 bytes of sections.
  const UINTN file = EFI_FV_HEADER_LENGTH_ONE_BLOCK_RUN;
  const Case cases[] = {
      {"volume longer than the buffer", 32, {0xFF, 0xFF, 0xFF, 0x7F}},
      {"volume length 0", 32, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"file size 0", file + 20, {0, 0, 0}},
      {"file past the volume", file + 20, {0xFF, 0xFF, 0x7F}},
      {"section size below its header", file + 24, {2, 0, 0}},
      {"section past the file", file + 24, {0xF0, 0xFF, 0x00}},
  };
  for (const Case &c : cases) {
    // Each case damages a fresh copy, so exactly one field is wrong at a time.
    Bytes bad = volume;
    std::memcpy(bad.data() + c.offset, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(FindDriverSection(bad), 0u) << c.what;
  }
}

}  // namespace
}  // namespace vexo::test
