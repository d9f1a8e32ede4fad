// A downloaded archive of a real update image (made by fwbuild, zipped by python3's zipfile):
// unzipped and CRC-checked, accepted by the update image check, and copied under its safe name
// only to the USB drives that hang off a PCI USB controller, replacing an older file whole.
#include "update/UpdateWorld.h"

#include "net/ChildProcess.h"
#include "update/net/HttpSession.h"

#include <cstring>

namespace vexo::test {
namespace {

// Device path nodes: ACPI, PCI, USB, SATA and the end.
Bytes Node(UINT8 type, UINT8 subType, UINT8 length) {
  Bytes node(length, 0);
  node[0] = type;
  node[1] = subType;
  node[2] = length;
  return node;
}
Bytes PathOf(std::initializer_list<Bytes> nodes) {
  Bytes path;
  for (const Bytes &node : nodes) path.insert(path.end(), node.begin(), node.end());
  const Bytes end = Node(0x7F, 0xFF, 4);
  path.insert(path.end(), end.begin(), end.end());
  return path;
}
const Bytes kAcpi = Node(2, 1, 12), kPci = Node(1, 1, 6), kUsb = Node(3, 5, 6), kSata = Node(3, 18, 10);

class DownloadCopyTest : public UpdateWorld {
 protected:
  void TearDown() override {
    ReleaseHttpSession(session_);
    UpdateWorld::TearDown();
  }

  // The archive of Image under EntryName, as the download leaves it in the session.
  void Downloaded(const Bytes &image, const std::string &entryName) {
    WriteHostFile(TempDir() / "image.cap", image);
    const std::string command = "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED); "
                                "z.write(sys.argv[2], sys.argv[3]); z.close()\" '" +
                                (TempDir() / "a.zip").string() + "' '" + (TempDir() / "image.cap").string() + "' '" +
                                entryName + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Bytes archive = ReadHostFile(TempDir() / "a.zip");
    NetHttpProtocol http = MakeNetHttpProtocol();
    http.ImageHandle = gImageHandle;
    EFI_IPv4_ADDRESS station{}, mask{};
    ASSERT_EQ(HTTPInit(&http, &session_, &station, &mask), EFI_SUCCESS);
    session_->Archive = (UINT8 *)AllocateZeroPool(archive.size());
    std::memcpy(session_->Archive, archive.data(), archive.size());
    session_->zipRomSize = archive.size();
  }

  HttpSession *session_ = nullptr;
};

TEST_F(DownloadCopyTest, TheUnzippedImageIsAcceptedAndCopiedToUsbDrivesOnly) {
  if (!host::FindProgram("python3")) GTEST_SKIP() << "python3 is not installed: no ZIP files to read";
  const Bytes image = *fwbuild::BuildUpdateImage(Plan());
  ASSERT_NO_FATAL_FAILURE(Downloaded(image, "..\\EFI\\BOOT\\K1 0410.CAP"));
  ASSERT_EQ(UnzipRom(session_), EFI_SUCCESS);
  ASSERT_EQ(session_->RomSize, image.size());
  EXPECT_EQ(CheckFirmwareImage(session_->Rom, (UINTN)session_->RomSize), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(gStg2BackupFileNames1.FileName), u"\\K1_0410.CAP");

  struct Volume {
    const char *what;
    Bytes path;
    bool copied;
    std::filesystem::path folder;
  } volumes[] = {
      {"stick on the controller", PathOf({kAcpi, kPci, kUsb}), true, {}},
      {"stick behind a hub", PathOf({kAcpi, kPci, kUsb, kUsb}), true, {}},
      {"stick behind a PCI bridge", PathOf({kAcpi, kPci, kPci, kUsb}), false, {}},
      {"SATA disk", PathOf({kAcpi, kPci, kSata}), false, {}},
  };
  for (Volume &v : volumes) {
    v.folder = NewFolder();
    WriteHostFile(v.folder / "K1_0410.CAP", Bytes(image.size() + 5000, 0xEE));  // an older, longer file
    InstallVolume(v.folder, v.path);
  }
  CopyFileToUSB(session_, TRUE);
  for (const Volume &v : volumes) {
    SCOPED_TRACE(v.what);
    const Bytes written = ReadHostFile(v.folder / "K1_0410.CAP");
    if (v.copied) {
      EXPECT_EQ(written, image);
    } else {
      EXPECT_EQ(written.size(), image.size() + 5000);
    }
    EXPECT_FALSE(std::filesystem::exists(v.folder / "EFI"));
  }
}

}  // namespace
}  // namespace vexo::test
