// Host images: the PE32+ writer against the host's bounded reader, signing and signing keys.
#include "fwbuild/image/HostImageWriter.h"
#include "fwbuild/image/ImageSigning.h"
#include "platform/host/fv/AuthenticodeHash.h"
#include "platform/host/fv/HostImageFormat.h"
#include "platform/host/fv/HostImageParser.h"

#include <uefi/ImageAuthentication.h>

#include <gtest/gtest.h>

namespace vexo::fwtest {
namespace {

using fwbuild::Bytes;

TEST(HostImage, WriterOutputParsesWithItsEntryAndSubsystem) {
  for (auto kind : {fwbuild::HostImageKind::Application, fwbuild::HostImageKind::BootServiceDriver}) {
    // BuildHostImage returns an optional, empty for a name it refuses. It is dereferenced
    // unchecked here because this name must be accepted.
    Bytes image = *fwbuild::BuildHostImage("os-loader", kind);
    EXPECT_EQ(image[0], 'M');
    EXPECT_EQ(image[1], 'Z');
    host::HostImageInfo info;
    ASSERT_EQ(host::ParseHostImage(image, &info), EFI_SUCCESS);
    EXPECT_EQ(info.entryName, "os-loader");
    // The enum's values are the PE subsystem numbers themselves, hence the plain cast.
    EXPECT_EQ(info.subsystem, (UINT16)kind);
    EXPECT_EQ(image.size() % 0x200, 0u);
  }
  // The entry name has to be present and of limited length: no characters and 300 characters both
  // give an empty result.
  EXPECT_FALSE(fwbuild::BuildHostImage("", fwbuild::HostImageKind::Application));
  EXPECT_FALSE(fwbuild::BuildHostImage(std::string(300, 'x'), fwbuild::HostImageKind::Application));
}

TEST(HostImage, ReaderRefusesMalformedAndForeignImages) {
  const Bytes good = *fwbuild::BuildHostImage("entry", fwbuild::HostImageKind::Application);
  // Offsets into the image the writer makes: the PE signature follows the 64-byte DOS header, the
  // COFF header is at 0x44, the optional header at 0x58 and the section table at 0x148. The 240 is
  // the size of a PE32+ optional header with 16 data directories.
  constexpr UINTN nt = 0x40, coff = nt + 4, opt = coff + 20, sec = opt + 240;
  struct Case {
    const char *what;
    UINTN offset;
    // Written over the good image at offset, so the length of the file stays the same. Values are
    // little-endian: {0, 0, 1, 0} at sec + 20 makes the section's raw data start at 0x10000, far
    // past the end.
    std::vector<UINT8> bytes;
    // EFI_LOAD_ERROR stands for a broken or truncated PE, EFI_UNSUPPORTED for one that is readable
    // but is not a host image this reader accepts. Keep the two apart when adding a case.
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
    // Starts from a fresh copy each time, so one patch alone accounts for the status.
    Bytes image = good;
    std::copy(c.bytes.begin(), c.bytes.end(), image.begin() + c.offset);
    host::HostImageInfo info;
    EXPECT_EQ(host::ParseHostImage(image, &info), c.expected) << c.what;
  }
  host::HostImageInfo info;
  // The cut at 0x100 falls inside the optional header, which runs from 0x58 to 0x148, so the
  // bounds check has to fire before the section table is reached.
  EXPECT_EQ(host::ParseHostImage(std::span<const UINT8>(good).first(0x100), &info), EFI_LOAD_ERROR);
}

TEST(ImageSigning, AppendsOneAlignedPkcsEntryNamedByTheDirectoryAndKeepsTheChecksum) {
  const fwbuild::SigningKey key = *fwbuild::GenerateSigningKey("Format", fwbuild::SigningKeyType::EcP256);
  const Bytes image = *fwbuild::BuildHostImage("flash", fwbuild::HostImageKind::BootServiceDriver);
  const Bytes signedImage = *fwbuild::SignImage(image, key);
  host::PeImageLayout before, after;
  std::string why;
  ASSERT_EQ(host::ReadPeImageLayout(image, &before, &why), EFI_SUCCESS);
  ASSERT_EQ(host::ReadPeImageLayout(signedImage, &after, &why), EFI_SUCCESS) << why;
  EXPECT_EQ(before.certTableSize, 0u);
  // The image length is a multiple of 0x200 and so of 8, which lets the table start exactly where
  // the unsigned file ended.
  EXPECT_EQ(after.certTableOffset, image.size());
  EXPECT_EQ(after.certTableOffset + after.certTableSize, signedImage.size());
  EXPECT_EQ(after.certTableSize % 8, 0u);
  WIN_CERTIFICATE head;
  // Copied out rather than cast, since a byte buffer holds no WIN_CERTIFICATE object to point at.
  std::memcpy(&head, signedImage.data() + after.certTableOffset, sizeof(head));
  EXPECT_EQ(head.wRevision, WIN_CERT_REVISION_2_0);
  EXPECT_EQ(head.wCertificateType, WIN_CERT_TYPE_PKCS_SIGNED_DATA);
  // The entry's length leaves out the padding that the table's size includes. An entry of 1001
  // bytes would sit in a table of 1008, a difference of 7, the most that rounding up to 8 can add.
  EXPECT_LE(after.certTableSize - head.dwLength, 7u);
  // What the signature covers is what it covered before signing; the checksum is current.
  host::Sha256Digest unsignedHash, signedHash;
  // Authenticode leaves out the checksum field, the certificate directory entry and the
  // certificate table, which are the parts that signing changes. Each image is hashed with its own
  // layout so that the right ranges are skipped.
  ASSERT_EQ(host::AuthenticodeSha256(image, before, &unsignedHash, &why), EFI_SUCCESS);
  ASSERT_EQ(host::AuthenticodeSha256(signedImage, after, &signedHash, &why), EFI_SUCCESS);
  EXPECT_EQ(unsignedHash, signedHash);
  // The PE checksum, unlike the hash, covers the certificate table, so signing has to compute it
  // again. One offset serves both images because signing appends at the end and moves no header.
  for (const Bytes *bytes : {&image, &signedImage}) {
    UINT32 checkSum;
    std::memcpy(&checkSum, bytes->data() + after.checkSumOffset, sizeof(checkSum));
    EXPECT_EQ(checkSum, host::PeChecksum(*bytes, after.checkSumOffset));
  }
  host::HostImageInfo info;
  // The appended table lies outside the sections, and the reader still has to find the entry.
  EXPECT_EQ(host::ParseHostImage(signedImage, &info), EFI_SUCCESS);
  EXPECT_FALSE(fwbuild::SignImage(signedImage, key));      // signed already
  EXPECT_FALSE(fwbuild::SignImage(Bytes(0x400, 0), key));  // not a PE
}

TEST(SigningKeys, PemFilesRoundTripAndAForeignCertificateIsRefused) {
  const fwbuild::SigningKey key = *fwbuild::GenerateSigningKey("Round trip", fwbuild::SigningKeyType::EcP256);
  const fwbuild::SigningKey other = *fwbuild::GenerateSigningKey("Other", fwbuild::SigningKeyType::EcP256);
  const std::string keyPem = fwbuild::PrivateKeyPem(key), certPem = fwbuild::CertificatePem(key.certificate);
  auto bytes = [](const std::string &s) { return Bytes(s.begin(), s.end()); };
  // Both halves are given as PEM here, while the mismatch check below passes its certificate as
  // DER, so both encodings go through ReadSigningKey.
  std::optional<fwbuild::SigningKey> read = fwbuild::ReadSigningKey(bytes(keyPem), bytes(certPem));
  ASSERT_TRUE(read);
  // The certificate is held as DER, so equal bytes mean that the PEM step lost nothing.
  EXPECT_EQ(read->certificate, key.certificate);
  EXPECT_EQ(read->privateKey, key.privateKey);
  EXPECT_EQ(fwbuild::ReadCertificate(key.certificate), key.certificate);  // DER is taken too
  // Both inputs are well formed by themselves. The pair is refused because the certificate's
  // public key does not belong to this private key.
  EXPECT_FALSE(fwbuild::ReadSigningKey(bytes(keyPem), other.certificate));
  EXPECT_FALSE(fwbuild::ReadCertificate(bytes("not a certificate")));
}

}  // namespace
}  // namespace vexo::fwtest
