// Firmware Volume 2, Firmware Volume Block and Decompress over a volume installed on a Platform.
#include "FvTestFiles.h"
#include "PlatformFixture.h"

#include "fwbuild/fv/LzmaEncoder.h"
#include "platform/host/fv/FirmwareVolumeProtocols.h"

#include <uefi/Decompress.h>
#include <uefi/FirmwareVolume2.h>
#include <uefi/FirmwareVolumeBlock.h>

namespace vexo::fwtest {
namespace {

class FirmwareVolumeService : public test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    // Erase polarity true means erased bytes read as 0xFF, which the block test relies on.
    volume_ = TestVolume(true);
    ASSERT_EQ(host::InstallFirmwareVolume(platform(), volume_, &fvHandle_), EFI_SUCCESS);
    EFI_GUID guid = EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID;
    ASSERT_EQ(bs()->HandleProtocol(fvHandle_, &guid, (VOID **)&fv_), EFI_SUCCESS);
  }

  // ReadSection into a pool buffer, returned as bytes (freed here).
  EFI_STATUS Read(const EFI_GUID &file, EFI_SECTION_TYPE type, UINTN instance, Bytes *out) {
    // A null buffer asks ReadSection to allocate from pool, and ownership passes to the caller. On
    // a status other than EFI_SUCCESS, out keeps its old content and nothing is freed.
    VOID *buffer = nullptr;
    UINTN size = 0;
    UINT32 auth = 0;
    EFI_STATUS status = fv_->ReadSection(fv_, &file, type, instance, &buffer, &size, &auth);
    if (status == EFI_SUCCESS) {
      out->assign((UINT8 *)buffer, (UINT8 *)buffer + size);
      bs()->FreePool(buffer);
    }
    return status;
  }

  // Kept so that tests can compare block reads with the original bytes and make damaged copies.
  Bytes volume_;
  EFI_HANDLE fvHandle_ = nullptr;
  EFI_FIRMWARE_VOLUME2_PROTOCOL *fv_ = nullptr;
};

// Instance numbers run on across encapsulating sections: r0 and r1 come out of the compressed
// section, r2 and r3 out of the GUID-defined one, so index 4 is the first with no match.
TEST_F(FirmwareVolumeService, ReadSectionServesInstancesThroughCompressedAndGuidedSections) {
  const char *expected[] = {"r0", "r1", "r2", "r3"};
  Bytes out;
  for (UINTN i = 0; i < 4; ++i) {
    ASSERT_EQ(Read(kNestedFile, EFI_SECTION_RAW, i, &out), EFI_SUCCESS) << i;
    EXPECT_EQ(out, Text(expected[i]));
  }
  EXPECT_EQ(Read(kNestedFile, EFI_SECTION_RAW, 4, &out), EFI_NOT_FOUND);
  ASSERT_EQ(Read(kNestedFile, EFI_SECTION_FREEFORM_SUBTYPE_GUID, 0, &out), EFI_SUCCESS);
  // The content of a freeform section begins with its 16-byte subtype GUID, followed by the data.
  EXPECT_EQ(std::memcmp(out.data(), &kSubType, 16), 0);
  ASSERT_EQ(Read(kDriverFile, EFI_SECTION_USER_INTERFACE, 0, &out), EFI_SUCCESS);
  EXPECT_EQ(std::u16string((const char16_t *)out.data()), u"Vexo");
  EXPECT_EQ(Read(kAlignedFile, EFI_SECTION_RAW, 0, &out), EFI_NOT_FOUND);  // a raw file has no sections
  constexpr EFI_GUID missing = {9, 9, 9, {9}};
  EXPECT_EQ(Read(missing, EFI_SECTION_RAW, 0, &out), EFI_NOT_FOUND);

  // A caller's buffer that is too small is filled and the read reports the cut.
  char small[2] = {};
  VOID *buffer = small;
  // One byte is half of the first UTF-16 character. The low byte of 'V' comes first, so that is
  // what lands in small[0].
  UINTN size = 1;
  UINT32 auth = 0;
  EXPECT_EQ(fv_->ReadSection(fv_, &kDriverFile, EFI_SECTION_USER_INTERFACE, 0, &buffer, &size, &auth),
            EFI_WARN_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(small[0], 'V');
}

TEST_F(FirmwareVolumeService, GetNextFileAndReadFileSkipPadFiles) {
  std::vector<EFI_GUID> all, raw;
  for (EFI_FV_FILETYPE filter : {EFI_FV_FILETYPE_ALL, EFI_FV_FILETYPE_RAW}) {
    // An all-zero key starts the enumeration. The service keeps its position in it, so the same
    // key must be passed to each call of one walk, and a new walk needs a fresh one.
    std::vector<UINT8> key(fv_->KeySize, 0);
    EFI_FV_FILETYPE type = filter;
    EFI_GUID name;
    EFI_FV_FILE_ATTRIBUTES attributes;
    UINTN size;
    while (fv_->GetNextFile(fv_, key.data(), &type, &name, &attributes, &size) == EFI_SUCCESS) {
      (filter == EFI_FV_FILETYPE_ALL ? all : raw).push_back(name);
      // The type is both filter and result. Without this reset, the walk over all types would go
      // on looking just for the type of the first file found.
      type = filter;
    }
  }
  EXPECT_EQ(all, (std::vector<EFI_GUID>{kDriverFile, kNestedFile, kAlignedFile, kFvImageFile}));
  EXPECT_EQ(raw, (std::vector<EFI_GUID>{kAlignedFile}));

  EFI_FV_FILETYPE type;
  EFI_FV_FILE_ATTRIBUTES attributes;
  UINT32 auth;
  UINTN size = 0;
  // A null buffer pointer asks for size and attributes without data. The call further down passes
  // a pointer to a null buffer instead, which makes the service allocate one.
  ASSERT_EQ(fv_->ReadFile(fv_, &kAlignedFile, nullptr, &size, &type, &attributes, &auth), EFI_SUCCESS);
  EXPECT_EQ(size, 15u);
  EXPECT_EQ(type, EFI_FV_FILETYPE_RAW);
  // The attribute holds the alignment as a power of two: 2^12 = 4096, the value given when the
  // file was added.
  EXPECT_EQ(attributes & EFI_FV_FILE_ATTRIB_ALIGNMENT, 12u);
  VOID *buffer = nullptr;
  ASSERT_EQ(fv_->ReadFile(fv_, &kAlignedFile, &buffer, &size, &type, &attributes, &auth), EFI_SUCCESS);
  EXPECT_EQ(std::string((char *)buffer, size), "aligned payload");
  bs()->FreePool(buffer);
}

TEST_F(FirmwareVolumeService, HandleCarriesTheVolumeDevicePath) {
  EFI_GUID pathGuid = EFI_DEVICE_PATH_PROTOCOL_GUID;
  EFI_DEVICE_PATH_PROTOCOL *path = nullptr;
  ASSERT_EQ(bs()->HandleProtocol(fvHandle_, &pathGuid, (VOID **)&path), EFI_SUCCESS);
  EXPECT_EQ(path->Type, MEDIA_DEVICE_PATH);
  EXPECT_EQ(path->SubType, MEDIA_PIWG_FW_VOL_DP);
  EXPECT_EQ(reinterpret_cast<MEDIA_FW_VOL_DEVICE_PATH *>(path)->FvName, kVolumeName);
  // The path is a single node followed by the end node.
  EXPECT_TRUE(IsDevicePathEnd(NextDevicePathNode(path)));

  EFI_HANDLE second = nullptr;
  ASSERT_EQ(host::InstallFirmwareVolume(platform(), InnerVolume(true), &second), EFI_SUCCESS);
  ASSERT_EQ(bs()->HandleProtocol(second, &pathGuid, (VOID **)&path), EFI_SUCCESS);
  EXPECT_EQ(path->SubType, HW_MEMMAP_DP);  // an unnamed volume is known by its memory range
}

TEST_F(FirmwareVolumeService, BlockReadsStopAtBlockEndsAndEraseFillsBlocks) {
  EFI_GUID guid = EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL_GUID;
  EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL *fvb = nullptr;
  ASSERT_EQ(bs()->HandleProtocol(fvHandle_, &guid, (VOID **)&fvb), EFI_SUCCESS);
  UINTN blockSize = 0, blocks = 0;
  ASSERT_EQ(fvb->GetBlockSize(fvb, 0, &blockSize, &blocks), EFI_SUCCESS);
  EXPECT_EQ(blockSize, 0x1000u);
  EXPECT_EQ(blockSize * blocks, volume_.size());
  // Blocks are numbered from 0, so the block count itself is the first invalid number.
  EXPECT_EQ(fvb->GetBlockSize(fvb, blocks, &blockSize, &blocks), EFI_INVALID_PARAMETER);

  Bytes buffer(0x100);
  UINTN n = buffer.size();
  // Block 1 has 0x1000 - 0xF80 = 0x80 bytes left after the offset, but 0x100 are requested. The
  // read delivers the 0x80 bytes, reports that count and does not continue into block 2. In the
  // volume they start at 0x1000 + 0xF80 = 0x1F80.
  ASSERT_EQ(fvb->Read(fvb, 1, 0xF80, &n, buffer.data()), EFI_BAD_BUFFER_SIZE);
  EXPECT_EQ(n, 0x80u);
  EXPECT_EQ(std::memcmp(buffer.data(), volume_.data() + 0x1F80, 0x80), 0);

  // EraseBlocks takes variable arguments, so the compiler converts nothing: the casts give each
  // start block and count the width the callee reads, and the terminator ends the list.
  ASSERT_EQ(fvb->EraseBlocks(fvb, (EFI_LBA)1, (UINTN)1, EFI_LBA_LIST_TERMINATOR), EFI_SUCCESS);
  n = 16;
  ASSERT_EQ(fvb->Read(fvb, 1, 0, &n, buffer.data()), EFI_SUCCESS);
  EXPECT_EQ(buffer[0], 0xFF);
  EXPECT_EQ(fvb->EraseBlocks(fvb, (EFI_LBA)blocks, (UINTN)1, EFI_LBA_LIST_TERMINATOR), EFI_INVALID_PARAMETER);
}

TEST_F(FirmwareVolumeService, DecompressServesTheLzmaForm) {
  EFI_GUID guid = EFI_DECOMPRESS_PROTOCOL_GUID;
  EFI_DECOMPRESS_PROTOCOL *decompress = nullptr;
  ASSERT_EQ(bs()->LocateProtocol(&guid, nullptr, (VOID **)&decompress), EFI_SUCCESS);
  Bytes data = Text(std::string(3000, 'z') + "end");
  Bytes packed = *fwbuild::LzmaCompress(data);
  UINT32 destinationSize = 0, scratchSize = 0;
  // GetInfo comes first because both the destination and the scratch buffer are sized from its
  // answer.
  ASSERT_EQ(decompress->GetInfo(decompress, packed.data(), (UINT32)packed.size(), &destinationSize, &scratchSize),
            EFI_SUCCESS);
  ASSERT_EQ(destinationSize, data.size());
  Bytes destination(destinationSize), scratch(scratchSize);
  ASSERT_EQ(decompress->Decompress(decompress, packed.data(), (UINT32)packed.size(), destination.data(),
                                   destinationSize, scratch.data(), scratchSize),
            EFI_SUCCESS);
  EXPECT_EQ(destination, data);
  EXPECT_TRUE(EFI_ERROR(decompress->Decompress(decompress, packed.data(), (UINT32)packed.size() / 2, destination.data(),
                                               destinationSize, scratch.data(), scratchSize)));
  // An LZMA header takes 13 bytes, 5 of properties and 8 of decoded size, so 12 bytes cannot hold
  // it.
  EXPECT_EQ(decompress->GetInfo(decompress, packed.data(), 12, &destinationSize, &scratchSize), EFI_INVALID_PARAMETER);
}

TEST_F(FirmwareVolumeService, DamagedVolumeIsNotInstalled) {
  Bytes damaged = volume_;
  damaged[50] ^= 1;  // header checksum
  // Preset to a non-null value, so the last check proves that the failed install cleared it.
  EFI_HANDLE handle = &handle;
  EXPECT_EQ(host::InstallFirmwareVolume(platform(), damaged, &handle), EFI_VOLUME_CORRUPTED);
  EXPECT_EQ(handle, nullptr);
}

}  // namespace
}  // namespace vexo::fwtest
