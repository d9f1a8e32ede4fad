// LoadImage of images named by device paths: files of a USB volume over a host folder, and
// devices that serve files through Load File or Load File 2.
#include "PlatformFixture.h"
#include "SecureBootWorld.h"

#include "lib/DevicePathLib.h"
#include "fwbuild/image/HostImageWriter.h"
#include "fwbuild/image/ImageSigning.h"
#include "platform/host/fv/HostEntryRegistry.h"
#include "platform/host/fv/HostImageLoader.h"
#include "storage/Storage.h"

#include <uefi/LoadFile.h>
#include <uefi/LoadedImage.h>

#include <filesystem>
#include <fstream>

namespace vexo::fwtest {
namespace {

using Bytes = std::vector<UINT8>;

// What the started image saw.
struct StartLog {
  // Goes up as the entry point is entered, so a test can tell an image that never ran (0) from one
  // that ran once (1).
  int calls = 0;
  EFI_HANDLE device = nullptr;
  // Copied by value while the image runs. The pointers inside still refer to memory this log does
  // not own, which is why the file path is duplicated into filePath.
  EFI_LOADED_IMAGE_PROTOCOL loaded{};
  Bytes filePath;
};
StartLog gStart;

// Entry point behind the name "test-device-app". It copies its own loaded-image data into gStart,
// because a started image has no other way to hand results to the test body. The count is raised
// before the protocol lookup, so a failed lookup still shows as a call.
EFI_STATUS EFIAPI DeviceAppEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE *st) {
  ++gStart.calls;
  EFI_GUID guid = EFI_LOADED_IMAGE_PROTOCOL_GUID;
  EFI_LOADED_IMAGE_PROTOCOL *li = nullptr;
  if (st->BootServices->HandleProtocol(image, &guid, (VOID **)&li) != EFI_SUCCESS) return EFI_DEVICE_ERROR;
  gStart.loaded = *li;
  gStart.filePath = DuplicateDevicePath(li->FilePath);
  return EFI_SUCCESS;
}

// Appends one file path node per name, in the given order and without joining the names. An empty
// devicePath gives the file nodes alone, which is the form expected in the image's FilePath.
Bytes Concat(const Bytes &devicePath, const std::vector<const char16_t *> &names) {
  Bytes path = devicePath;
  for (const char16_t *name : names) {
    Bytes node = FileDevicePath(name);
    path = AppendDevicePathNode(AsDevicePath(path), AsDevicePath(node));
  }
  return path;
}

class DeviceImageLoad : public test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    // The log is a global and would otherwise carry the previous test's results into this one.
    gStart = {};
    host::RegisterHostEntryPoint("test-device-app", DeviceAppEntry);
    // With the test key trusted, signed_ passes verification while app_, the same image without a
    // signature, is refused. The refusal tests depend on this difference.
    test::TrustTestDbKey(platform());
    // core_ receives the handle that Load passes as the parent image, so it has to be filled
    // before any test loads something.
    ASSERT_EQ(host::InstallHostImageServices(platform(), {}, &core_), EFI_SUCCESS);

    app_ = *fwbuild::BuildHostImage("test-device-app", fwbuild::HostImageKind::Application);
    signed_ = *fwbuild::SignImage(app_, test::TestDbKey());
    folder_ = TempDir() / "usb";
    // Three kinds of content are put on the volume: a signed image, the same image unsigned, and
    // two bytes of text that are no image at all.
    WriteFile("EFI/VEXO/APP.EFI", signed_);
    WriteFile("EFI/VEXO/RAW.EFI", app_);
    WriteFile("EFI/VEXO/NOTES.TXT", Bytes{'h', 'i'});
    ASSERT_EQ(host::MountHostFolder(platform(), folder_.string(), host::DevicePathKind::Usb, 1, &usb_), EFI_SUCCESS);
    EFI_GUID pathGuid = EFI_DEVICE_PATH_PROTOCOL_GUID;
    EFI_DEVICE_PATH_PROTOCOL *partition = nullptr;
    ASSERT_EQ(bs()->HandleProtocol(usb_.partition, &pathGuid, (VOID **)&partition), EFI_SUCCESS);
    // Tests build full paths by appending file nodes to this copy of the partition's device path.
    volumePath_ = DuplicateDevicePath(partition);
  }

  // Creates the missing parent folders first, since opening a stream does not. The temporary
  // stream is closed at the end of the statement, so the bytes are written out before the folder
  // is mounted.
  void WriteFile(const std::string &relative, const Bytes &bytes) {
    std::filesystem::path file = folder_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
  }

  EFI_STATUS Load(BOOLEAN bootPolicy, const Bytes &path, EFI_HANDLE *handle) {
    *handle = &handle;  // LoadImage must clear it on failure
    // The source buffer is null with size 0, which forces LoadImage to fetch the image through the
    // device path.
    return bs()->LoadImage(bootPolicy, core_, (EFI_DEVICE_PATH_PROTOCOL *)path.data(), nullptr, 0, handle);
  }

  EFI_HANDLE core_ = nullptr;
  Bytes app_, signed_;
  std::filesystem::path folder_;
  host::MountedVolume usb_;
  Bytes volumePath_;
};

TEST_F(DeviceImageLoad, SignedFileOnUsbStartsWithTheVolumeAndItsFilePath) {
  Bytes full = Concat(volumePath_, {u"\\EFI\\VEXO\\APP.EFI"});
  EFI_HANDLE image = nullptr;
  ASSERT_EQ(Load(TRUE, full, &image), EFI_SUCCESS);
  // LoadImage has to close the file it opened once the bytes are read.
  EXPECT_EQ(usb_.fileSystem->OpenFileCount(), 0u);

  EFI_GUID pathGuid = EFI_LOADED_IMAGE_DEVICE_PATH_PROTOCOL_GUID;
  EFI_DEVICE_PATH_PROTOCOL *loadedPath = nullptr;
  ASSERT_EQ(bs()->HandleProtocol(image, &pathGuid, (VOID **)&loadedPath), EFI_SUCCESS);
  // The whole path, volume included, is published on the image handle, whereas FilePath in the
  // loaded-image protocol holds just the part after the device. Both forms are checked in this
  // test.
  EXPECT_TRUE(DevicePathEqual(loadedPath, AsDevicePath(full)));

  ASSERT_EQ(bs()->StartImage(image, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_EQ(gStart.calls, 1);
  EXPECT_EQ(gStart.loaded.DeviceHandle, usb_.partition);
  EXPECT_EQ(gStart.loaded.ParentHandle, core_);
  // The size counts the complete signed file, signature included, and not the smaller unsigned
  // image.
  EXPECT_EQ(gStart.loaded.ImageSize, signed_.size());
  EXPECT_EQ(gStart.loaded.ImageCodeType, EfiLoaderCode);
  EXPECT_EQ(gStart.filePath, FileDevicePath(u"\\EFI\\VEXO\\APP.EFI"));
}

// A path may spread one file name over several nodes. The loader must insert a separator where
// neither side has one, collapse doubled ones, and ignore case: "\EFI\" followed by "\VEXO" and
// "\APP.EFI" names the same file as the single-node form.
TEST_F(DeviceImageLoad, FileNamesSplitOverSeveralNodesAreJoined) {
  struct Case {
    const char *what;
    std::vector<const char16_t *> nodes;
  } cases[] = {
      {"folder, file", {u"\\EFI\\VEXO", u"APP.EFI"}},
      {"separator ends the first", {u"\\EFI\\", u"VEXO\\APP.EFI"}},
      {"separators on both sides", {u"\\EFI\\", u"\\VEXO", u"\\APP.EFI"}},
      {"three nodes, other case", {u"\\EFI", u"VEXO", u"app.efi"}},
  };
  for (const Case &c : cases) {
    gStart = {};
    Bytes full = Concat(volumePath_, c.nodes);
    EFI_HANDLE image = nullptr;
    ASSERT_EQ(Load(FALSE, full, &image), EFI_SUCCESS) << c.what;
    ASSERT_EQ(bs()->StartImage(image, nullptr, nullptr), EFI_SUCCESS);
    EXPECT_EQ(gStart.loaded.DeviceHandle, usb_.partition);
    EXPECT_EQ(gStart.filePath, Concat({}, c.nodes));  // the nodes as given
  }
}

TEST_F(DeviceImageLoad, RefusedOrMissingFilesGetNoHandle) {
  // The node length is stored as two bytes, low byte first, so the structure's size goes into the
  // first one. The node is well formed; what makes the path unusable is that its type is not a
  // file path.
  VENDOR_DEVICE_PATH vendor{{HARDWARE_DEVICE_PATH, HW_VENDOR_DP, {sizeof(VENDOR_DEVICE_PATH), 0}}, {1, 2, 3, {4}}};
  Bytes notAFile = AppendDevicePathNode(AsDevicePath(volumePath_), &vendor.Header);
  struct Case {
    const char *what;
    BOOLEAN bootPolicy;
    Bytes path;
    EFI_STATUS expected;
  } cases[] = {
      {"unsigned", TRUE, Concat(volumePath_, {u"\\EFI\\VEXO\\RAW.EFI"}), EFI_SECURITY_VIOLATION},
      {"missing file", TRUE, Concat(volumePath_, {u"\\EFI\\VEXO\\NONE.EFI"}), EFI_NOT_FOUND},
      {"missing folder", FALSE, Concat(volumePath_, {u"\\EFI\\NONE", u"APP.EFI"}), EFI_NOT_FOUND},
      {"a folder", FALSE, Concat(volumePath_, {u"\\EFI\\VEXO"}), EFI_NOT_FOUND},
      {"not an image", FALSE, Concat(volumePath_, {u"\\EFI\\VEXO\\NOTES.TXT"}), EFI_LOAD_ERROR},
      // The boot manager picks the removable-media file itself.
      {"volume alone", TRUE, volumePath_, EFI_NOT_FOUND},
      {"node after the volume is no file path", FALSE, notAFile, EFI_NOT_FOUND},
      {"leaves the volume", FALSE, Concat(volumePath_, {u"\\..\\variables.store"}), EFI_ACCESS_DENIED},
  };
  // Each refusal must also leave the handle cleared and no file open, including cases where the
  // file was read before it was rejected, such as the unsigned image.
  for (const Case &c : cases) {
    EFI_HANDLE image = nullptr;
    EXPECT_EQ(Load(c.bootPolicy, c.path, &image), c.expected) << c.what;
    EXPECT_EQ(image, nullptr) << c.what;
    EXPECT_EQ(usb_.fileSystem->OpenFileCount(), 0u) << c.what;
  }
  // Nothing here calls StartImage, so a count above 0 would mean that loading alone ran the image.
  EXPECT_EQ(gStart.calls, 0);
}

// A network-like device serving files through Load File and Load File 2.
struct FakeLoadFile {
  // Must stay the first member: FakeLoad gets a pointer to the protocol and casts it back to the
  // whole FakeLoadFile.
  EFI_LOAD_FILE_PROTOCOL protocol;
  const char *name;
  // Not owned. A test can point it at another image between loads, as is done to switch from the
  // signed to the unsigned one.
  const Bytes *image;
  // EFI_SUCCESS serves the image; an error code is returned as it is, before any size or data is
  // given.
  EFI_STATUS failure;
};
struct LoadFileCall {
  const char *name = nullptr;
  BOOLEAN bootPolicy = FALSE;
  Bytes filePath;
};
// Global because the protocol callback has no access to the fixture. SetUp does not clear it, so a
// test clears it before counting calls.
std::vector<LoadFileCall> gLoadFileCalls;

// Serves both protocols; the name in the instance tells the log which one was used. It follows the
// usual two-step contract: a buffer that is too small yields the needed size and
// EFI_BUFFER_TOO_SMALL, and a second call with enough room gets the data. Calls are logged before
// any failure is returned.
EFI_STATUS EFIAPI FakeLoad(EFI_LOAD_FILE_PROTOCOL *This, EFI_DEVICE_PATH_PROTOCOL *filePath, BOOLEAN bootPolicy,
                           UINTN *bufferSize, VOID *buffer) {
  auto *self = (FakeLoadFile *)This;
  gLoadFileCalls.push_back({self->name, bootPolicy, DuplicateDevicePath(filePath)});
  if (EFI_ERROR(self->failure)) return self->failure;
  if (*bufferSize < self->image->size()) {
    *bufferSize = self->image->size();
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(buffer, self->image->data(), self->image->size());
  *bufferSize = self->image->size();
  return EFI_SUCCESS;
}

TEST_F(DeviceImageLoad, WithoutAFileSystemLoadFileServesBootsAndLoadFile2TheRest) {
  VENDOR_DEVICE_PATH vendor{{HARDWARE_DEVICE_PATH, HW_VENDOR_DP, {sizeof(VENDOR_DEVICE_PATH), 0}}, {9, 9, 9, {9}}};
  Bytes devicePath = AppendDevicePathNode(nullptr, &vendor.Header);
  FakeLoadFile lf{{FakeLoad}, "LoadFile", &signed_, EFI_SUCCESS};
  FakeLoadFile lf2{{FakeLoad}, "LoadFile2", &signed_, EFI_SUCCESS};
  // The first call creates the handle and the next two add their protocols to it, so the path and
  // both loaders belong to one device. The protocol data is the vector's own storage, so
  // devicePath must stay alive and unchanged during the test.
  EFI_HANDLE device = InstallFakeProtocol(EFI_DEVICE_PATH_PROTOCOL_GUID, devicePath.data());
  InstallFakeProtocol(EFI_LOAD_FILE_PROTOCOL_GUID, &lf.protocol, device);
  InstallFakeProtocol(EFI_LOAD_FILE2_PROTOCOL_GUID, &lf2.protocol, device);
  Bytes full = Concat(devicePath, {u"\\net\\app.efi"});

  struct Case {
    BOOLEAN bootPolicy;
    const char *served;
  } cases[] = {{TRUE, "LoadFile"}, {FALSE, "LoadFile2"}};
  for (const Case &c : cases) {
    gLoadFileCalls.clear();
    gStart = {};
    EFI_HANDLE image = nullptr;
    ASSERT_EQ(Load(c.bootPolicy, full, &image), EFI_SUCCESS) << c.served;
    ASSERT_EQ(gLoadFileCalls.size(), 2u);  // the size, then the data
    for (const LoadFileCall &call : gLoadFileCalls) {
      EXPECT_STREQ(call.name, c.served);
      EXPECT_EQ(call.bootPolicy, c.bootPolicy);
      // The device receives just the part of the path that follows its own nodes.
      EXPECT_EQ(call.filePath, FileDevicePath(u"\\net\\app.efi"));
    }
    ASSERT_EQ(bs()->StartImage(image, nullptr, nullptr), EFI_SUCCESS);
    EXPECT_EQ(gStart.loaded.DeviceHandle, device);
    EXPECT_EQ(gStart.filePath, FileDevicePath(u"\\net\\app.efi"));
  }

  // The device's failure is LoadImage's; an unsigned image is refused like any outside image.
  lf.failure = EFI_NO_MEDIA;
  EFI_HANDLE image = nullptr;
  // A TRUE boot policy goes to lf, whose error must come through unchanged. The FALSE load below
  // goes to lf2, so each change reaches the intended loader.
  EXPECT_EQ(Load(TRUE, full, &image), EFI_NO_MEDIA);
  EXPECT_EQ(image, nullptr);
  lf2.image = &app_;
  EXPECT_EQ(Load(FALSE, full, &image), EFI_SECURITY_VIOLATION);
  EXPECT_EQ(image, nullptr);
}

TEST_F(DeviceImageLoad, LoadFile2AloneDoesNotServeABootSelection) {
  VENDOR_DEVICE_PATH vendor{{HARDWARE_DEVICE_PATH, HW_VENDOR_DP, {sizeof(VENDOR_DEVICE_PATH), 0}}, {8, 8, 8, {8}}};
  Bytes devicePath = AppendDevicePathNode(nullptr, &vendor.Header);
  FakeLoadFile lf2{{FakeLoad}, "LoadFile2", &signed_, EFI_SUCCESS};
  EFI_HANDLE device = InstallFakeProtocol(EFI_DEVICE_PATH_PROTOCOL_GUID, devicePath.data());
  InstallFakeProtocol(EFI_LOAD_FILE2_PROTOCOL_GUID, &lf2.protocol, device);
  gLoadFileCalls.clear();
  EFI_HANDLE image = nullptr;
  // The path ends at the device, with no file node. The boot request must fail without even asking
  // Load File 2, while the same path loads with a FALSE policy.
  EXPECT_EQ(Load(TRUE, devicePath, &image), EFI_NOT_FOUND);
  EXPECT_TRUE(gLoadFileCalls.empty());
  EXPECT_EQ(Load(FALSE, devicePath, &image), EFI_SUCCESS);
  EXPECT_EQ(bs()->UnloadImage(image), EFI_SUCCESS);
}

}  // namespace
}  // namespace vexo::fwtest
