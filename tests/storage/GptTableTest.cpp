/*
 * Checks that a GPT written to a disk image can be read back, and that damaged tables are refused.
 * The fixture writes an image with two partitions, tests load it into memory, and the parser reads
 * it through a callback over that copy. Damage is therefore done to a copy, and a new Load gives
 * an intact image again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "Crc32.h"
#include "TempFolder.h"
#include "storage/GptTable.h"

using namespace vexo;
using namespace vexo::host;
using namespace vexo::test;

namespace {

constexpr EFI_GUID kDisk = {0xaaaa0000, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr EFI_GUID kEsp = {0xe5e5e5e5, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr EFI_GUID kData = {0xdadadada, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr EFI_GUID kLinuxType = {0x0fc63daf, 0x8483, 0x4772, {0x8e, 0x79, 0x3d, 0x69, 0xd8, 0x47, 0x7d, 0xe4}};

class GptImage : public ::testing::Test {
 protected:
  void SetUp() override {
    // First and last block are both part of a partition: 0x800 to 0x17ff is 0x1000 blocks.
    ASSERT_EQ(WriteGptImage(path_, 512, kBlocks, kDisk,
                            {{EFI_PART_TYPE_EFI_SYSTEM_PART_GUID, kEsp, 0x800, 0x17ff, u"EFI system"},
                             {kLinuxType, kData, 0x1800, 0x1fff, u"data"}}),
              EFI_SUCCESS);
  }
  std::vector<UINT8> Load() {
    std::ifstream f(path_, std::ios::binary);
    std::vector<UINT8> image(kBlocks * 512);
    f.read(reinterpret_cast<char *>(image.data()), (std::streamsize)image.size());
    // A file shorter than expected shrinks the vector, so the size check in the first test notices
    // it.
    image.resize((size_t)f.gcount());
    return image;
  }
  // Plays a disk with 512-byte blocks. The parser is given the last block's number, 0x20ff for
  // 0x2100 blocks, which is where it finds the backup header.
  static EFI_STATUS Parse(std::vector<UINT8> &image, std::vector<GptPartition> *out) {
    BlockReader read = [&image](EFI_LBA lba, UINTN count, void *buffer) {
      if ((lba + count) * 512 > image.size()) return EFI_DEVICE_ERROR;
      std::memcpy(buffer, image.data() + lba * 512, count * 512);
      return EFI_SUCCESS;
    };
    return ReadGptPartitions(read, 512, image.size() / 512 - 1, out);
  }
  // The header checksum is computed with its own field set to 0. Resealing after a change makes
  // sure the table is refused for the changed field and not for a wrong checksum.
  static void Reseal(std::vector<UINT8> &image, EFI_LBA lba) {
    auto *h = reinterpret_cast<EFI_PARTITION_TABLE_HEADER *>(image.data() + lba * 512);
    h->CRC32 = 0;
    h->CRC32 = Crc32(h, sizeof(*h));
  }

  static constexpr UINT64 kBlocks = 0x2100;
  TempFolder folder_;
  // Built from folder_, which therefore has to be declared before it.
  std::string path_ = folder_ / "disk.img";
};

TEST_F(GptImage, ReadsTheEntriesItWrote) {
  auto image = Load();
  ASSERT_EQ(image.size(), kBlocks * 512);
  std::vector<GptPartition> parts;
  ASSERT_EQ(Parse(image, &parts), EFI_SUCCESS);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].number, 1u);
  EXPECT_EQ(parts[0].entry.PartitionTypeGUID, EFI_PART_TYPE_EFI_SYSTEM_PART_GUID);
  EXPECT_EQ(parts[0].entry.UniquePartitionGUID, kEsp);
  EXPECT_EQ(parts[1].number, 2u);
  EXPECT_EQ(parts[1].entry.StartingLBA, 0x1800u);
  EXPECT_EQ(parts[1].entry.EndingLBA, 0x1fffu);
}

TEST_F(GptImage, FallsBackToTheBackupAndRefusesDamagedTables) {
  auto image = Load();
  std::vector<GptPartition> parts;
  // Primary header damaged: the backup at the last block is used.
  image[512 + 20] ^= 0xff;
  ASSERT_EQ(Parse(image, &parts), EFI_SUCCESS);
  EXPECT_EQ(parts.size(), 2u);

  struct Damage {
    const char *name;
    void (*apply)(std::vector<UINT8> &);
  };
  // The first case flips the lowest bit of the first entry's last block, so the array no longer
  // matches its checksum in the header. The others reseal the primary header, leaving the bad
  // field as the sole reason to refuse it.
  const Damage damages[] = {
      {"entry array changed", [](std::vector<UINT8> &i) { i[2 * 512 + 40] ^= 1; }},
      {"huge entry count",
       [](std::vector<UINT8> &i) {
         reinterpret_cast<EFI_PARTITION_TABLE_HEADER *>(i.data() + 512)->NumberOfPartitionEntries = 0x10000000;
         Reseal(i, 1);
       }},
      {"entry array past the disk",
       [](std::vector<UINT8> &i) {
         reinterpret_cast<EFI_PARTITION_TABLE_HEADER *>(i.data() + 512)->PartitionEntryLBA = kBlocks - 2;
         Reseal(i, 1);
       }},
      {"entry size too small",
       [](std::vector<UINT8> &i) {
         // The smallest entry GPT allows is 128 bytes.
         reinterpret_cast<EFI_PARTITION_TABLE_HEADER *>(i.data() + 512)->SizeOfPartitionEntry = 64;
         Reseal(i, 1);
       }},
  };
  for (const auto &d : damages) {
    auto copy = Load();
    d.apply(copy);
    auto backupLess = copy;
    // Wipes the backup header in the last block. With it the damaged image still parses; without
    // it nothing usable is left.
    std::memset(backupLess.data() + (kBlocks - 1) * 512, 0, 512);
    EXPECT_EQ(Parse(copy, &parts), EFI_SUCCESS) << d.name << ": backup header";
    EXPECT_EQ(Parse(backupLess, &parts), EFI_NOT_FOUND) << d.name;
  }
}

}  // namespace
