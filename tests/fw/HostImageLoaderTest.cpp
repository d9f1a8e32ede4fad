// LoadImage, StartImage, Exit and UnloadImage for host images, and the verification policy.
#include "FvTestFiles.h"
#include "PlatformFixture.h"
#include "SecureBootWorld.h"

#include "fwbuild/image/HostImageWriter.h"
#include "fwbuild/image/ImageSigning.h"
#include "platform/host/fv/AuthenticodeHash.h"
#include "platform/host/fv/FirmwareVolumeProtocols.h"
#include "platform/host/fv/HostEntryRegistry.h"
#include "platform/host/fv/HostImageLoader.h"

#include <uefi/ImageAuthentication.h>
#include <uefi/LoadedImage.h>

namespace vexo::fwtest {
namespace {

// What the entry points saw, reset per test.
struct EntryLog {
  int calls = 0;
  EFI_HANDLE image = nullptr;
  // A copy, not a pointer: an application's protocol is gone once StartImage returns, and the
  // tests look at it after that.
  EFI_LOADED_IMAGE_PROTOCOL loaded{};
  // Holds the first path node and the 4 bytes after it, where the end node is expected.
  std::vector<UINT8> filePath;
  std::u16string options;
};
// Global because an entry point receives just the image handle and the system table, with no room
// for a context pointer. SetUp clears it.
EntryLog gLog;

EFI_STATUS EFIAPI RecordingEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE *st) {
  ++gLog.calls;
  gLog.image = image;
  EFI_GUID guid = EFI_LOADED_IMAGE_PROTOCOL_GUID;
  EFI_LOADED_IMAGE_PROTOCOL *li = nullptr;
  // A failure here comes back as the entry's own status, so the test sees it without an assertion
  // in the entry point.
  if (st->BootServices->HandleProtocol(image, &guid, (VOID **)&li) != EFI_SUCCESS) return EFI_DEVICE_ERROR;
  gLog.loaded = *li;
  if (li->FilePath) {
    auto *p = (const UINT8 *)li->FilePath;
    // The node length counts the node's own header. The extra 4 bytes take in an end node; a path
    // of several nodes would be cut after the first.
    gLog.filePath.assign(p, p + DevicePathNodeLength(li->FilePath) + 4);
  }
  // LoadOptionsSize is in bytes and the string wants a count of UTF-16 units, so 4 bytes give 2
  // characters. No terminator is needed.
  if (li->LoadOptions) gLog.options.assign((const char16_t *)li->LoadOptions, li->LoadOptionsSize / 2);
  return EFI_SUCCESS;
}

// A separate function puts one more frame between Exit and StartImage, so Exit has to unwind past
// more than the entry point itself.
void ExitFromDeepInside(EFI_HANDLE image, EFI_SYSTEM_TABLE *st) {
  CHAR16 *data = nullptr;
  // Exit data must come from pool, because whoever called StartImage receives the buffer and
  // releases it with FreePool.
  st->BootServices->AllocatePool(EfiBootServicesData, sizeof(u"bye"), (VOID **)&data);
  std::memcpy(data, u"bye", sizeof(u"bye"));
  // The size is in bytes with the terminator: 4 units of 2 bytes make 8.
  st->BootServices->Exit(image, EFI_ABORTED, sizeof(u"bye"), data);
  ADD_FAILURE() << "Exit returned";
}

EFI_STATUS EFIAPI ExitingEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE *st) {
  ++gLog.calls;
  ExitFromDeepInside(image, st);
  // Differs from the EFI_ABORTED given to Exit, so the two ways out cannot be mistaken for each
  // other in the status StartImage returns.
  return EFI_SUCCESS;
}

class HostImageLoaderTest : public test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    gLog = {};
    // An image carries the name of its entry, not code, and LoadImage looks that name up. Both
    // names therefore have to be registered before a test loads anything.
    host::RegisterHostEntryPoint("test-recording", RecordingEntry);
    host::RegisterHostEntryPoint("test-exiting", ExitingEntry);
    // Makes the key used by Signed() trusted, so the tests that start images get past verification
    // with the default policy.
    test::TrustTestDbKey(platform());
    // The empty options select the default verification policy. The handle returned in core_
    // becomes the parent of the images loaded from memory.
    ASSERT_EQ(host::InstallHostImageServices(platform(), {}, &core_), EFI_SUCCESS);
  }

  EFI_STATUS LoadFromMemory(const Bytes &image, EFI_HANDLE *handle) {
    // Passes no device path, so the image comes purely from the buffer. The cast drops const only
    // because LoadImage takes a plain VOID pointer.
    return bs()->LoadImage(FALSE, core_, nullptr, (VOID *)image.data(), image.size(), handle);
  }
  Bytes App(const char *entry) { return *fwbuild::BuildHostImage(entry, fwbuild::HostImageKind::Application); }
  Bytes Signed(const Bytes &image) { return *fwbuild::SignImage(image, test::TestDbKey()); }

  EFI_HANDLE core_ = nullptr;
};

// Where the signed test image keeps its certificate table (directory entry 4).
constexpr UINTN kCertDirectoryOffset = sizeof(EFI_IMAGE_DOS_HEADER) + 4 + sizeof(EFI_IMAGE_FILE_HEADER) +
                                       offsetof(EFI_IMAGE_OPTIONAL_HEADER64, DataDirectory) + 4 * 8;

TEST_F(HostImageLoaderTest, SecureBootLoadsWhatDbSignedAndRefusesTheRest) {
  const Bytes unsignedApp = App("test-recording");
  const Bytes signedApp = Signed(unsignedApp);
  const fwbuild::SigningKey other = *fwbuild::GenerateSigningKey("Other", fwbuild::SigningKeyType::EcP256);
  host::PeImageLayout layout;
  std::string why;
  host::Sha256Digest digest;
  ASSERT_EQ(host::ReadPeImageLayout(signedApp, &layout, &why), EFI_SUCCESS);
  // This digest also holds for the unsigned image, since the Authenticode hash leaves out what
  // signing adds. The cases below use it for both.
  ASSERT_EQ(host::AuthenticodeSha256(signedApp, layout, &digest, &why), EFI_SUCCESS);
  EFI_IMAGE_DATA_DIRECTORY table;
  std::memcpy(&table, signedApp.data() + kCertDirectoryOffset, sizeof(table));
  // Confirms the computed directory offset before the damaged copies are made with it. A wrong
  // offset would patch some other header field, and the cases would fail for other reasons.
  ASSERT_EQ(table.VirtualAddress, layout.certTableOffset);

  Bytes flipped = signedApp;
  flipped[0x200 + 0x100] ^= 0x01;  // a padding byte of the marker section: the entry still resolves
  Bytes tablePastEnd = signedApp;
  // Grows the size in the directory by 0x1000 and adds no bytes, so the table starts inside the
  // file but ends past it.
  const EFI_IMAGE_DATA_DIRECTORY longer = {table.VirtualAddress, table.Size + 0x1000};
  std::memcpy(tablePastEnd.data() + kCertDirectoryOffset, &longer, sizeof(longer));
  Bytes entryPastTable = signedApp;
  // The entry's length is its first field, so the first 4 bytes of the table are replaced. The
  // value is also close to the 32-bit limit: added to an offset of 0x400 in 32-bit arithmetic it
  // would wrap to 0x3F0 and look small.
  const UINT32 hugeEntry = 0xFFFFFFF0;
  std::memcpy(entryPastTable.data() + table.VirtualAddress, &hugeEntry, sizeof(hugeEntry));

  // The same signature in the other entry form UEFI defines: WIN_CERT_TYPE_EFI_GUID, PKCS#7 type.
  WIN_CERTIFICATE pkcsEntry;
  std::memcpy(&pkcsEntry, signedApp.data() + table.VirtualAddress, sizeof(pkcsEntry));
  // Keeps everything in front of the table and builds a new table behind it.
  Bytes guidForm(signedApp.begin(), signedApp.begin() + table.VirtualAddress);
  const WIN_CERTIFICATE_UEFI_GUID guidEntry = {
      {(UINT32)(sizeof(WIN_CERTIFICATE_UEFI_GUID) + pkcsEntry.dwLength - sizeof(pkcsEntry)), WIN_CERT_REVISION_2_0,
       WIN_CERT_TYPE_EFI_GUID},
      EFI_CERT_TYPE_PKCS7_GUID};
  fwbuild::AppendValue(guidForm, guidEntry);
  const UINT8 *der = signedApp.data() + table.VirtualAddress + sizeof(pkcsEntry);
  // The old length counts its own header, so that header's size is taken off to get the length of
  // the PKCS#7 data. The data is copied unchanged, and only the header around it differs.
  guidForm.insert(guidForm.end(), der, der + pkcsEntry.dwLength - sizeof(pkcsEntry));
  // Padding comes after the entry's length has been fixed, so it counts in the directory's size
  // below but not in the entry.
  fwbuild::PadTo(guidForm, 8);
  const EFI_IMAGE_DATA_DIRECTORY guidTable = {table.VirtualAddress, (UINT32)(guidForm.size() - table.VirtualAddress)};
  // The table has a new size, so the directory must follow. The signature still matches, because
  // neither the directory entry nor the table is part of the signed hash.
  std::memcpy(guidForm.data() + kCertDirectoryOffset, &guidTable, sizeof(guidTable));

  const Bytes db = test::SignatureListOf(EFI_CERT_X509_GUID, test::TestDbKey().certificate);
  // The same list is used in two roles: in dbx it bars the signed image, and in db it admits the
  // unsigned one.
  const Bytes hashList = test::SignatureListOf(EFI_CERT_SHA256_GUID, digest);
  struct Case {
    const char *what;
    Bytes image;
    bool secureBoot;
    // Contents of the two signature databases for this case. The signer-in-dbx case puts one
    // certificate in both and expects a refusal, so dbx must win over db.
    Bytes db, dbx;
    // A match in dbx gives EFI_ACCESS_DENIED, and other failures to verify give
    // EFI_SECURITY_VIOLATION. The last two cases are not about trust: the bytes are no PE image,
    // or the entry name is unknown.
    EFI_STATUS expected;
    // Text that must appear among the status codes, or null where no message is checked. It tells
    // apart cases that share a status.
    const char *reason;
  } cases[] = {
      {"unsigned, Secure Boot off", unsignedApp, false, db, {}, EFI_SUCCESS, nullptr},
      {"unsigned, Secure Boot on", unsignedApp, true, db, {}, EFI_SECURITY_VIOLATION, "it is not signed"},
      {"signed by the db key", signedApp, true, db, {}, EFI_SUCCESS, nullptr},
      {"signed by the db key, GUID entry", guidForm, true, db, {}, EFI_SUCCESS, nullptr},
      {"signed by another key", *fwbuild::SignImage(unsignedApp, other), true, db, {}, EFI_SECURITY_VIOLATION,
       "no certificate in db signed it"},
      {"its hash in dbx", signedApp, true, db, hashList, EFI_ACCESS_DENIED, "its hash is in dbx"},
      {"its signer in dbx", signedApp, true, db, db, EFI_ACCESS_DENIED, "signed by a certificate in dbx"},
      {"a section byte flipped after signing", flipped, true, db, {}, EFI_SECURITY_VIOLATION, "changed after signing"},
      {"certificate table past the file", tablePastEnd, true, db, {}, EFI_SECURITY_VIOLATION,
       "runs past the end of the file"},
      {"certificate entry past the table", entryPastTable, true, db, {}, EFI_SECURITY_VIOLATION,
       "runs past the certificate table"},
      {"unsigned, its hash in db", unsignedApp, true, test::SignatureListOf(EFI_CERT_SHA256_GUID, digest), {},
       EFI_SUCCESS, nullptr},
      {"not a PE", Text("garbage that is not an image"), true, db, {}, EFI_LOAD_ERROR, nullptr},
      {"unregistered entry", Signed(App("no-such-entry")), true, db, {}, EFI_UNSUPPORTED, nullptr},
  };
  for (const Case &c : cases) {
    test::TurnOnSecureBoot(platform(), c.db, c.dbx, c.secureBoot);
    // Without this, a message left by an earlier case could satisfy the check for the reason.
    platform().StatusCodes().Clear();
    // The loader keeps an exact-size copy: ASan reports any read past the image.
    EFI_HANDLE handle = &handle;
    EXPECT_EQ(LoadFromMemory(c.image, &handle), c.expected) << c.what;
    // The handle starts out non-null, so this also shows that a refused load sets it to null
    // instead of leaving it untouched.
    EXPECT_EQ(handle != nullptr, c.expected == EFI_SUCCESS) << c.what;
    if (c.reason != nullptr) {
      EXPECT_TRUE(platform().StatusCodes().Contains(c.reason)) << c.what;
    }
    if (handle != nullptr) {
      // Unloads the image before the next case changes the databases, and shows that an image
      // which was never started can be unloaded.
      EXPECT_EQ(bs()->UnloadImage(handle), EFI_SUCCESS);
    }
  }
  EXPECT_EQ(gLog.calls, 0);  // nothing ran while loading
}

TEST_F(HostImageLoaderTest, APluggedPolicyDecides) {
  struct AcceptAll : host::ImageVerificationPolicy {
    // Accepts whatever it is given, so a load that succeeds with it owes nothing to a signature.
    EFI_STATUS Verify(std::span<const UINT8>, const EFI_DEVICE_PATH_PROTOCOL *) override { return EFI_SUCCESS; }
  };
  // SetUp has already installed the services with the default policy, so the platform is restarted
  // before they are installed again with this one.
  Reboot();
  host::HostImageOptions options;
  options.policy = std::make_unique<AcceptAll>();
  // The options own the policy through a unique_ptr, so they have to be moved in.
  ASSERT_EQ(host::InstallHostImageServices(platform(), std::move(options), &core_), EFI_SUCCESS);
  EFI_HANDLE handle = nullptr;
  // App() gives an unsigned image, and the plugged policy is what lets it through.
  ASSERT_EQ(LoadFromMemory(App("test-recording"), &handle), EFI_SUCCESS);
  EXPECT_EQ(bs()->StartImage(handle, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_EQ(gLog.calls, 1);
}

TEST_F(HostImageLoaderTest, StartRunsTheEntryWithItsLoadedImageAndUnloadsAnApplication) {
  EFI_HANDLE handle = nullptr;
  ASSERT_EQ(LoadFromMemory(Signed(App("test-recording")), &handle), EFI_SUCCESS);
  EFI_GUID guid = EFI_LOADED_IMAGE_PROTOCOL_GUID;
  EFI_LOADED_IMAGE_PROTOCOL *li = nullptr;
  ASSERT_EQ(bs()->HandleProtocol(handle, &guid, (VOID **)&li), EFI_SUCCESS);
  // Static storage keeps the text alive for as long as the image may read it, since LoadOptions is
  // a bare pointer.
  static const char16_t kOptions[] = u"-v";
  li->LoadOptions = (VOID *)kOptions;
  // Two characters of 2 bytes each, without the terminator. The entry has to rely on this size,
  // not on a closing zero.
  li->LoadOptionsSize = 4;

  // Options are set between LoadImage and StartImage: the protocol exists once the image is
  // loaded, and the entry reads it when it runs.
  ASSERT_EQ(bs()->StartImage(handle, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_EQ(gLog.calls, 1);
  EXPECT_EQ(gLog.image, handle);
  EXPECT_EQ(gLog.loaded.ParentHandle, core_);
  EXPECT_EQ(gLog.loaded.SystemTable, st());
  // Applications are marked as loader code; the driver test further down expects boot services
  // code.
  EXPECT_EQ(gLog.loaded.ImageCodeType, EfiLoaderCode);
  EXPECT_EQ(gLog.options, u"-v");
  EXPECT_NE(bs()->HandleProtocol(handle, &guid, (VOID **)&li), EFI_SUCCESS);  // the application is gone
  // StartImage already unloaded the application, so its handle no longer names an image.
  EXPECT_EQ(bs()->StartImage(handle, nullptr, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F(HostImageLoaderTest, ExitUnwindsToStartImageWithStatusAndData) {
  EFI_HANDLE handle = nullptr;
  ASSERT_EQ(LoadFromMemory(Signed(App("test-exiting")), &handle), EFI_SUCCESS);
  UINTN size = 0;
  CHAR16 *data = nullptr;
  // The status is the one passed to Exit, not the EFI_SUCCESS at the end of the entry point.
  EXPECT_EQ(bs()->StartImage(handle, &size, &data), EFI_ABORTED);
  EXPECT_EQ(gLog.calls, 1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, sizeof(u"bye"));
  EXPECT_EQ(std::u16string(data), u"bye");
  // The buffer now belongs to the caller of StartImage, which has to free it.
  bs()->FreePool(data);

  // Exit of an image that was loaded but never started unloads it.
  ASSERT_EQ(LoadFromMemory(Signed(App("test-exiting")), &handle), EFI_SUCCESS);
  // No StartImage call is active for this image, so there is nothing to unwind to and Exit returns
  // to its caller.
  EXPECT_EQ(bs()->Exit(handle, EFI_SUCCESS, 0, nullptr), EFI_SUCCESS);
  EXPECT_EQ(bs()->UnloadImage(handle), EFI_INVALID_PARAMETER);
}

TEST_F(HostImageLoaderTest, DriverFileFromTheVolumeIsTrustedAndKnowsItsFilePath) {
  // Left unsigned on purpose: what admits the driver is that it comes from the firmware volume.
  Bytes driver = *fwbuild::BuildHostImage("test-recording", fwbuild::HostImageKind::BootServiceDriver);
  EFI_HANDLE fv = nullptr;
  ASSERT_EQ(host::InstallFirmwareVolume(platform(), TestVolume(true, driver), &fv), EFI_SUCCESS);
  // Starts with a value the entry never returns, so EFI_SUCCESS below must have been written by
  // the dispatch.
  EFI_STATUS entryStatus = EFI_NOT_STARTED;
  EFI_HANDLE image = nullptr;
  // Two results are kept apart: the return value says whether the file was found, loaded and
  // started, and entryStatus is what the driver's entry returned.
  ASSERT_EQ(host::DispatchDriverFile(platform(), fv, kDriverFile, &entryStatus, &image), EFI_SUCCESS);
  EXPECT_EQ(entryStatus, EFI_SUCCESS);
  EXPECT_EQ(gLog.calls, 1);
  EXPECT_EQ(gLog.loaded.DeviceHandle, fv);
  EXPECT_EQ(gLog.loaded.ImageCodeType, EfiBootServicesCode);
  // A file node of 4 header bytes and a 16-byte GUID makes 20, and the end node adds 4. The GUID
  // is therefore at offset 4 and the end node at 20.
  ASSERT_EQ(gLog.filePath.size(), 24u);
  EXPECT_EQ(gLog.filePath[0], MEDIA_DEVICE_PATH);
  EXPECT_EQ(gLog.filePath[1], MEDIA_PIWG_FW_FILE_DP);
  EXPECT_EQ(std::memcmp(&gLog.filePath[4], &kDriverFile, 16), 0);
  EXPECT_EQ(gLog.filePath[20], END_DEVICE_PATH_TYPE);

  // A started driver stays loaded; without an Unload routine it cannot be unloaded.
  EFI_GUID pathGuid = EFI_LOADED_IMAGE_DEVICE_PATH_PROTOCOL_GUID;
  EFI_DEVICE_PATH_PROTOCOL *full = nullptr;
  ASSERT_EQ(bs()->HandleProtocol(image, &pathGuid, (VOID **)&full), EFI_SUCCESS);
  // The full path begins with the volume's node, whereas FilePath in the loaded image protocol
  // begins with the file's node.
  EXPECT_EQ(full->SubType, MEDIA_PIWG_FW_VOL_DP);
  EXPECT_EQ(bs()->UnloadImage(image), EFI_UNSUPPORTED);

  constexpr EFI_GUID missing = {7, 7, 7, {7}};
  // The two output arguments are optional. A file name that is not in the volume is reported
  // through the return value.
  EXPECT_EQ(host::DispatchDriverFile(platform(), fv, missing), EFI_NOT_FOUND);
}

}  // namespace
}  // namespace vexo::fwtest
