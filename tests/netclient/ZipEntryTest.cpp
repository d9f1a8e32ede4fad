// The unzip of a downloaded archive against ZIP files that python3's zipfile writes (deflated at
// several levels, stored blocks included), archives damaged byte by byte, headers whose lengths
// run past the received bytes, and the entry names reduced to safe file names.
#include "PlatformFixture.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "net/ChildProcess.h"
#include "update/zip/RawInflate.h"
#include "update/zip/ZipEntry.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace vexo::test {
namespace {

// Fixture that has python3 build an archive, unzips it and keeps the results in members for the
// tests to check. PythonZip also loads the uncompressed image into expected_, and Unzip passes
// rom_, romSize_ and name_ as outputs. The fixture owns rom_: a test that unzips successfully more
// than once has to free it in between, and TearDown frees the last one.
class ZipEntryTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ResetDriverState();
    gBS = bs();
    gST = st();
  }
  void TearDown() override {
    FreeAndClear(&rom_);
    ResetDriverState();
    PlatformFixture::TearDown();
  }

  // An archive of one entry written by python3's zipfile; empty (and the test skipped) without it.
  std::vector<UINT8> PythonZip(const std::string &entryName, int level) {
    if (!host::FindProgram("python3")) return {};
    const std::string out = (TempDir() / "a.zip").string();
    const std::string script = (TempDir() / "make.py").string();
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before python3 runs it. The fixed seed gives the same image at each level: 70000 random
    // bytes that barely compress, then 144000 and 10240 repetitive ones, 224240 in all.
    std::ofstream(script) << "import zipfile, random, sys\n"
                             "random.seed(7)\n"
                             "data = bytes(random.getrandbits(8) for _ in range(70000))\n"
                             "data += b'firmware volume ' * 9000 + bytes(range(256)) * 40\n"
                             "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=int(sys.argv[3])) as z:\n"
                             "    z.writestr(sys.argv[2], data)\n"
                             "open(sys.argv[1] + '.raw', 'wb').write(data)\n";
    const std::string command = "python3 '" + script + "' '" + out + "' '" + entryName + "' " + std::to_string(level);
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out, std::ios::binary), raw(out + ".raw", std::ios::binary);
    expected_.assign(std::istreambuf_iterator<char>(raw), {});
    return {std::istreambuf_iterator<char>(in), {}};
  }

  EFI_STATUS Unzip(const std::vector<UINT8> &archive, UINTN size) {
    return UnzipArchive(archive.data(), size, &rom_, &romSize_, name_);
  }
  EFI_STATUS Unzip(const std::vector<UINT8> &archive) { return Unzip(archive, archive.size()); }

  std::u16string Name() const { return name_; }

  std::vector<UINT8> expected_;
  UINT8 *rom_ = nullptr;
  UINTN romSize_ = 0;
  // The initial text is a marker: a failed unzip must leave it in place. The extra element holds
  // the terminator.
  CHAR16 name_[kZipNameMax + 1] = u"untouched";
};

// This is a macro because GTEST_SKIP returns from the function it stands in; inside a helper it
// would leave only the helper and the test would go on.
#define VEXO_REQUIRE_PYTHON()                                                       \
  if (!host::FindProgram("python3")) GTEST_SKIP() << "python3 is not installed: no ZIP files to read"

TEST_F(ZipEntryTest, PythonArchivesAtEveryLevelInflateToTheImageWithItsName) {
  VEXO_REQUIRE_PYTHON();
  // Level 0 stores the data uncompressed. A stored block holds at most 65535 bytes, so the image
  // spans several blocks.
  for (int level : {0, 1, 6, 9}) {
    SCOPED_TRACE(level);
    // The next unzip puts a new buffer in rom_, so the one from the previous level would leak. In
    // the first round the pointer is still null.
    FreeAndClear(&rom_);
    const std::vector<UINT8> archive = PythonZip("K1-0409.CAP", level);
    ASSERT_EQ(Unzip(archive), EFI_SUCCESS);
    // The sizes have to match before memcmp, which would otherwise read past the shorter buffer.
    ASSERT_EQ(romSize_, expected_.size());
    EXPECT_EQ(std::memcmp(rom_, expected_.data(), romSize_), 0);
    EXPECT_EQ(Name(), u"K1-0409.CAP");
    EXPECT_TRUE(platform().StatusCodes().Contains("Check CRC32 ok!!"));
  }
}

TEST_F(ZipEntryTest, DamagedArchivesAreCrcErrorsAndLeaveTheOutputsAlone) {
  VEXO_REQUIRE_PYTHON();
  const std::vector<UINT8> good = PythonZip("K1-0409.CAP", 6);
  // Guards the fixed index below: the flipped byte lies at 30 + 11 + 100 = 141.
  ASSERT_GT(good.size(), 200u);
  // The data follows the fixed header and the 11 characters of "K1-0409.CAP".
  const UINTN data = kZipLocalHeaderSize + 11;
  // The offsets patched below are local header fields: 18 compressed size, 22 uncompressed size,
  // 26 name length, 28 extra field length. A changed name or extra length also moves the place
  // where the data is taken to begin.
  auto withU16 = [&](UINTN offset, UINT16 value) {
    std::vector<UINT8> copy = good;
    std::memcpy(copy.data() + offset, &value, 2);
    return copy;
  };
  auto withU32 = [&](UINTN offset, UINT32 value) {
    std::vector<UINT8> copy = good;
    std::memcpy(copy.data() + offset, &value, 4);
    return copy;
  };
  std::vector<UINT8> flipped = good;
  flipped[data + 100] ^= 0x20;
  UINT32 compressed;
  std::memcpy(&compressed, good.data() + 18, 4);
  // The size is the number of bytes received and may not exceed the archive's own, since the loop
  // copies that many from it. The image has 224240 bytes, so the two off-by-one cases announce
  // 224241 and 224239.
  struct Case {
    const char *what;
    std::vector<UINT8> archive;
    UINTN size;
  } cases[] = {
      {"one flipped byte", flipped, flipped.size()},
      {"cut inside the data", good, data + compressed / 2},
      {"cut inside the header", good, 20},
      {"name past the end", withU16(26, 0xFFFF), good.size()},
      {"128-character name", withU16(26, 128), good.size()},
      {"empty name", withU16(26, 0), good.size()},
      {"extra field past the end", withU16(28, 0xFFF0), good.size()},
      {"data past the end", withU32(18, (UINT32)good.size()), good.size()},
      {"uncompressed size 0", withU32(22, 0), good.size()},
      {"more bytes announced than inflated", withU32(22, (UINT32)expected_.size() + 1), good.size()},
      {"fewer bytes announced than inflated", withU32(22, (UINT32)expected_.size() - 1), good.size()},
      {"4 GiB announced", withU32(22, 0xFFFFFFFF), good.size()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The cut archives live in a block of exactly the received size, so a read past it is seen.
    std::vector<UINT8> received(c.archive.begin(), c.archive.begin() + c.size);
    // Bad lengths, broken deflate data and a wrong checksum all have to end in this one status.
    EXPECT_EQ(Unzip(received), EFI_CRC_ERROR);
    // The outputs may be set only once every check has passed. The loop relies on this too, as it
    // frees nothing between cases.
    EXPECT_EQ(rom_, nullptr);
    EXPECT_EQ(romSize_, 0u);
    EXPECT_EQ(Name(), u"untouched");
  }
}

TEST_F(ZipEntryTest, EntryNamesAreWidenedUnsignedAndReducedToSafeFileNames) {
  VEXO_REQUIRE_PYTHON();
  std::vector<UINT8> archive = PythonZip("K1-0409.CAP", 6);
  archive[kZipLocalHeaderSize] = 0xE9;  // a Latin-1 byte, which a signed widening would turn into 0xFFE9
  // The checksum covers the contents and not the name, so the patched archive still unzips. The
  // central directory keeps the old name, which shows that the result comes from the local header.
  ASSERT_EQ(Unzip(archive), EFI_SUCCESS);
  EXPECT_EQ(name_[0], 0x00E9);

  // Only the part after the last slash or backslash survives, leading dots go, and unsuitable
  // characters become underscores: "a/b:c" is cut to "b:c" and then becomes "b_c". When nothing is
  // left, as with ".." or "dir/", the fallback name is used.
  struct Case {
    const char16_t *entry, *safe;
  } cases[] = {
      {u"K1-0409.CAP", u"K1-0409.CAP"},
      {u"..\\EFI\\BOOT\\BOOTX64.EFI", u"BOOTX64.EFI"},
      {u"a/b:c", u"b_c"},
      {u"..", u"Download.zip"},
      {u"dir/", u"Download.zip"},
      {u"...hidden", u"hidden"},
      {u"rom image\x00E9.bin", u"rom_image_.bin"},
  };
  for (const Case &c : cases) {
    CHAR16 out[kZipNameMax + 1];
    SafeDownloadFileName(c.entry, out);
    EXPECT_EQ(std::u16string(out), c.safe);
  }
  // A name that is too long is cut, not refused, and the result plus its terminator fills the
  // buffer exactly.
  std::u16string longName(200, u'x');
  CHAR16 out[kZipNameMax + 1];
  SafeDownloadFileName(longName.c_str(), out);
  EXPECT_EQ(std::u16string(out), std::u16string(kZipNameMax, u'x'));
}

TEST_F(ZipEntryTest, RawInflateNeverWritesPastItsDestination) {
  // A fixed-Huffman block of a literal and a 258-byte back-reference, given 10 bytes of room.
  const UINT8 stream[] = {0x4B, 0x4C, 0x1C, 0xF1, 0x00, 0x00};
  UINT8 buffer[16];
  // The fill pattern makes a write just past the ten allowed bytes visible at buffer[10].
  std::memset(buffer, 0xCC, sizeof(buffer));
  UINTN produced = 0;
  EXPECT_EQ(RawInflate(buffer, 10, stream, sizeof(stream), &produced), EFI_BUFFER_TOO_SMALL);
  // The bytes that fit are written and counted even though the call fails.
  EXPECT_EQ(produced, 10u);
  EXPECT_EQ(buffer[10], 0xCC);
  const UINT8 farBack[] = {0x4B, 0x04, 0x42, 0x00};  // a distance beyond the bytes produced
  // Following that distance would read in front of the buffer, so the stream is refused as corrupt
  // although there is still room for output.
  EXPECT_EQ(RawInflate(buffer, sizeof(buffer), farBack, sizeof(farBack), &produced), EFI_VOLUME_CORRUPTED);
}

}  // namespace
}  // namespace vexo::test
