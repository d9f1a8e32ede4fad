// The one-entry ZIP writer against the board's own unzip: deflated archives (and deflate's
// stored blocks) come back whole with name and CRC, a stored-method entry is refused by the
// unzip (it only inflates), and python3's zipfile accepts the central directory and end record.
#include "PlatformFixture.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "fwbuild/image/ZipWriter.h"
#include "update/zip/ZipEntry.h"

#include <cstdlib>
#include <fstream>
#include <random>

namespace vexo::test {
namespace {

using fwbuild::Bytes;
using fwbuild::BuildZip;
using fwbuild::ZipEntryPlan;
using fwbuild::ZipMethod;

// Incompressible bytes, then long repeats: both kinds of deflate block.
Bytes Payload() {
  // The fixed seed makes every call return the same bytes. The result is 70000 random bytes plus
  // 9000 copies of a 16-byte text, 214000 bytes in all.
  std::mt19937 gen(7);
  Bytes data(70000);
  for (UINT8 &b : data) b = (UINT8)gen();
  const std::string text = "firmware volume ";
  for (int i = 0; i < 9000; ++i) data.insert(data.end(), text.begin(), text.end());
  return data;
}

class ZipWriterTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    // The globals are set after the reset, so whatever the reset does to them cannot undo the
    // assignment.
    ResetDriverState();
    gBS = bs();
    gST = st();
  }
  void TearDown() override {
    // Runs while the platform still exists, before the base TearDown. The pointer may be null
    // here, as it is after a refused archive.
    FreeAndClear(&rom_);
    ResetDriverState();
    PlatformFixture::TearDown();
  }

  // Overwrites rom_, so a buffer from an earlier call has to be freed first.
  EFI_STATUS Unzip(const Bytes &archive) { return UnzipArchive(archive.data(), archive.size(), &rom_, &romSize_, name_); }

  UINT8 *rom_ = nullptr;
  UINTN romSize_ = 0;
  // One more than the longest name, for the terminating zero.
  CHAR16 name_[kZipNameMax + 1] = {};
};

TEST_F(ZipWriterTest, DeflatedEntriesUnzipWholeWithTheirNames) {
  const Bytes data = Payload();
  // Level 0 still uses the deflate method but emits uncompressed blocks. Such a block holds at
  // most 65535 bytes, so the 214000-byte payload needs at least four and tests the step from block
  // to block.
  for (int level : {9, 1, 0}) {
    SCOPED_TRACE(level);
    ZipEntryPlan entry{.name = "Q770V410.CAP", .level = level};
    auto archive = BuildZip(entry, data);
    ASSERT_TRUE(archive);
    // Stops on failure, because the checks below read through rom_.
    ASSERT_EQ(Unzip(*archive), EFI_SUCCESS);
    ASSERT_EQ(romSize_, data.size());
    EXPECT_EQ(Bytes(rom_, rom_ + romSize_), data);
    EXPECT_EQ(std::u16string(name_), u"Q770V410.CAP");
    // The next level's Unzip replaces the pointer, which would leave this buffer unfreed.
    FreeAndClear(&rom_);
  }
}

TEST_F(ZipWriterTest, StoredEntriesAreRefusedByTheUnzip) {
  auto archive = BuildZip({.name = "Q770V410.CAP", .method = ZipMethod::Stored}, Payload());
  ASSERT_TRUE(archive);
  // The refusal surfaces as a CRC error, and the caller must be left without a buffer.
  EXPECT_EQ(Unzip(*archive), EFI_CRC_ERROR);
  EXPECT_EQ(rom_, nullptr);
}

TEST_F(ZipWriterTest, PythonReadsEveryRecordOfBothMethods) {
  if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  const Bytes data = Payload();
  for (ZipMethod method : {ZipMethod::Deflated, ZipMethod::Stored}) {
    // The directory prefix checks that a name with a slash is written and found unchanged.
    auto archive = BuildZip({.name = "pub/Q770V410.CAP", .method = method}, data);
    ASSERT_TRUE(archive);
    const auto zip = TempDir() / "a.zip", raw = TempDir() / "a.raw";
    std::ofstream(zip, std::ios::binary).write((const char *)archive->data(), (std::streamsize)archive->size());
    std::ofstream(raw, std::ios::binary).write((const char *)data.data(), (std::streamsize)data.size());
    // The script receives the archive, the raw payload and the method number. It compares that
    // number with compress_type, so the enum values must equal ZIP's own codes, 0 for stored and 8
    // for deflated. testzip returns None when the CRCs match, and a failed assert gives a non-zero
    // exit status.
    const std::string command = "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                                "i=z.infolist(); assert len(i)==1 and i[0].compress_type==int(sys.argv[3]); "
                                "assert z.testzip() is None; assert z.read('pub/Q770V410.CAP')==open(sys.argv[2],'rb').read()\" '" +
                                zip.string() + "' '" + raw.string() + "' " + std::to_string((int)method);
    EXPECT_EQ(std::system(command.c_str()), 0) << (int)method;
  }
}

TEST_F(ZipWriterTest, NamesAndLevelsOutOfRangeAreRefused) {
  const Bytes data = {1, 2, 3};
  EXPECT_FALSE(BuildZip({.name = ""}, data));
  // The name length is a 16-bit field in the ZIP records: 65535 still fits, while 65536 would wrap
  // to 0.
  EXPECT_FALSE(BuildZip({.name = std::string(65536, 'a')}, data));
  EXPECT_TRUE(BuildZip({.name = std::string(65535, 'a')}, data));
  EXPECT_FALSE(BuildZip({.name = "a", .level = 10}, data));
  // zlib itself takes -1 as its default level, but BuildZip accepts 0 to 9 and nothing else here.
  EXPECT_FALSE(BuildZip({.name = "a", .level = -1}, data));
}

}  // namespace
}  // namespace vexo::test
