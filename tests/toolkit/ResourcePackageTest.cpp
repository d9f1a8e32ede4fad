/*
 * Checks the resource package format from both ends, then the reader protocol that serves packages
 * out of firmware. The bytes built by TwoImagePackage feed everything: the format tests pass them,
 * whole or damaged, straight to host::FindResourceImage. The fixture instead wraps them in a raw
 * section of a freeform firmware file, installs that volume and the reader, and finds the reader
 * through LocateProtocol. From there a package has to be registered before its images can be
 * fetched.
 */
#include <gtest/gtest.h>

#include <uefi/ResourcePackage.h>

#include <cstring>
#include <vector>

#include "PlatformFixture.h"
#include "fv/FirmwareVolumeProtocols.h"
#include "fwbuild/fv/FvWriter.h"
#include "fwbuild/fv/SectionWriter.h"
#include "fwbuild/image/ResourcePackageWriter.h"
#include "resource/ResourcePackageReader.h"

using namespace vexo;
using namespace vexo::test;

namespace {

constexpr EFI_GUID kPackage = {0x9a9a9a9a, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
// Differs from kPackage only in the first field and is never put in the volume.
constexpr EFI_GUID kAbsent = {0x0b0b0b0b, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// Only the 8-byte signature is genuine; the rest is filler. Keep size above 8, or resize leaves no
// tag byte: size 33 gives 8 signature bytes and 25 tags.
fwbuild::Bytes FakePng(UINT8 tag, size_t size) {
  fwbuild::Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  png.resize(size, tag);
  return png;
}

// The two images differ in id, size and tag, so a lookup that returns the wrong one shows up in
// both the size and the last byte.
fwbuild::Bytes TwoImagePackage() {
  fwbuild::ResourcePackageBuilder builder;
  EXPECT_TRUE(builder.AddPng(2560, FakePng(0xA0, 33)));
  EXPECT_TRUE(builder.AddPng(2400, FakePng(0xB0, 20)));
  return *builder.Build();
}

TEST(ResourcePackageFormat, WriterAndReaderAgree) {
  fwbuild::ResourcePackageBuilder builder;
  EXPECT_FALSE(builder.AddPng(1, {1, 2, 3}));                 // not a PNG
  EXPECT_TRUE(builder.AddPng(1, FakePng(1, 9)));
  EXPECT_FALSE(builder.AddPng(1, FakePng(2, 9)));             // the id is taken
  const fwbuild::Bytes package = TwoImagePackage();
  for (auto [id, tag, size] : {std::tuple{2560, 0xA0, 33}, std::tuple{2400, 0xB0, 20}}) {
    const UINT8 *blob = nullptr;
    size_t blobSize = 0;
    ASSERT_TRUE(host::FindResourceImage(package.data(), package.size(), (UINT16)id, &blob, &blobSize));
    EXPECT_EQ(blobSize, (size_t)size);
    EXPECT_EQ(blob[size - 1], tag);
  }
  const UINT8 *blob = nullptr;
  size_t blobSize = 0;
  // 2561 is next to an id that exists, so the match has to be exact.
  EXPECT_FALSE(host::FindResourceImage(package.data(), package.size(), 2561, &blob, &blobSize));
}

TEST(ResourcePackageFormat, DamagedPackagesAreRefused) {
  const fwbuild::Bytes good = TwoImagePackage();
  // Gives a writable 32-bit field of the first table entry, which follows the header directly;
  // field is a byte offset within that entry.
  auto entry = [](fwbuild::Bytes &p, size_t field) -> UINT32 & {
    return *reinterpret_cast<UINT32 *>(p.data() + sizeof(RESOURCE_PACKAGE_HEADER) + field);
  };
  struct Case {
    const char *what;
    void (*damage)(fwbuild::Bytes &);
  };
  // The bytes 0xFF, 0x0F at 6 and 7 read little-endian as 4095 entries, far more than the package
  // holds.
  const Case cases[] = {
      {"signature", [](fwbuild::Bytes &p) { p[0] ^= 1; }},
      {"version", [](fwbuild::Bytes &p) { p[4] = 9; }},
      {"truncated", [](fwbuild::Bytes &p) { p.pop_back(); }},
      {"header only", [](fwbuild::Bytes &p) { p.resize(10); }},
      {"entries past the end", [](fwbuild::Bytes &p) { p[6] = 0xFF; p[7] = 0x0F; }},
      {"package size", [](fwbuild::Bytes &p) { *reinterpret_cast<UINT32 *>(&p[8]) = 0xFFFFFFF0; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a new copy, so one refusal can't be caused by the previous damage.
    fwbuild::Bytes damaged = good;
    c.damage(damaged);
    const UINT8 *blob = nullptr;
    size_t size = 0;
    EXPECT_FALSE(host::FindResourceImage(damaged.data(), damaged.size(), 2560, &blob, &size));
  }
  // The first entry's blob pointing into the table, past the end, or of no size.
  for (auto [field, value] : {std::pair{4, 0u}, std::pair{4, 0xFFFFFFF0u}, std::pair{8, 0u}, std::pair{8, 0x7FFFFFFFu}}) {
    SCOPED_TRACE(field);
    fwbuild::Bytes damaged = good;
    // 0xFFFFFFF0 also probes overflow: adding the blob's 33 bytes in 32 bits wraps to 17, which
    // would look like an end inside the package.
    entry(damaged, field) = value;
    const UINT8 *blob = nullptr;
    size_t size = 0;
    EXPECT_FALSE(host::FindResourceImage(damaged.data(), damaged.size(), 2560, &blob, &size));
  }
}

class ResourceReader : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    fwbuild::FvBuilder fv(fwbuild::FvOptions{});
    fwbuild::Bytes run;
    fwbuild::AppendSection(run, fwbuild::MakeRawSection(TwoImagePackage()));
    fv.AddFile({kPackage, EFI_FV_FILETYPE_FREEFORM, run});
    EFI_HANDLE volume = nullptr;
    // A fatal failure here makes gtest skip the test body, so reader isn't used while null.
    ASSERT_EQ(host::InstallFirmwareVolume(platform(), *fv.Build(), &volume), EFI_SUCCESS);
    ASSERT_EQ(host::InstallResourcePackageReader(platform()), EFI_SUCCESS);
    VOID *iface = nullptr;
    EFI_GUID guid = RESOURCE_PACKAGE_READER_PROTOCOL_GUID;
    ASSERT_EQ(bs()->LocateProtocol(&guid, nullptr, &iface), EFI_SUCCESS);
    reader = static_cast<RESOURCE_PACKAGE_READER_PROTOCOL *>(iface);
  }
  RESOURCE_PACKAGE_READER_PROTOCOL *reader = nullptr;
};

TEST_F(ResourceReader, ServesAPackageOnlyWhileItIsRegistered) {
  VOID *bytes = nullptr;
  UINTN size = 0;
  // The file is already in the volume, yet nothing is served before registration.
  EXPECT_EQ(reader->GetImage(&kPackage, 2560, &bytes, &size), EFI_NOT_FOUND);
  EXPECT_EQ(reader->RegisterPackage(&kAbsent), EFI_NOT_FOUND);
  ASSERT_EQ(reader->RegisterPackage(&kPackage), EFI_SUCCESS);
  ASSERT_EQ(reader->GetImage(&kPackage, 2560, &bytes, &size), EFI_SUCCESS);
  EXPECT_EQ(size, 33u);
  EXPECT_EQ(static_cast<UINT8 *>(bytes)[32], 0xA0);
  EXPECT_EQ(reader->GetImage(&kPackage, 2561, &bytes, &size), EFI_NOT_FOUND);
  EXPECT_EQ(reader->GetImage(&kAbsent, 2560, &bytes, &size), EFI_NOT_FOUND);

  // Frame 15 of the run starting at 2385 is image 2400, whatever the caller calls its group.
  ASSERT_EQ(reader->GetIndexedImage(&kPackage, 2400, 28, 15, &bytes, &size), EFI_SUCCESS);
  EXPECT_EQ(size, 20u);
  // Index 30 exceeds the 28 passed with it, and is reported as a bad argument, not as a missing
  // image.
  EXPECT_EQ(reader->GetIndexedImage(&kPackage, 2400, 28, 30, &bytes, &size), EFI_INVALID_PARAMETER);

  EXPECT_EQ(reader->UnregisterPackage(&kPackage), EFI_SUCCESS);
  EXPECT_EQ(reader->GetImage(&kPackage, 2560, &bytes, &size), EFI_NOT_FOUND);
  EXPECT_EQ(reader->UnregisterPackage(&kPackage), EFI_NOT_FOUND);
  // Unregistering leaves the file in the volume, so the same package can be registered again.
  ASSERT_EQ(reader->RegisterPackage(&kPackage), EFI_SUCCESS);
  EXPECT_EQ(reader->GetImage(&kPackage, 2560, &bytes, &size), EFI_SUCCESS);
}

}  // namespace
