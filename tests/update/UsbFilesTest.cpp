// The USB file layer over folder file systems installed with device paths the tests build.
#include <gtest/gtest.h>

#include <uefi/FileInfo.h>

#include "UpdateWorld.h"
#include "lib/Utf16.h"
#include "storage/DevicePathBuilder.h"
#include "update/files/DirectoryListing.h"
#include "update/files/UsbFiles.h"
#include "update/files/VolumePath.h"

namespace vexo::test {
namespace {

Bytes SataPath(UINT16 port) { return PathBuilder().PciRoot().Pci(0x11, 0).Sata(port).End(); }
Bytes UsbPath(UINT8 port) { return PathBuilder().PciRoot().Pci(0x14, 0).Usb(port).End(); }
// The CD-ROM media node comes after the USB node, so the path differs from a stick's only in what
// follows the port.
Bytes UsbCdromPath(UINT8 port) {
  return PathBuilder().PciRoot().Pci(0x14, 0).Usb(port).Node(MEDIA_DEVICE_PATH, MEDIA_CDROM_DP, CDROM_DEVICE_PATH{}).End();
}
// Here a SATA node comes before the USB node, so a check that merely looks for a USB node
// somewhere in the path would give the wrong answer.
Bytes SataThenUsbPath() { return PathBuilder().PciRoot().Pci(0x11, 0).Sata(0).Usb(1).End(); }

// A null name becomes the text "(null)", so a name that was never filled in fails its comparison
// instead of being read through a null pointer.
std::u16string Text(const CHAR16 *s) { return s ? std::u16string(s, StrLen16(s)) : u"(null)"; }

class UsbFilesTest : public UpdateWorld {};

TEST_F(UsbFilesTest, SataAndTwoUsbSticksGetTheirNamesAndUsbIndexes) {
  InstallVolume(NewFolder(), SataPath(0));
  InstallVolume(NewFolder(), UsbPath(1));
  InstallVolume(NewFolder(), UsbPath(2));
  ASSERT_EQ(BuildUsbVolumeList(), EFI_SUCCESS);
  const UsbVolumeList &list = gUsbVolumeList;
  ASSERT_EQ(list.VolumeCount, 3u);
  ASSERT_EQ(list.UsbVolumeCount, 2u);
  EXPECT_EQ(Text(list.VolumeNames[0]), u"fs0:\\");
  EXPECT_EQ(Text(list.VolumeNames[2]), u"fs2:\\");
  EXPECT_EQ(Text(list.VolumeSizedNames[0]), u"fs0:\\ [64 MB]");
  EXPECT_EQ(Text(list.UsbVolumeNames[0]), u"fs1:\\");
  EXPECT_EQ(Text(list.UsbVolumeNames[1]), u"fs2:\\");
  EXPECT_EQ(Text(list.UsbVolumeSizedNames[0]), u"fs0:\\ [USB 64 MB]");
  EXPECT_EQ(Text(list.UsbVolumeSizedNames[1]), u"fs1:\\ [USB 64 MB]");
  EXPECT_EQ(list.UsbVolumeIndex[0], 1u);
  EXPECT_EQ(list.UsbVolumeIndex[1], 2u);
  EXPECT_EQ(list.IsUsbVolume[0], 0);
  // TearDown frees the list once more, so FreeUsbVolumeList must also cope with a list that is
  // already cleared.
  EXPECT_EQ(FreeUsbVolumeList(), EFI_SUCCESS);
  EXPECT_EQ(gUsbVolumeList.VolumeCount, 0u);
  EXPECT_EQ(gUsbVolumeList.VolumeNames, nullptr);
}

TEST_F(UsbFilesTest, OnlyAUsbNodeBeforeAnyOtherMessagingNodeAndNoCdromMakesAUsbVolume) {
  struct Case {
    const char *what;
    Bytes path;
    UINT8 usb;
  };
  const Case cases[] = {
      {"USB stick", UsbPath(1), 1},
      {"USB CD-ROM drive", UsbCdromPath(2), 0},
      {"SATA first, then USB", SataThenUsbPath(), 0},
      {"SATA disk", SataPath(0), 0},
      {"no device path", {}, 0},
  };
  // Installing in table order lets index i of the volume list stand for cases[i] in the checks
  // below.
  for (const Case &c : cases) InstallVolume(NewFolder(), c.path);
  ASSERT_EQ(BuildUsbVolumeList(), EFI_SUCCESS);
  ASSERT_EQ(gUsbVolumeList.VolumeCount, std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(gUsbVolumeList.IsUsbVolume[i], cases[i].usb) << cases[i].what;
  }
  EXPECT_EQ(gUsbVolumeList.UsbVolumeCount, 1u);
}

TEST_F(UsbFilesTest, AVolumeWhoseRootCannotBeOpenedKeepsPlainNamesAndTheUsbCounterAdvances) {
  InstallVolume(NewFolder(), SataPath(0));
  InstallVolume(NewFolder(), UsbPath(1), /*failOpenVolume=*/true);
  InstallVolume(NewFolder(), UsbPath(2));
  ASSERT_EQ(BuildUsbVolumeList(), EFI_SUCCESS);
  const UsbVolumeList &list = gUsbVolumeList;
  ASSERT_EQ(list.UsbVolumeCount, 2u);
  EXPECT_EQ(Text(list.VolumeSizedNames[1]), u"fs1:\\");
  EXPECT_EQ(Text(list.UsbVolumeSizedNames[0]), u"fs1:\\");
  EXPECT_EQ(Text(list.UsbVolumeSizedNames[1]), u"fs1:\\ [USB 64 MB]");
  EXPECT_EQ(list.UsbVolumeIndex[1], 2u);
}

// With no volume installed the list stays empty, and both path functions return null for it rather
// than reaching into its arrays.
TEST_F(UsbFilesTest, NoFileSystemMeansUnsupported) {
  EXPECT_EQ(BuildUsbVolumeList(), EFI_UNSUPPORTED);
  EXPECT_EQ(gUsbVolumeList.VolumeCount, 0u);
  EXPECT_EQ(OpenFileByPath(&gUsbVolumeList, u"fs0:\\x", kFileModeRead), nullptr);
  EXPECT_EQ(ListDirectory(&gUsbVolumeList, u"fs0:\\", u".cap", u".CAP"), nullptr);
}

// The number is what stands between "fs" and the colon: a space before the digits is skipped, and
// no digits at all give 0. The largest UINT64 is still accepted, one more overflows to kNoVolume,
// and so does a path without a colon.
TEST_F(UsbFilesTest, VolumeNumbersOfPaths) {
  struct Case {
    const CHAR16 *path;
    UINT64 number;
  };
  const Case cases[] = {
      {u"fs12:\\x", 12},
      {u"fs 3:", 3},
      {u"fs:", 0},
      {u"fs99999999999999999999:\\", kNoVolume},   // twenty nines
      {u"fs18446744073709551615:\\", 18446744073709551615ull},
      {u"fs18446744073709551616:\\", kNoVolume},
      {u"fs4\\no-colon", kNoVolume},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ParseVolumeNumber(c.path), c.number) << Utf16ToUtf8(c.path);
  }
  EXPECT_EQ(ParseVolumeNumber(nullptr), kNoVolume);
}

TEST_F(UsbFilesTest, TrimCharacterRemovesBothRuns) {
  struct Case {
    std::u16string text;
    CHAR16 c;
    std::u16string trimmed;
  };
  const Case cases[] = {{u"ffsff", u'f', u"s"}, {u"xxx", u'x', u""}, {u"", u'x', u""}, {u"axa", u'x', u"axa"}};
  for (const Case &c : cases) {
    // TrimCharacter works in place, so each case gets its own writable copy. The u16string keeps
    // its old length after the trim, so the result is read up to its terminator through c_str():
    // "ffsff" trimmed of 'f' reads as "s", while the inner 'x' of "axa" stays.
    std::u16string buffer = c.text;
    TrimCharacter(buffer.data(), c.c);
    EXPECT_EQ(Text(buffer.c_str()), c.trimmed) << Utf16ToUtf8(c.text);
  }
}

// The two extensions are compared exactly, so "c.Cap" matches neither and is left out along with
// README. Folders pass whatever their name, which keeps ".." and "old", but "." is dropped.
TEST_F(UsbFilesTest, ListingKeepsFoldersAndBothCasesOfTheExtensionInFileSystemOrder) {
  std::filesystem::path root = NewFolder();
  std::filesystem::create_directories(root / "BIOS" / "old");
  for (const char *name : {"A.CAP", "b.cap", "c.Cap", "README"}) WriteHostFile(root / "BIOS" / name, Bytes(7, 1));
  InstallVolume(root, UsbPath(1));
  ASSERT_EQ(BuildUsbVolumeList(), EFI_SUCCESS);

  DirectoryListing *listing = ListDirectory(&gUsbVolumeList, u"fs0:\\BIOS", u".cap", u".CAP");
  ASSERT_NE(listing, nullptr);
  std::vector<std::u16string> names;
  for (UINT64 i = 0; i < listing->EntryCount; ++i) names.push_back(Text(listing->EntryNames[i]));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"..", u"A.CAP", u"b.cap", u"old"}));
  EXPECT_EQ(listing->IsDirectory[0], 1);
  EXPECT_EQ(listing->IsDirectory[1], 0);
  // Entry 1 is A.CAP with the 7 bytes written above; entry 3 is the folder "old", which reports
  // size 0.
  EXPECT_EQ(listing->FileSizes[1], 7u);
  EXPECT_EQ(listing->FileSizes[3], 0u);
  EXPECT_NE(listing->ModificationTimes[1].Year, 0);
  // The function takes the pointer's address so that it can also null the caller's pointer.
  FreeDirectoryListing(&listing);
  EXPECT_EQ(listing, nullptr);

  DirectoryListing *top = ListDirectory(&gUsbVolumeList, u"fs0:\\", u".cap", u".CAP");
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(top->EntryCount, 1u);  // the root has no "." or ".."
  EXPECT_EQ(Text(top->EntryNames[0]), u"BIOS");
  FreeDirectoryListing(&top);
  EXPECT_EQ(ListDirectory(&gUsbVolumeList, u"fs0:\\missing", u".cap", u".CAP"), nullptr);
}

// The refused paths name, in turn, a volume that is not there, a file without the backslash after
// the colon, a file that does not exist, and no volume at all.
TEST_F(UsbFilesTest, OpenFileByPathRefusesWhatNamesNoFile) {
  std::filesystem::path root = NewFolder();
  WriteHostFile(root / "a.bin", Bytes(3, 9));
  InstallVolume(root, UsbPath(1));
  ASSERT_EQ(BuildUsbVolumeList(), EFI_SUCCESS);
  for (const CHAR16 *path : {u"fs1:\\a.bin", u"fs0:a.bin", u"fs0:\\missing.bin", u"a.bin"}) {
    EXPECT_EQ(OpenFileByPath(&gUsbVolumeList, path, kFileModeRead), nullptr) << Utf16ToUtf8(path);
  }
  EFI_FILE_PROTOCOL *file = OpenFileByPath(&gUsbVolumeList, u"fs0:\\a.bin", kFileModeRead);
  ASSERT_NE(file, nullptr);
  file->Close(file);
}

TEST_F(UsbFilesTest, ReadWholeFileGrowsItsInfoBlockAndAnEmptyFileReadsZero) {
  std::filesystem::path root = NewFolder();
  Bytes data(5000);
  // Multiplying by 7 makes neighbouring bytes differ, so a shifted or repeated block would show up
  // in the comparison.
  for (size_t i = 0; i < data.size(); ++i) data[i] = (UINT8)(i * 7);
  WriteHostFile(root / "a-name-long-enough-to-need-a-bigger-info-block.bin", data);
  WriteHostFile(root / "empty.bin", {});
  InstallVolume(root, UsbPath(1));
  ASSERT_EQ(BuildUsbVolumeList(), EFI_SUCCESS);

  EFI_FILE_PROTOCOL *file =
      OpenFileByPath(&gUsbVolumeList, u"fs0:\\a-name-long-enough-to-need-a-bigger-info-block.bin", kFileModeRead);
  ASSERT_NE(file, nullptr);
  VOID *buffer = nullptr;
  UINTN size = 0;
  // The starting info size leaves only 4 bytes, two CHAR16, beyond the fixed part. The long file
  // name cannot fit, so the block has to grow before the file size can be read.
  EXPECT_EQ(ReadWholeFile(file, &buffer, &size, SIZE_OF_EFI_FILE_INFO + 4), data.size());
  ASSERT_EQ(size, data.size());
  EXPECT_EQ(Bytes((UINT8 *)buffer, (UINT8 *)buffer + size), data);
  // The buffer belongs to the caller, who must free it before the pointer is used for the next
  // read.
  FreeAndClear(&buffer);
  file->Close(file);

  EFI_FILE_PROTOCOL *empty = OpenFileByPath(&gUsbVolumeList, u"fs0:\\empty.bin", kFileModeRead);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(ReadWholeFile(empty, &buffer, &size, 0), 0u);
  EXPECT_EQ(buffer, nullptr);
  empty->Close(empty);
}

TEST_F(UsbFilesTest, AFileRewrittenShorterKeepsNoOldTail) {
  std::filesystem::path root = NewFolder();
  InstallVolume(root, UsbPath(1));
  ASSERT_EQ(BuildUsbVolumeList(), EFI_SUCCESS);
  // Opens, writes and closes the file in one go, so each call is a separate rewrite. The count
  // starts at 99, a value neither write should give, so a count that is never stored is noticed.
  auto write = [&](const Bytes &data) {
    EFI_FILE_PROTOCOL *file = OpenFileByPath(&gUsbVolumeList, u"fs0:\\PROFILE.CMO", kFileModeCreateReadWrite);
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return (UINTN)0;
    VOID *buffer = const_cast<UINT8 *>(data.data());
    UINTN written = 99;
    UINTN result = WriteWholeFile(file, &buffer, &written, data.size());
    EXPECT_EQ(written, result);
    file->Close(file);
    return result;
  };
  EXPECT_EQ(write(Bytes(100, 0xAA)), 100u);
  EXPECT_EQ(write(Bytes(10, 0x55)), 10u);
  // Overwriting in place without cutting the file would leave 90 bytes of 0xAA after the ten new
  // ones.
  EXPECT_EQ(ReadHostFile(root / "PROFILE.CMO"), Bytes(10, 0x55));

  EFI_FILE_PROTOCOL *file = OpenFileByPath(&gUsbVolumeList, u"fs0:\\PROFILE.CMO", kFileModeCreateReadWrite);
  ASSERT_NE(file, nullptr);
  UINTN written = 0;
  VOID *none = nullptr;
  UINT8 byte = 1;
  VOID *one = &byte;
  // A null buffer, a null count pointer and a null buffer pointer are each refused with 0 bytes
  // written, though the file itself is open for writing.
  EXPECT_EQ(WriteWholeFile(file, &none, &written, 1), 0u);
  EXPECT_EQ(WriteWholeFile(file, &one, nullptr, 1), 0u);
  EXPECT_EQ(WriteWholeFile(file, nullptr, &written, 1), 0u);
  file->Close(file);
}

}  // namespace
}  // namespace vexo::test
