// The internet update's download end to end: a real update image (made by fwbuild, zipped by
// python3's zipfile) and the board's index served by python3's http.server, fetched through
// NetHttpProtocol and NetDownloadProtocol over the host TCP4, unzipped and CRC-checked, accepted
// by the update image check, and copied under its safe name only to the USB drives that hang off
// a PCI USB controller, replacing an older file whole; and the update server folder the board
// build makes, served as it is.
#include "update/UpdateWorld.h"

#include "net/ChildProcess.h"
#include "net/HostNetwork.h"
#include "support/net/PeerProcess.h"
#include "update/net/HttpSession.h"
#include "update/net/NetGlobals.h"
#include "update/net/UpdateIndex.h"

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

  // The server's folder: the board's index naming release 410 and its archive of Image.
  void Serve(const Bytes &image, const std::string &entryName) {
    const auto www = TempDir() / "www";
    std::filesystem::create_directories(www / "pub/VEXO/mb/idx/AM4/private");
    std::filesystem::create_directories(www / "pub/bios");
    std::ofstream(www / "pub/VEXO/mb/idx/AM4/private/KYX-Q770-NOVA-MARINE.idx", std::ios::binary)
        << "<version> 409\r\n<release-date> 01/05/2026\r\n<path> \\pub\\bios\\K1-0409.zip\r\n"
           "<version> 410\r\n<release-date> 11/02/2026\r\n<path> \\pub\\bios\\K1-0410.zip\r\n";
    WriteHostFile(TempDir() / "image.cap", image);
    const std::string command = "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED); "
                                "z.write(sys.argv[2], sys.argv[3]); z.close()\" '" +
                                (www / "pub/bios/K1-0410.zip").string() + "' '" + (TempDir() / "image.cap").string() +
                                "' '" + entryName + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(ServeFolder(www));
  }

  // python3's http.server over the folder, reached at kServer through a host NIC.
  void ServeFolder(const std::filesystem::path &www) {
    const UINT16 port = FreeLoopbackPort();
    std::string why;
    peer_ = PeerProcess::Start({"python3",
                                {"-m", "http.server", "--bind", "127.0.0.1", "--protocol", "HTTP/1.1", "--directory",
                                 www.string(), std::to_string(port)},
                                "",
                                (TempDir() / "http.log").string()},
                               &why);
    ASSERT_NE(peer_, nullptr) << why;
    ASSERT_TRUE(WaitForTcpListener(port, std::chrono::seconds(10))) << "http.server did not come up";
    host::HostNetwork &network = host::AttachHostNetwork(platform());
    host::NicOptions nic;
    nic.mac[5] = 0x10;
    nic.stationAddress = host::Ipv4(192, 0, 2, 10);
    nic.subnetMask = host::Ipv4(255, 255, 255, 0);
    ASSERT_EQ(network.AddNic(nic, &nic_), EFI_SUCCESS);
    ASSERT_EQ(network.Map().Add({kServer, kHttpPort}, {host::Ipv4(127, 0, 0, 1), port}), EFI_SUCCESS);
  }

  // HTTPInit and HTTPConnect of a session to kServer.
  void Connect(NetHttpProtocol &http, NetDownloadProtocol &download) {
    http.ImageHandle = gImageHandle;
    EFI_IPv4_ADDRESS station = host::Ipv4(192, 0, 2, 10), mask = host::Ipv4(255, 255, 255, 0);
    ASSERT_EQ(http.HTTPInit(&http, &session_, &station, &mask), EFI_SUCCESS);
    http.Session = download.Session = session_;
    gServerAddress = kServer;
    ASSERT_EQ(http.HTTPConnect(&http, nic_, nullptr, session_), EFI_SUCCESS);
  }

  static constexpr EFI_IPv4_ADDRESS kServer = {{192, 0, 2, 80}};
  EFI_HANDLE nic_ = nullptr;
  std::unique_ptr<PeerProcess> peer_;
  HttpSession *session_ = nullptr;
};

TEST_F(DownloadCopyTest, TheNewestImageIsDownloadedCheckedAndCopiedToUsbDrivesOnly) {
  if (!host::FindProgram("python3")) GTEST_SKIP() << "python3 is not installed: no ZIP files to read";
  const Bytes image = *fwbuild::BuildUpdateImage(Plan());
  ASSERT_NO_FATAL_FAILURE(Serve(image, "..\\EFI\\BOOT\\K1 0410.CAP"));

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
  NetHttpProtocol http = MakeNetHttpProtocol();
  NetDownloadProtocol download = MakeNetDownloadProtocol();
  ASSERT_NO_FATAL_FAILURE(Connect(http, download));
  ASSERT_EQ(http.GET_Idx(&http, session_, "update1.vexo.test", "/pub/VEXO/mb/idx/AM4/private/KYX-Q770-NOVA-MARINE.idx"),
            EFI_SUCCESS);
  ASSERT_EQ(session_->IdexDataptr->Version, 410u);
  std::string path(session_->IdexDataptr->ROMPath, session_->IdexDataptr->ROMPath +
                                                        std::char_traits<char16_t>::length(session_->IdexDataptr->ROMPath));
  path += "/";
  path.append(session_->IdexDataptr->Name, session_->IdexDataptr->Name +
                                               std::char_traits<char16_t>::length(session_->IdexDataptr->Name));
  for (char &c : path) c = c == '\\' ? '/' : c;
  UINT8 *rom = nullptr;
  UINTN romSize = 0;
  ASSERT_EQ(download.Download_File(&download, "update1.vexo.test", path.c_str(), TRUE, TRUE, &rom, &romSize),
            EFI_SUCCESS);
  ASSERT_EQ(romSize, image.size());
  EXPECT_EQ(CheckFirmwareImage(rom, romSize), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(gStg2BackupFileNames1.FileName), u"\\K1_0410.CAP");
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

#ifdef VEXO_BOARD_UPDATE_SERVER
// The folder the board build makes for the demo update server, served as it is: both index
// folders name release 410, whose archive unzips to the board's sample update.
TEST_F(DownloadCopyTest, TheBoardsUpdateServerFolderGivesTheSampleUpdate) {
  if (!host::FindProgram("python3")) GTEST_SKIP() << "python3 is not installed: no HTTP server";
  ASSERT_NO_FATAL_FAILURE(ServeFolder(VEXO_BOARD_UPDATE_SERVER));
  const Bytes sample = ReadHostFile(VEXO_BOARD_SAMPLE_UPDATE);
  ASSERT_FALSE(sample.empty());
  NetHttpProtocol http = MakeNetHttpProtocol();
  NetDownloadProtocol download = MakeNetDownloadProtocol();
  ASSERT_NO_FATAL_FAILURE(Connect(http, download));
  for (const char *folder : {"/AM4/private/", "/Z2/"}) {
    SCOPED_TRACE(folder);
    const std::string index = std::string("/pub/VEXO/mb/idx") + folder + "KYX-Q770-NOVA-MARINE.idx";
    ASSERT_EQ(http.GET_Idx(&http, session_, "update1.vexo.test", index.c_str()), EFI_SUCCESS);
    ASSERT_EQ(session_->IdexDataptr->Version, 410u);
    EXPECT_EQ(std::u16string(session_->IdexDataptr->ROMPath), u"\\pub\\bios");
    EXPECT_EQ(std::u16string(session_->IdexDataptr->Name), u"Q770V410.zip");
    UINT8 *rom = nullptr;
    UINTN romSize = 0;
    ASSERT_EQ(download.Download_File(&download, "update1.vexo.test", "/pub/bios/Q770V410.zip", TRUE, FALSE, &rom,
                                     &romSize),
              EFI_SUCCESS);
    EXPECT_EQ(Bytes(rom, rom + romSize), sample);  // the download is the sample itself
  }
  // The sample's flash driver is signed with the board's db key: with the board's certificate in
  // db, as on the board, the check accepts the downloaded image.
  const Bytes certificateText = ReadHostFile(VEXO_BOARD_DB_CERT);
  const std::optional<Bytes> certificate = fwbuild::ReadCertificate(certificateText);
  ASSERT_TRUE(certificate.has_value());
  TurnOnSecureBoot(platform(), SignatureListOf(EFI_CERT_X509_GUID, *certificate));
  Bytes checked = sample;
  EXPECT_EQ(CheckFirmwareImage(checked.data(), checked.size()), EFI_SUCCESS);
}
#endif

}  // namespace
}  // namespace vexo::test
