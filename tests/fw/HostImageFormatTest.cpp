// Host images: the PE32+ writer against the host's bounded reader, and signing.
#include "fwbuild/image/HostImageWriter.h"
#include "fwbuild/image/ImageSigning.h"
#include "platform/host/fv/HostImageFormat.h"
#include "platform/host/fv/HostImageParser.h"

#include <gtest/gtest.h>

namespace vexo::fwtest {
namespace {

using fwbuild::Bytes;

TEST(HostImage, WriterOutputParsesWithItsEntryAndSubsystem) {
  for (auto kind : {fwbuild::HostImageKind::Application, fwbuild::HostImageKind::BootServiceDriver}) {
    Bytes image = *fwbuild::BuildHostImage("os-loader", kind);
    EXPECT_EQ(image[0], 'M');
    EXPECT_EQ(image[1], 'Z');
    host::HostImageInfo info;
    ASSERT_EQ(host::ParseHostImage(image, &info), EFI_SUCCESS);
    EXPECT_EQ(info.entryName, "os-loader");
    EXPECT_EQ(info.subsystem, (UINT16)kind);
    EXPECT_EQ(image.size() % 0x200, 0u);
  }
  EXPECT_FALSE(fwbuild::BuildHostImage("", fwbuild::HostImageKind::Application));
  EXPECT_FALSE(fwbuild::BuildHostImage(std::string(300, 'x'), fwbuild::HostImageKind::Application));
}

TEST(HostImage, ReaderRefusesMalformedAndForeignImages) {
  const Bytes good = *fwbuild::BuildHostImage("entry", fwbuild::HostImageKind::Application);
  constexpr UINTN nt = 0x40, coff = nt + 4, opt = coff + 20, sec = opt + 240;
  struct Case {
    const char *what;
    UINTN offset;
    std::vector<UINT8> bytes;
    EFI_STATUS expected;
  } cases[] = {
      {"DOS magic", 0, {'Z'}, EFI_LOAD_ERROR},
      {"e_lfanew past end", 0x3C, {0xFF, 0xFF, 0, 0}, EFI_LOAD_ERROR},
      {"PE signature", nt, {'P', 'X'}, EFI_LOAD_ERROR},
      {"optional magic PE32", opt, {0x0B, 0x01}, EFI_LOAD_ERROR},
      {"no sections", coff + 2, {0, 0}, EFI_LOAD_ERROR},
      {"section raw data past end", sec + 20, {0, 0, 1, 0}, EFI_LOAD_ERROR},
      {"machine", coff, {0x4C, 0x01}, EFI_UNSUPPORTED},
      {"subsystem", opt + 68, {2, 0}, EFI_UNSUPPORTED},
      {"no marker", sec, {'.', 't', 'e', 'x', 't'}, EFI_UNSUPPORTED},
      {"empty entry name", 0x200, {0}, EFI_UNSUPPORTED},
  };
  for (const Case &c : cases) {
    Bytes image = good;
    std::copy(c.bytes.begin(), c.bytes.end(), image.begin() + c.offset);
    host::HostImageInfo info;
    EXPECT_EQ(host::ParseHostImage(image, &info), c.expected) << c.what;
  }
  host::HostImageInfo info;
  EXPECT_EQ(host::ParseHostImage(std::span<const UINT8>(good).first(0x100), &info), EFI_LOAD_ERROR);
}

TEST(ImageSigning, TrailerHoldsSizeMagicAndAKeySpecificSignature) {
  auto key = fwbuild::GenerateSigningKey();
  ASSERT_TRUE(key);
  EXPECT_EQ(*fwbuild::PublicKeyOf(key->privateKey), key->publicKey);
  Bytes image = *fwbuild::BuildHostImage("flash", fwbuild::HostImageKind::BootServiceDriver);
  Bytes signedImage = *fwbuild::SignImage(image, key->privateKey);
  ASSERT_EQ(signedImage.size(), image.size() + sizeof(ImageSignatureTrailer));
  ImageSignatureTrailer trailer;
  std::memcpy(&trailer, signedImage.data() + image.size(), sizeof(trailer));
  EXPECT_EQ(trailer.SignedSize, image.size());
  EXPECT_EQ(trailer.Magic, kImageSignatureMagic);
  // The appended trailer leaves the PE readable.
  host::HostImageInfo info;
  EXPECT_EQ(host::ParseHostImage(signedImage, &info), EFI_SUCCESS);
  EXPECT_FALSE(fwbuild::SignImage(image, Bytes(5)));
}

}  // namespace
}  // namespace vexo::fwtest
