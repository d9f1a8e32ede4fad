// The signing tools firmware engineers use against ours: an image signed with sbsign loads
// under Secure Boot, and sbverify accepts what fwbuild signs. Skipped when sbsigntool is not
// installed (./vexo installs it).
#include "PlatformFixture.h"
#include "SecureBootWorld.h"

#include "fwbuild/image/HostImageWriter.h"
#include "fwbuild/image/ImageSigning.h"
#include "platform/host/fv/HostEntryRegistry.h"
#include "platform/host/fv/HostImageLoader.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vexo::fwtest {
namespace {

using fwbuild::Bytes;

// Counts calls of the entry point. It sits at namespace scope because a UEFI entry point is a
// plain function that gets no test object; SetUp sets it back to zero for each test.
int gStarts = 0;
EFI_STATUS EFIAPI CountingEntry(EFI_HANDLE, EFI_SYSTEM_TABLE *) {
  ++gStarts;
  return EFI_SUCCESS;
}

// The shell exits with 0 when it can resolve the name. The name goes into the command unquoted, so
// pass a plain tool name.
bool HaveTool(const char *name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

class SigningTools : public test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    // The string must match the one App() hands to BuildHostImage, since it ties the built image
    // to CountingEntry.
    host::RegisterHostEntryPoint("test-tool-signed", CountingEntry);
    gStarts = 0;
    // The tools read PEM files, so key and certificate go to disk. Both come from TestDbKey, the
    // key that SignImage also uses below.
    keyPath_ = Write("db.key", fwbuild::PrivateKeyPem(test::TestDbKey()));
    certPath_ = Write("db.crt", fwbuild::CertificatePem(test::TestDbKey().certificate));
  }
  std::string Write(const std::string &name, const std::string &text) { return Write(name, Bytes(text.begin(), text.end())); }
  std::string Write(const std::string &name, const Bytes &bytes) {
    const std::string path = (TempDir() / name).string();
    // The stream is a temporary, destroyed at the end of this statement. The file is therefore
    // flushed and closed before a tool is given its path.
    std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    return path;
  }
  // The command's exit status, its output kept out of the test log.
  static int Run(const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()); }
  Bytes App() { return *fwbuild::BuildHostImage("test-tool-signed", fwbuild::HostImageKind::Application); }

  std::string keyPath_, certPath_;
};

TEST_F(SigningTools, AnImageSignedWithSbsignLoadsUnderSecureBoot) {
  if (!HaveTool("sbsign")) GTEST_SKIP() << "sbsign is not installed (Debian package sbsigntool)";
  const std::string in = Write("app.efi", App()), out = (TempDir() / "app.signed.efi").string();
  // Quotes keep each path one shell argument. The test stops here on failure, because the output
  // file read next would not exist.
  ASSERT_EQ(Run("sbsign --key '" + keyPath_ + "' --cert '" + certPath_ + "' --output '" + out + "' '" + in + "'"), 0);
  std::ifstream file(out, std::ios::binary);
  // The extra parentheses around the first iterator stop C++ from parsing this line as a function
  // declaration.
  const Bytes image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

  test::TrustTestDbKey(platform());
  EFI_HANDLE core = nullptr, handle = nullptr;
  // The returned core handle is the parent image that LoadImage needs below.
  ASSERT_EQ(host::InstallHostImageServices(platform(), {}, &core), EFI_SUCCESS);
  ASSERT_EQ(bs()->LoadImage(FALSE, core, nullptr, (VOID *)image.data(), image.size(), &handle), EFI_SUCCESS);
  EXPECT_EQ(bs()->StartImage(handle, nullptr, nullptr), EFI_SUCCESS);
  // One start in total: loading alone must not run the entry point.
  EXPECT_EQ(gStarts, 1);
}

TEST_F(SigningTools, SbverifyAcceptsWhatFwbuildSignsWithTheRightCertificateOnly) {
  if (!HaveTool("sbverify")) GTEST_SKIP() << "sbverify is not installed (Debian package sbsigntool)";
  const std::string image = Write("fw.signed.efi", *fwbuild::SignImage(App(), test::TestDbKey()));
  EXPECT_EQ(Run("sbverify --cert '" + certPath_ + "' '" + image + "'"), 0);
  // A second, unrelated key shows that sbverify really compares certificates. Without it, a tool
  // that accepted any signed image would pass too.
  const fwbuild::SigningKey other = *fwbuild::GenerateSigningKey("Other", fwbuild::SigningKeyType::EcP256);
  const std::string otherCert = Write("other.crt", fwbuild::CertificatePem(other.certificate));
  EXPECT_NE(Run("sbverify --cert '" + otherCert + "' '" + image + "'"), 0);
}

}  // namespace
}  // namespace vexo::fwtest
