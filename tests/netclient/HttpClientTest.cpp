// The HTTP client against python3's http.server (HTTP/1.1, keep-alive) through the host TCP4:
// the board's index and a ZIP archive made by python's zipfile, fetched one after the other on
// one connection through NetHttpProtocol and NetDownloadProtocol, unzipped and CRC-checked.
#include "NetClientWorld.h"

#include "support/net/PeerProcess.h"

#include "engine/core/Memory.h"
#include "update/net/HttpSession.h"
#include "update/net/UpdateIndex.h"

#include <fstream>
#include <iterator>

namespace vexo::test {
namespace {

const EFI_IPv4_ADDRESS kServer = host::Ipv4(192, 0, 2, 80);
const EFI_IPv4_ADDRESS kMask = host::Ipv4(255, 255, 255, 0);
constexpr char kIndexPath[] = "/pub/VEXO/mb/idx/AM4/private/KYX-Q770-NOVA-MARINE.idx";

class HttpClientTest : public NetClientWorld {
 protected:
  void SetUp() override {
    NetClientWorld::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be tested again here
    // before the fixture is used.
    if (IsSkipped()) return;
    http_ = MakeNetHttpProtocol();
    http_.ImageHandle = Agent();
    download_ = MakeNetDownloadProtocol();
  }
  void TearDown() override {
    // Released before the base TearDown resets the driver's globals. AddressTexts and skipped
    // tests arrive here without having connected, so session_ may be null.
    ReleaseHttpSession(session_);
    NetClientWorld::TearDown();
  }

  // The server's folder: the index naming 407, 410 and 409, and the archive of release 410.
  void ServeFolder(bool ourServer = false) {
    const auto www = TempDir() / "www";
    std::filesystem::create_directories(www / "pub/VEXO/mb/idx/AM4/private");
    std::filesystem::create_directories(www / "pub/bios");
    // The newest release stands between two older ones, so taking simply the first or the last
    // record would fail the tests. Its version is also set off by a tab where the others have a
    // space.
    std::ofstream(www / "pub/VEXO/mb/idx/AM4/private/KYX-Q770-NOVA-MARINE.idx", std::ios::binary)
        << "<version> 407\r\n<release-date> 02/03/2025\r\n<path> \\pub\\bios\\K1-0407.zip\r\n"
           "<version>\t410\r\n<release-date> 24/08/2026\r\n<path> \\pub\\bios\\K1-0410.zip\r\n"
           "<version> 409\r\n<release-date> 01/05/2026\r\n<path> \\pub\\bios\\K1-0409.zip\r\n";
    const std::string script = (TempDir() / "zip.py").string();
    // The fixed seed keeps the content the same from run to run. 50000 random bytes hardly
    // compress, while 30000 times the 7 bytes of the text compress very well, so the 260000 bytes
    // exercise both kinds of deflate data.
    std::ofstream(script) << "import zipfile, random, sys\n"
                             "random.seed(3)\n"
                             "data = bytes(random.getrandbits(8) for _ in range(50000)) + b'volume ' * 30000\n"
                             "open(sys.argv[1] + '.raw', 'wb').write(data)\n"
                             "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                             "    z.writestr('K1-0410.CAP', data)\n";
    const std::string archive = (www / "pub/bios/K1-0410.zip").string();
    ASSERT_EQ(std::system(("python3 '" + script + "' '" + archive + "'").c_str()), 0);
    std::ifstream raw(archive + ".raw", std::ios::binary);
    image_.assign(std::istreambuf_iterator<char>(raw), {});

    const UINT16 port = FreeLoopbackPort();
    std::string why;
    std::vector<std::string> args = {"-m", "http.server", "--bind", "127.0.0.1", "--protocol", "HTTP/1.1",
                                     "--directory", www.string(), std::to_string(port)};
    // Replaces the whole argument list: python3 then runs the project's own server script, whose
    // answers the tests steer with a word in the query string.
    if (ourServer) args = {VEXO_UPDATE_SERVER, www.string(), std::to_string(port)};
    peer_ = PeerProcess::Start({"python3", args, "", (TempDir() / "http.log").string()}, &why);
    ASSERT_NE(peer_, nullptr) << why;
    // A started process is not yet a listening one; without this wait the first connection could
    // be refused.
    ASSERT_TRUE(WaitForTcpListener(port, std::chrono::seconds(10))) << "http.server did not come up";
    ASSERT_EQ(network().Map().Add({kServer, kHttpPort}, {host::Ipv4(127, 0, 0, 1), port}), EFI_SUCCESS);
  }

  // HTTPInit hands the session back through session_, and both tables must carry it before they
  // are used. gServerAddress is set ahead of HTTPConnect because the call itself is given no
  // server address.
  void Connect() {
    EFI_IPv4_ADDRESS station = host::Ipv4(192, 0, 2, 10), mask = kMask;
    ASSERT_EQ(http_.HTTPInit(&http_, &session_, &station, &mask), EFI_SUCCESS);
    http_.Session = session_;
    download_.Session = session_;
    gServerAddress = kServer;
    ASSERT_EQ(http_.HTTPConnect(&http_, Nic(0), nullptr, session_), EFI_SUCCESS);
  }

  // A fresh session and connection (the last one released).
  void Reconnect() {
    ReleaseHttpSession(session_);
    // Cleared so that, if HTTPInit fails in Connect, TearDown does not release the old session a
    // second time.
    session_ = nullptr;
    Connect();
  }

  NetHttpProtocol http_{};
  NetDownloadProtocol download_{};
  HttpSession *session_ = nullptr;
  std::unique_ptr<PeerProcess> peer_;
  std::vector<UINT8> image_;
};

TEST_F(HttpClientTest, IndexThenArchiveOverOneConnectionGiveTheNewestImage) {
  VEXO_REQUIRE_PEER("python3");
  // An ASSERT inside a helper leaves only the helper, so this wrapper is what stops the test when
  // the setup fails.
  ASSERT_NO_FATAL_FAILURE(ServeFolder());
  ASSERT_NO_FATAL_FAILURE(Connect());
  // Kept to compare after the download: the same child handle shows that the transport was not
  // rebuilt between the two requests.
  const EFI_HANDLE child = session_->Transport->ChildHandle;

  ASSERT_EQ(http_.GET_Idx(&http_, session_, "update1.vexo.test", kIndexPath), EFI_SUCCESS);
  ASSERT_NE(session_->IdexDataptr, nullptr);
  EXPECT_EQ(session_->IdexDataptr->Version, 410u);
  // The index path is split at its last backslash: \pub\bios\K1-0410.zip gives this folder,
  // without a trailing backslash, and the name K1-0410.zip.
  EXPECT_EQ(std::u16string(session_->IdexDataptr->ROMPath), u"\\pub\\bios");
  EXPECT_EQ(std::u16string(session_->IdexDataptr->Name), u"K1-0410.zip");
  EXPECT_EQ(session_->IdexDataptr->Day, 24);
  EXPECT_EQ(session_->IndexRecordCount, 3u);

  UINT8 *image = nullptr;
  UINTN size = 0;
  ASSERT_EQ(download_.Download_File(&download_, "update1.vexo.test", "/pub/bios/K1-0410.zip", TRUE, FALSE, &image,
                                    &size),
            EFI_SUCCESS);
  // The size is that of the unpacked entry, 260000 bytes, not of the archive that was transferred.
  ASSERT_EQ(size, image_.size());
  EXPECT_EQ(std::memcmp(image, image_.data(), size), 0);
  // The name comes from the entry inside the archive, not from the requested K1-0410.zip.
  EXPECT_EQ(std::u16string(session_->outFileName), u"K1-0410.CAP");
  EXPECT_EQ(std::u16string(gStg2BackupFileNames1.FileName), u"\\K1-0410.CAP");
  EXPECT_TRUE(Logged("Check CRC32 ok!!"));
  // Both requests went over the first connection, and the counters are back at 0.
  EXPECT_EQ(session_->Transport->ChildHandle, child);
  EXPECT_FALSE(Logged("HTTP reconnect"));
  // Both start at 1 so that the zeros expected below prove the call wrote them.
  UINT64 expected = 1, received = 1;
  EXPECT_EQ(download_.GetDownloadProgress(&download_, &expected, &received), EFI_SUCCESS);
  EXPECT_EQ(expected, 0u);
  EXPECT_EQ(received, 0u);
}

TEST_F(HttpClientTest, AMissingFileIsRefusedAndTheEarlierDownloadStays) {
  VEXO_REQUIRE_PEER("python3");
  ASSERT_NO_FATAL_FAILURE(ServeFolder());
  ASSERT_NO_FATAL_FAILURE(Connect());
  // The caller may pass null for both results; the image is then reached through the session's Rom
  // and RomSize.
  ASSERT_EQ(download_.Download_File(&download_, "update1.vexo.test", "/pub/bios/K1-0410.zip", TRUE, FALSE, nullptr,
                                    nullptr),
            EFI_SUCCESS);
  UINT8 *const rom = session_->Rom;
  EXPECT_EQ(download_.Download_File(&download_, "update1.vexo.test", "/pub/bios/K1-0999.zip", TRUE, FALSE, nullptr,
                                    nullptr),
            kHttpFailed);
  // The same pointer and size show that the refused download neither replaced nor dropped the
  // stored image.
  EXPECT_EQ(session_->Rom, rom);
  EXPECT_EQ(session_->RomSize, image_.size());
  // The refused answer's body is still on that connection: the next request takes a new one.
  EXPECT_FALSE(Logged("HTTP reconnect"));
  ASSERT_EQ(http_.GET_Idx(&http_, session_, "update1.vexo.test", kIndexPath), EFI_SUCCESS);
  EXPECT_TRUE(Logged("HTTP reconnect"));
  EXPECT_EQ(session_->IdexDataptr->Version, 410u);
}

TEST_F(HttpClientTest, TheWaysAnUpdateServerMayAnswer) {
  VEXO_REQUIRE_PEER("python3");
  ASSERT_NO_FATAL_FAILURE(ServeFolder(true));
  const std::string index = std::string(kIndexPath);
  // substr(1) drops the leading slash; joined as an absolute path, the index would replace the
  // temporary folder instead of being placed under it.
  std::ifstream file(TempDir() / "www" / index.substr(1), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), {});
  struct Case {
    const char *mode;
    EFI_STATUS status;
    size_t size;  // of the body handed on
  } cases[] = {
      {"", EFI_SUCCESS, text.size()},        {"split", EFI_SUCCESS, text.size()},
      {"lower", EFI_SUCCESS, text.size()},   {"nolength", EFI_SUCCESS, text.size()},
      {"empty", EFI_SUCCESS, 0},             {"gzip", EFI_SUCCESS, text.size()},
      {"chunked", kHttpFailed, 0},           {"huge", kHttpFailed, 0},
      {"missing", kHttpFailed, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    // A fresh connection for each mode keeps leftovers of one answer, such as an unread body, out
    // of the next case.
    ASSERT_NO_FATAL_FAILURE(Reconnect());
    const std::string path = std::string(c.mode) == "missing" ? "/nothing.idx" : index + "?" + c.mode;
    UINT8 *body = nullptr;
    // Starts at 1 so that the "empty" case proves a size of 0 was really stored.
    UINTN size = 1;
    EXPECT_EQ(download_.Download_File(&download_, "update1.vexo.test", path.c_str(), FALSE, FALSE, &body, &size),
              c.status);
    if (c.status != EFI_SUCCESS) continue;
    ASSERT_EQ(size, c.size);
    // With an empty body there is nothing to compare, and the pointer is not relied on.
    if (size != 0) {
      EXPECT_EQ(std::string((const char *)body, size), text);
    }
  }
}

TEST_F(HttpClientTest, AServerThatClosesAfterTheBodyIsAskedAgainOnANewConnection) {
  VEXO_REQUIRE_PEER("python3");
  ASSERT_NO_FATAL_FAILURE(ServeFolder(true));
  ASSERT_NO_FATAL_FAILURE(Connect());
  const std::string index = std::string(kIndexPath) + "?close";
  ASSERT_EQ(http_.GET_Idx(&http_, session_, "update1.vexo.test", index.c_str()), EFI_SUCCESS);
  EXPECT_EQ(session_->IdexDataptr->Version, 410u);
  // The server has closed: the download goes over a new connection.
  ASSERT_EQ(download_.Download_File(&download_, "update1.vexo.test", "/pub/bios/K1-0410.zip?gzip", TRUE, FALSE,
                                    nullptr, nullptr),
            EFI_SUCCESS);
  EXPECT_TRUE(Logged("HTTP reconnect"));
  // Asserted before the memcmp, which reads this many bytes from the session's buffer.
  ASSERT_EQ(session_->RomSize, image_.size());
  EXPECT_EQ(std::memcmp(session_->Rom, image_.data(), image_.size()), 0);
}

TEST_F(HttpClientTest, AddressTexts) {
  struct Case {
    const char16_t *text;
    bool address;
    // Used only when address is true; for refused texts the expected bytes are the preset ones.
    UINT8 bytes[4];
  } cases[] = {
      {u"10.0.0.1", true, {10, 0, 0, 1}},     {u" 10.0.0.1\r", true, {10, 0, 0, 1}},
      {u"\t192.168.1.254 ", true, {192, 168, 1, 254}},
      {u"10.0.0.256", false, {}},             {u"10.0.0", false, {}},
      {u"1234.0.0.1", false, {}},             {u"0010.0.0.1", false, {}},
      {u"10.0.0.1x", false, {}},              {u"10..0.1", false, {}},
      {u"", false, {}},                       {u"10.0.0.1.5", false, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    EFI_IPv4_ADDRESS address = host::Ipv4(9, 9, 9, 9);
    // The status is success for refused texts too, so a caller can tell them only by the address
    // staying unchanged.
    EXPECT_EQ(StrToIPv4Address(c.text, &address), EFI_SUCCESS);
    const UINT8 *want = c.address ? c.bytes : (const UINT8 *)"\x09\x09\x09\x09";
    EXPECT_EQ(std::memcmp(address.Addr, want, 4), 0);
  }
}

}  // namespace
}  // namespace vexo::test
