// Hand-checked byte images of each firmware format: the writers must produce them byte for byte
// and the host's readers must read them, so a misreading shared by a writer and its reader fails
// here. The bytes were worked out from the published layouts, not from our code.
#include "fwbuild/fv/FvWriter.h"
#include "fwbuild/fv/SectionWriter.h"
#include "fwbuild/hii/IfrBuilder.h"
#include "platform/host/fv/FvParser.h"

#include <gtest/gtest.h>

namespace vexo::fwtest {
namespace {

using fwbuild::Bytes;

// Repeated digits make each field of these two GUIDs easy to spot in the byte images, and the
// fields stay readable whichever way round their bytes are stored.
constexpr EFI_GUID kSubType = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
constexpr EFI_GUID kDefinition = {0xAAAAAAAA, 0xBBBB, 0xCCCC, {0xDD, 0xDD, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}};
// Unlike the two above, this value shows byte order. The first three fields are stored as
// little-endian integers, so 0x01234567 becomes 67 45 23 01, and the last eight bytes keep their
// order.
constexpr EFI_GUID kFileName = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
constexpr EFI_GUID kFormSet = {0x7B59104A, 0xC00D, 0x4158, {0x87, 0xFF, 0xF0, 0x4D, 0x63, 0x96, 0xA9, 0x15}};

// A section starts with a 3-byte little-endian size that counts the 4-byte header, then the type
// byte. Here 4 + 2 content bytes give 6.
const Bytes kGoldenRaw = {
      0x06, 0x00, 0x00, 0x19, 0x41, 0x42,
};

// Text is UTF-16 with a terminator, so "A" takes 4 bytes and the section 4 + 4 = 8.
const Bytes kGoldenUi = {
      0x08, 0x00, 0x00, 0x15, 0x41, 0x00, 0x00, 0x00,
};

// The build number 0x0102 comes first as 02 01, then "1" and its terminator: 4 + 2 + 4 = 0x0A.
const Bytes kGoldenVersion = {
      0x0A, 0x00, 0x00, 0x14, 0x02, 0x01, 0x31, 0x00, 0x00, 0x00,
};

// The 16-byte subtype GUID sits between header and content: 4 + 16 + 1 = 0x15.
const Bytes kGoldenFreeform = {
      0x15, 0x00, 0x00, 0x18, 0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55,
      0x55, 0x55, 0x55, 0x55, 0xEE,
};

// After the GUID come the data offset 0x18 and the attributes 0x0001, 2 bytes each. The offset is
// counted from the start of the section: 4 + 16 + 2 + 2 = 24, where the one data byte 0x5A lies.
const Bytes kGoldenGuided = {
      0x19, 0x00, 0x00, 0x02, 0xAA, 0xAA, 0xAA, 0xAA, 0xBB, 0xBB, 0xCC, 0xCC, 0xDD, 0xDD, 0xEE, 0xEE,
      0xEE, 0xEE, 0xEE, 0xEE, 0x18, 0x00, 0x01, 0x00, 0x5A,
};

// The extra header is the uncompressed length, 6 in four bytes, and the compression type, 0 for
// stored data. With the 6-byte raw section inside, the size is 4 + 5 + 6 = 0x0F.
const Bytes kGoldenCompression = {
      0x0F, 0x00, 0x00, 0x01, 0x06, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x19, 0x41, 0x42,
};

// Header checksum 0x60 over the header with State and the file checksum at 0; no file checksum
// (0xAA); State 0xF8: constructed, header and data valid, in erase polarity 1.
const Bytes kGoldenFfs = {
      0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
      0x60, 0xAA, 0x02, 0x00, 0x1E, 0x00, 0x00, 0xF8, 0x06, 0x00, 0x00, 0x19, 0x41, 0x42,
};

// Attributes 0x00030E36: read/write enabled and status, sticky write, memory mapped, erase
// polarity 1, and EFI_FVB2_ALIGNMENT_8 (the alignment its files take); checksum 0xC798.
const Bytes kGoldenFvHead = {
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x78, 0xE5, 0x8C, 0x8C, 0x3D, 0x8A, 0x1C, 0x4F, 0x99, 0x35, 0x89, 0x61, 0x85, 0xC3, 0x2D, 0xD3,
      0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5F, 0x46, 0x56, 0x48, 0x36, 0x0E, 0x03, 0x00,
      0x48, 0x00, 0x98, 0xC7, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// The package header holds the length 0x43 and the type. Each opcode then gives its own length in
// the low 7 bits of its second byte, with bit 7 set if it opens a scope: A7 is 0x27 with a scope,
// 86 is 6 with a scope, 0E is 14 without. The total is 4 + 39 + 6 + 14 + 2 + 2 = 67, the last two
// terms being the End opcodes that close form and form set.
const Bytes kGoldenFormPackage = {
      0x43, 0x00, 0x00, 0x02, 0x0E, 0xA7, 0x4A, 0x10, 0x59, 0x7B, 0x0D, 0xC0, 0x58, 0x41, 0x87, 0xFF,
      0xF0, 0x4D, 0x63, 0x96, 0xA9, 0x15, 0x02, 0x00, 0x03, 0x00, 0x01, 0x71, 0x99, 0x03, 0x93, 0x45,
      0x85, 0x04, 0x4B, 0xB4, 0x5E, 0x32, 0xEB, 0x83, 0x26, 0x04, 0x0E, 0x01, 0x86, 0x01, 0x00, 0x04,
      0x00, 0x06, 0x0E, 0x05, 0x00, 0x06, 0x00, 0x10, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x29,
      0x02, 0x29, 0x02,
};

TEST(GoldenBytes, EachSectionKind) {
  const Bytes raw = {'A', 'B'};
  EXPECT_EQ(fwbuild::MakeRawSection(raw), kGoldenRaw);
  EXPECT_EQ(fwbuild::MakeUserInterfaceSection(u"A"), kGoldenUi);
  EXPECT_EQ(fwbuild::MakeVersionSection(0x0102, u"1"), kGoldenVersion);
  EXPECT_EQ(fwbuild::MakeFreeformSection(kSubType, Bytes{0xEE}), kGoldenFreeform);
  EXPECT_EQ(fwbuild::MakeGuidDefinedSection(kDefinition, EFI_GUIDED_SECTION_PROCESSING_REQUIRED, Bytes{'Z'}),
            kGoldenGuided);
  // The payload is itself a whole section, because the content of a compression section is a
  // stream of sections.
  std::optional<Bytes> compression = fwbuild::MakeCompressionSection(kGoldenRaw, fwbuild::Compression::None);
  ASSERT_TRUE(compression.has_value());
  EXPECT_EQ(*compression, kGoldenCompression);
}

TEST(GoldenBytes, FfsFileAndVolume) {
  fwbuild::FfsFileSpec fileDesc;
  fileDesc.name = kFileName;
  fileDesc.type = EFI_FV_FILETYPE_FREEFORM;
  fileDesc.data = kGoldenRaw;
  Bytes file;
  // With erase polarity 1 a State bit counts as set when it is 0, so the three lowest bits, 0x07,
  // are stored inverted as 0xF8.
  ASSERT_TRUE(fwbuild::BuildFfsFile(fileDesc, /*erasePolarity=*/true, &file));
  EXPECT_EQ(file, kGoldenFfs);

  std::optional<Bytes> volume = fwbuild::FvBuilder().AddFile(fileDesc).Build();
  ASSERT_TRUE(volume.has_value());
  // Stops here on a wrong size, since the iterator ranges below would run outside a shorter
  // volume.
  ASSERT_EQ(volume->size(), 0x1000u);
  EXPECT_EQ(Bytes(volume->begin(), volume->begin() + kGoldenFvHead.size()), kGoldenFvHead);
  // The header ends at 0x48, already a multiple of 8, so the first file follows it with no
  // padding.
  EXPECT_EQ(Bytes(volume->begin() + 0x48, volume->begin() + 0x48 + kGoldenFfs.size()), kGoldenFfs);
  EXPECT_EQ((*volume)[0x48 + kGoldenFfs.size()], 0xFF);  // free space in the erase value
}

TEST(GoldenBytes, HostReaderReadsTheHandMadeVolume) {
  // The volume is put together without FvBuilder, so this test depends on the reader alone.
  // Filling with 0xFF first leaves the space after the file in the erased state for polarity 1.
  Bytes volume(0x1000, 0xFF);
  std::copy(kGoldenFvHead.begin(), kGoldenFvHead.end(), volume.begin());
  std::copy(kGoldenFfs.begin(), kGoldenFfs.end(), volume.begin() + 0x48);
  host::FvView fv;
  ASSERT_EQ(host::ParseFirmwareVolume(volume, &fv), EFI_SUCCESS);
  EXPECT_TRUE(fv.erasePolarity);
  EXPECT_EQ(fv.blockSize, 0x1000u);
  EXPECT_EQ(fv.numBlocks, 1u);
  host::FfsFileView file;
  ASSERT_EQ(host::FindFfsFile(fv, kFileName, &file), EFI_SUCCESS);
  EXPECT_EQ(file.type, EFI_FV_FILETYPE_FREEFORM);
  // The file size counts its 24-byte header as well as the 6 bytes of data: 30.
  EXPECT_EQ(file.size, kGoldenFfs.size());
  host::SectionHit hit;
  ASSERT_EQ(host::FindSection(file.data, EFI_SECTION_RAW, 0, {}, &hit), EFI_SUCCESS);
  EXPECT_EQ(hit.content, (Bytes{'A', 'B'}));
  // Inside a stored compression section too.
  ASSERT_EQ(host::FindSection(kGoldenCompression, EFI_SECTION_RAW, 0,
                              {[](UINT8 type, host::ByteView data, std::vector<UINT8> *out) {
                                 // The decoder is supplied by the caller. Stored data needs a
                                 // plain copy, and the raw section found afterwards lies inside
                                 // those copied bytes.
                                 if (type != EFI_NOT_COMPRESSED) return EFI_UNSUPPORTED;
                                 out->assign(data.begin(), data.end());
                                 return EFI_SUCCESS;
                               },
                               {}},
                              &hit),
            EFI_SUCCESS);
  EXPECT_EQ(hit.content, (Bytes{'A', 'B'}));
}

TEST(GoldenBytes, IfrFormSet) {
  fwbuild::QuestionInfo box;
  // The numbers differ from one another, so two swapped fields would change the bytes. They appear
  // in the package as 05 00, 06 00, 10 00, 01 00, 03 00.
  box.prompt = 5;
  box.help = 6;
  box.questionId = 0x10;
  box.varStoreId = 1;
  box.varOffset = 3;
  fwbuild::IfrBuilder ifr;
  // The first End closes the form and the second the form set, so a missing or extra call changes
  // both the opcodes and the package length.
  ifr.FormSet(kFormSet, 2, 3).Form(1, 4).CheckBox(box).End().End();
  EXPECT_EQ(ifr.FormPackage(), kGoldenFormPackage);
}

}  // namespace
}  // namespace vexo::fwtest
