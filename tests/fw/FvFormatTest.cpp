// Firmware volumes written by fwbuild and read back by the host's bounded walker.
#include "FvTestFiles.h"

#include "fwbuild/fv/LzmaEncoder.h"
#include "platform/host/fv/FvParser.h"
#include "platform/host/fv/LzmaDecoder.h"
#include "platform/host/fv/LzmaSections.h"

#include <gtest/gtest.h>

namespace vexo::fwtest {
namespace {

using host::FfsFileView;
using host::FvView;
using host::SectionHit;

std::string AsText(const std::vector<UINT8> &b) { return std::string(b.begin(), b.end()); }

// Collects files in volume order, pad files included. Any status other than success ends the loop,
// so a damaged file header looks the same as the end of the volume; tests that care about damage
// check the status themselves.
std::vector<FfsFileView> AllFiles(const FvView &fv) {
  std::vector<FfsFileView> files;
  UINTN cursor = 0;
  FfsFileView file;
  while (host::NextFfsFile(fv, &cursor, &file) == EFI_SUCCESS) files.push_back(file);
  return files;
}

// The parameter is the erase polarity: true for volumes whose erased bytes are 0xFF, false for
// 0x00.
class FvRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(FvRoundTrip, FilesComeBackInOrderWithAlignmentAndChecksums) {
  Bytes volume = TestVolume(GetParam());
  FvView fv;
  ASSERT_EQ(host::ParseFirmwareVolume(volume, &fv), EFI_SUCCESS);
  EXPECT_EQ(fv.erasePolarity, GetParam());
  ASSERT_TRUE(fv.name.has_value());
  EXPECT_EQ(*fv.name, kVolumeName);
  EXPECT_EQ(fv.bytes.size() % 0x1000, 0u);

  std::vector<FfsFileView> files = AllFiles(fv);
  std::vector<EFI_GUID> names;
  // Pad files fill the gap in front of an aligned file and are not part of what the test added.
  for (const FfsFileView &f : files)
    if (f.type != EFI_FV_FILETYPE_FFS_PAD) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<EFI_GUID>{kDriverFile, kNestedFile, kAlignedFile, kFvImageFile}));

  FfsFileView aligned;
  ASSERT_EQ(host::FindFfsFile(fv, kAlignedFile, &aligned), EFI_SUCCESS);
  // Alignment applies to the file's data, not to its header, and is measured from the start of the
  // volume rather than from a memory address.
  EXPECT_EQ((aligned.data.data() - volume.data()) % 4096, 0);
  EXPECT_EQ(AsText(Bytes(aligned.data.begin(), aligned.data.end())), "aligned payload");

  FfsFileView driver;
  ASSERT_EQ(host::FindFfsFile(fv, kDriverFile, &driver), EFI_SUCCESS);
  const auto *header = reinterpret_cast<const EFI_FFS_FILE_HEADER *>(volume.data() + driver.offset);
  EXPECT_TRUE(header->Attributes & FFS_ATTRIB_CHECKSUM);
  // The stored checksum is chosen so that it and all data bytes add up to 0 modulo 256. If the
  // data summed to 0x34, the checksum would be 0xCC.
  UINT8 sum = header->IntegrityCheck.File;
  for (UINT8 b : driver.data) sum = (UINT8)(sum + b);
  EXPECT_EQ(sum, 0);
  // Free space after the last file is in the erase value.
  EXPECT_EQ(volume.back(), GetParam() ? 0xFF : 0x00);
}

TEST_P(FvRoundTrip, SectionInstancesAreCountedDepthFirstThroughEncapsulations) {
  Bytes volume = TestVolume(GetParam());
  FvView fv;
  ASSERT_EQ(host::ParseFirmwareVolume(volume, &fv), EFI_SUCCESS);
  FfsFileView nested;
  ASSERT_EQ(host::FindFfsFile(fv, kNestedFile, &nested), EFI_SUCCESS);
  host::SectionCodecs codecs = host::BuiltInSectionCodecs();
  const char *expected[] = {"r0", "r1", "r2", "r3"};
  for (UINTN i = 0; i < 4; ++i) {
    SectionHit hit;
    ASSERT_EQ(host::FindSection(nested.data, EFI_SECTION_RAW, i, codecs, &hit), EFI_SUCCESS) << i;
    EXPECT_EQ(AsText(hit.content), expected[i]);
  }
  SectionHit hit;
  EXPECT_EQ(host::FindSection(nested.data, EFI_SECTION_RAW, 4, codecs, &hit), EFI_NOT_FOUND);

  ASSERT_EQ(host::FindSection(nested.data, EFI_SECTION_FREEFORM_SUBTYPE_GUID, 0, codecs, &hit), EFI_SUCCESS);
  // The subtype GUID takes 16 bytes and "setup-data" 10.
  ASSERT_EQ(hit.content.size(), 16u + 10u);
  EXPECT_EQ(std::memcmp(hit.content.data(), &kSubType, 16), 0);
  EXPECT_EQ(AsText(Bytes(hit.content.begin() + 16, hit.content.end())), "setup-data");

  // Without codecs the encoded sections are closed: only the plain compression section opens.
  host::SectionCodecs none;
  // r0 and r1 are behind LZMA compression and r2 behind the GUID-defined section. r3 is in a plain
  // compression section, but that one lies inside the GUID-defined section too, so no raw section
  // can be reached.
  EXPECT_EQ(host::FindSection(nested.data, EFI_SECTION_RAW, 0, none, &hit), EFI_NOT_FOUND);
}

TEST_P(FvRoundTrip, VolumeImageFileHoldsAnInnerVolume) {
  Bytes volume = TestVolume(GetParam());
  FvView fv;
  ASSERT_EQ(host::ParseFirmwareVolume(volume, &fv), EFI_SUCCESS);
  FfsFileView file;
  ASSERT_EQ(host::FindFfsFile(fv, kFvImageFile, &file), EFI_SUCCESS);
  SectionHit image;
  // Empty codecs are enough because neither the image section nor the raw section inside is
  // encoded.
  ASSERT_EQ(host::FindSection(file.data, EFI_SECTION_FIRMWARE_VOLUME_IMAGE, 0, {}, &image), EFI_SUCCESS);
  FvView inner;
  ASSERT_EQ(host::ParseFirmwareVolume(image.content, &inner), EFI_SUCCESS);
  EXPECT_FALSE(inner.name.has_value());
  // With no name there is no extended header, so files start right after the volume header: 56
  // fixed bytes plus two 8-byte block map entries, the second being the terminator, make 72.
  EXPECT_EQ(inner.firstFile, 72u);
  FfsFileView innerFile;
  ASSERT_EQ(host::FindFfsFile(inner, kInnerFile, &innerFile), EFI_SUCCESS);
  SectionHit raw;
  ASSERT_EQ(host::FindSection(innerFile.data, EFI_SECTION_RAW, 0, {}, &raw), EFI_SUCCESS);
  EXPECT_EQ(AsText(raw.content), "inner");
}

INSTANTIATE_TEST_SUITE_P(ErasePolarity, FvRoundTrip, ::testing::Bool());

TEST(FvWriter, LargeFileAndExtendedSectionTakeTheWideHeaders) {
  // 0x1000000 bytes is one more than a 24-bit size field can express, so both the section and the
  // file around it need their extended headers.
  Bytes big(0x1000000, 0x5A);
  Bytes section = fwbuild::MakeRawSection(big);
  ASSERT_EQ(SectionSize24(section.data()), SECTION_EXTENDED_SIZE_MARK);
  fwbuild::FvBuilder builder;
  builder.AddFile({kDriverFile, EFI_FV_FILETYPE_RAW, section});
  Bytes volume = *builder.Build();
  FvView fv;
  ASSERT_EQ(host::ParseFirmwareVolume(volume, &fv), EFI_SUCCESS);
  const auto *header = reinterpret_cast<const EFI_FIRMWARE_VOLUME_HEADER *>(volume.data());
  // Large files belong to the third version of the firmware file system, so the writer has to
  // announce that format in the volume header.
  EXPECT_EQ(header->FileSystemGuid, EFI_FIRMWARE_FILE_SYSTEM3_GUID);
  FfsFileView file;
  ASSERT_EQ(host::FindFfsFile(fv, kDriverFile, &file), EFI_SUCCESS);
  EXPECT_TRUE(file.attributes & FFS_ATTRIB_LARGE_FILE);
  EXPECT_EQ(file.size, sizeof(EFI_FFS_FILE_HEADER2) + section.size());
  SectionHit hit;
  ASSERT_EQ(host::FindSection(file.data, EFI_SECTION_RAW, 0, {}, &hit), EFI_SUCCESS);
  EXPECT_EQ(hit.content, big);
}

TEST(FvWriter, RefusesWhatItCannotWrite) {
  fwbuild::FvOptions small;
  small.size = 0x1000;
  // The volume size is fixed at 0x1000, and a payload of 0x2000 cannot fit.
  fwbuild::FvBuilder tooBig(small);
  tooBig.AddFile({kDriverFile, EFI_FV_FILETYPE_RAW, Bytes(0x2000)});
  EXPECT_FALSE(tooBig.Build());
  fwbuild::FvBuilder badAlignment;
  // The last value is the alignment; 3 is not a power of two and has no encoding in the file
  // attributes.
  badAlignment.AddFile({kDriverFile, EFI_FV_FILETYPE_RAW, Bytes(4), 3});
  EXPECT_FALSE(badAlignment.Build());
}

TEST(FvParser, DamagedVolumesAreRefusedNotOverrun) {
  Bytes volume = TestVolume(true);
  struct Case {
    const char *what;
    UINTN offset;
    UINT8 value;
  } cases[] = {
      {"signature", 40, 0xFF},
      {"header checksum", 50, 0x12},
      {"length beyond buffer", 39, 0x10},
      {"ext header size", 72 + 19, 0xF0},
  };
  // The value is XORed into one byte. Offset 39 is the top byte of the 64-bit volume length, so
  // 0x10 there changes it by 2^60. Offset 72 + 19 is the top byte of the extended header's size.
  // Any error is accepted, since a changed header byte also upsets the header checksum and either
  // check may fire first.
  for (const Case &c : cases) {
    Bytes damaged = volume;
    damaged[c.offset] ^= c.value;
    FvView fv;
    EXPECT_NE(host::ParseFirmwareVolume(damaged, &fv), EFI_SUCCESS) << c.what;
  }
  FvView fv;
  // 100 bytes hold the complete 72-byte header, but the length stated in it goes far beyond the
  // buffer.
  EXPECT_EQ(host::ParseFirmwareVolume(host::ByteView(volume).first(100), &fv), EFI_VOLUME_CORRUPTED);

  // A file header whose checksum no longer holds stops the walk with an error.
  ASSERT_EQ(host::ParseFirmwareVolume(volume, &fv), EFI_SUCCESS);
  Bytes damaged = volume;
  // The type follows the 16-byte name and the 2-byte integrity check, hence offset 18.
  damaged[fv.firstFile + 18] ^= 0x01;  // type byte of the first file
  FvView damagedFv;
  ASSERT_EQ(host::ParseFirmwareVolume(damaged, &damagedFv), EFI_SUCCESS);
  FfsFileView file;
  // The wanted file is the second one and undamaged, but the walk must pass the first to reach it.
  // The result is corruption, not EFI_NOT_FOUND, because a bad header leaves no reliable way to
  // the next file.
  EXPECT_EQ(host::FindFfsFile(damagedFv, kNestedFile, &file), EFI_VOLUME_CORRUPTED);
}

TEST(FvParser, SectionRunsWithBadSizesEndTheWalk) {
  struct Case {
    const char *what;
    Bytes run;
  } cases[] = {
      {"size below header", {0x02, 0x00, 0x00, EFI_SECTION_RAW}},
      {"size past end", {0x40, 0x00, 0x00, EFI_SECTION_RAW, 0, 0}},
      {"extended size past end", {0xFF, 0xFF, 0xFF, EFI_SECTION_RAW, 0x00, 0x10, 0, 0}},
      {"erased", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"guided offset past end", fwbuild::MakeGuidDefinedSection(LZMA_CUSTOM_DECOMPRESS_GUID, 0, {})},
  };
  // The offset field follows the 4-byte section header and the 16-byte GUID, so its low byte is at
  // 20. It now points at least 255 bytes in, past the end of a section without payload.
  cases[4].run[20] = 0xFF;  // DataOffset
  // Sizes are 24-bit, low byte first: 0x02 is less than the 4-byte header and 0x40 exceeds a run
  // of 6 bytes. 0xFFFFFF refers to the 32-bit size that follows, here 0x1000 in a run of 8. Unlike
  // a bad file header, a bad section simply ends the search.
  for (const Case &c : cases) {
    SectionHit hit;
    EXPECT_EQ(host::FindSection(c.run, EFI_SECTION_RAW, 0, host::BuiltInSectionCodecs(), &hit), EFI_NOT_FOUND)
        << c.what;
  }
}

TEST(FvParser, EncapsulationDepthIsLimited) {
  Bytes section = fwbuild::MakeRawSection(Text("deep"));
  // The <= makes one wrapper more than the limit, so the raw section sits just out of reach. The
  // wrappers are uncompressed, which leaves depth as the reason for the miss.
  for (int i = 0; i <= host::kMaxSectionDepth; ++i) {
    section = *fwbuild::MakeCompressionSection(section, fwbuild::Compression::None);
  }
  SectionHit hit;
  EXPECT_EQ(host::FindSection(section, EFI_SECTION_RAW, 0, {}, &hit), EFI_NOT_FOUND);
}

TEST(Lzma, RoundTripAndDamagedStreams) {
  Bytes data;
  // The pattern repeats after 251 bytes, which gives the encoder long matches to use.
  for (int i = 0; i < 5000; ++i) data.push_back((UINT8)(i * 7 % 251));
  Bytes packed = *fwbuild::LzmaCompress(data);
  UINT64 declared = 0;
  ASSERT_EQ(host::LzmaDecodedSize(packed, &declared), EFI_SUCCESS);
  EXPECT_EQ(declared, data.size());
  std::vector<UINT8> out;
  ASSERT_EQ(host::LzmaDecode(packed, &out), EFI_SUCCESS);
  EXPECT_EQ(out, data);

  Bytes truncated(packed.begin(), packed.begin() + packed.size() / 2);
  EXPECT_EQ(host::LzmaDecode(truncated, &out), EFI_VOLUME_CORRUPTED);
  Bytes longer = packed;
  // Bytes 5 to 12 of the header hold the decoded size, low byte first. 5000 is 0x1388, so the low
  // byte goes from 0x88 to 0x89 and the header declares 5001.
  longer[5] += 1;  // declares one byte more than the stream holds
  EXPECT_EQ(host::LzmaDecode(longer, &out), EFI_VOLUME_CORRUPTED);
  Bytes shorter = packed;
  // Declaring 4999 is refused as well: the decoder insists on an exact size and does not return a
  // shortened result.
  shorter[5] -= 1;
  EXPECT_EQ(host::LzmaDecode(shorter, &out), EFI_VOLUME_CORRUPTED);
  Bytes huge = packed;
  // The top byte of the size adds 2^56 bytes to the declared length, which is refused as a lack of
  // resources rather than as corruption.
  huge[12] = 0x01;
  EXPECT_EQ(host::LzmaDecode(huge, &out), EFI_OUT_OF_RESOURCES);
  // 13 bytes are the bare header with no compressed data after it.
  EXPECT_EQ(host::DecompressSectionData(VEXO_LZMA_COMPRESSION, host::ByteView(packed).first(13), &out),
            EFI_INVALID_PARAMETER);
  // The compression type decides, not the data: the stream is valid LZMA but is announced as the
  // standard method.
  EXPECT_EQ(host::DecompressSectionData(EFI_STANDARD_COMPRESSION, packed, &out), EFI_UNSUPPORTED);
}

}  // namespace
}  // namespace vexo::fwtest
