/*
 * Reads GUID partition tables through a block-reading callback and writes disk images that contain
 * one. Reading tries the header in block 1 and then the one in the last block, and accepts a table
 * only when its header and entry array both pass their checks. Writing lays out a protective MBR,
 * the primary header and array, and the backup array and header at the end of the image.
 */
#include "storage/GptTable.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "Crc32.h"

namespace vexo::host {
namespace {

// At 128 bytes an entry the array takes 16384 bytes, which is 32 blocks of 512 bytes or 4 blocks
// of 4096.
constexpr UINT32 kWrittenEntries = 128;

// Checks a header before any of its fields are used to size a buffer or place a read.
bool ValidHeader(const EFI_PARTITION_TABLE_HEADER &h, const std::vector<UINT8> &block, EFI_LBA lba,
                 UINT32 blockSize, EFI_LBA lastBlock) {
  // HeaderSize must be bounded first, since the copy below takes that many bytes from the block.
  if (h.Signature != EFI_PTAB_HEADER_ID || h.HeaderSize < sizeof(h) || h.HeaderSize > blockSize) return false;
  std::vector<UINT8> copy(block.begin(), block.begin() + h.HeaderSize);
  // The checksum is defined over the header with its own CRC field set to zero.
  std::memset(copy.data() + offsetof(EFI_PARTITION_TABLE_HEADER, CRC32), 0, sizeof(UINT32));
  if (Crc32(copy.data(), copy.size()) != h.CRC32 || h.MyLBA != lba) return false;
  if (h.SizeOfPartitionEntry < EFI_GPT_MIN_ENTRY_SIZE || h.SizeOfPartitionEntry % 8 != 0 ||
      h.SizeOfPartitionEntry > blockSize * 8u) {
    return false;
  }
  if (h.NumberOfPartitionEntries == 0 || h.NumberOfPartitionEntries > kMaxGptEntries) return false;
  UINT64 arrayBlocks = ((UINT64)h.NumberOfPartitionEntries * h.SizeOfPartitionEntry + blockSize - 1) / blockSize;
  // PartitionEntryLBA is compared with lastBlock first so that the subtraction cannot wrap. With
  // lastBlock 99 and the array at 67, up to 33 blocks fit.
  return h.PartitionEntryLBA >= 1 && h.PartitionEntryLBA <= lastBlock && arrayBlocks <= lastBlock + 1 - h.PartitionEntryLBA &&
         h.FirstUsableLBA <= h.LastUsableLBA && h.LastUsableLBA <= lastBlock;
}

// A failed read gives EFI_DEVICE_ERROR and a table that fails its checks gives EFI_NOT_FOUND; in
// both cases out is left as it was.
EFI_STATUS ReadAt(const BlockReader &read, EFI_LBA lba, UINT32 blockSize, EFI_LBA lastBlock,
                  std::vector<GptPartition> *out) {
  std::vector<UINT8> block(blockSize);
  if (EFI_ERROR(read(lba, 1, block.data()))) return EFI_DEVICE_ERROR;
  EFI_PARTITION_TABLE_HEADER h;
  std::memcpy(&h, block.data(), sizeof(h));
  if (!ValidHeader(h, block, lba, blockSize, lastBlock)) return EFI_NOT_FOUND;
  UINTN arrayBytes = (UINTN)h.NumberOfPartitionEntries * h.SizeOfPartitionEntry;
  UINTN arrayBlocks = (arrayBytes + blockSize - 1) / blockSize;
  std::vector<UINT8> entries(arrayBlocks * blockSize);
  if (EFI_ERROR(read(h.PartitionEntryLBA, arrayBlocks, entries.data()))) return EFI_DEVICE_ERROR;
  // The checksum covers the entries alone, not the padding up to the end of the last block.
  if (Crc32(entries.data(), arrayBytes) != h.PartitionEntryArrayCRC32) return EFI_NOT_FOUND;
  out->clear();
  for (UINT32 i = 0; i < h.NumberOfPartitionEntries; ++i) {
    // Partition numbers are the slot index plus one, and skipped slots keep theirs: with slots 0
    // and 2 in use the result holds 1 and 3.
    GptPartition p{i + 1, {}};
    // The step is the entry size from the header, which may exceed the structure; extra bytes are
    // ignored.
    std::memcpy(&p.entry, entries.data() + (UINTN)i * h.SizeOfPartitionEntry, sizeof(p.entry));
    if (IsZeroGuid(p.entry.PartitionTypeGUID)) continue;
    // Entries outside the usable area or reversed are skipped, as firmware does.
    if (p.entry.StartingLBA < h.FirstUsableLBA || p.entry.EndingLBA > h.LastUsableLBA ||
        p.entry.StartingLBA > p.entry.EndingLBA) {
      continue;
    }
    out->push_back(p);
  }
  return EFI_SUCCESS;
}

// The MBR fields are unaligned byte arrays, hence the memcpy. The value is stored in host byte
// order.
void PutU32(UINT8 *p, UINT32 v) { std::memcpy(p, &v, 4); }

}  // namespace

EFI_STATUS ReadGptPartitions(const BlockReader &read, UINT32 blockSize, EFI_LBA lastBlock,
                             std::vector<GptPartition> *out) {
  if (out == nullptr || blockSize < 512 || lastBlock < 2) return EFI_INVALID_PARAMETER;
  EFI_STATUS status = ReadAt(read, 1, blockSize, lastBlock, out);
  if (status == EFI_SUCCESS) return status;
  // Any failure of the primary, a read error included, leads to the backup, whose status is then
  // the one returned.
  return ReadAt(read, lastBlock, blockSize, lastBlock, out);
}

EFI_STATUS WriteGptImage(const std::string &path, UINT32 blockSize, UINT64 blockCount, const EFI_GUID &diskGuid,
                         const std::vector<GptPartitionSpec> &partitions) {
  const UINT64 arrayBlocks = (kWrittenEntries * sizeof(EFI_PARTITION_ENTRY) + blockSize - 1) / blockSize;
  // The minimum leaves one usable block: with 512-byte blocks it is 2 * 32 + 4 = 68, where the
  // first and last usable blocks are both 34.
  if (blockSize < 512 || blockCount < 2 * arrayBlocks + 4 || partitions.size() > kWrittenEntries) {
    return EFI_INVALID_PARAMETER;
  }
  const UINT64 last = blockCount - 1;
  std::vector<UINT8> entries(arrayBlocks * blockSize);
  for (size_t i = 0; i < partitions.size(); ++i) {
    EFI_PARTITION_ENTRY e{};
    e.PartitionTypeGUID = partitions[i].type;
    e.UniquePartitionGUID = partitions[i].unique;
    e.StartingLBA = partitions[i].firstLba;
    e.EndingLBA = partitions[i].lastLba;
    // At most 35 characters are copied, so the zeroed entry keeps a terminator in its 36-character
    // name field.
    std::copy_n(partitions[i].name.begin(), std::min<size_t>(partitions[i].name.size(), 35), e.PartitionName);
    std::memcpy(entries.data() + i * sizeof(e), &e, sizeof(e));
  }
  EFI_PARTITION_TABLE_HEADER h{};
  h.Signature = EFI_PTAB_HEADER_ID;
  h.Revision = EFI_GPT_REVISION;
  h.HeaderSize = sizeof(h);
  h.FirstUsableLBA = 2 + arrayBlocks;
  h.LastUsableLBA = last - 1 - arrayBlocks;
  h.DiskGUID = diskGuid;
  h.NumberOfPartitionEntries = kWrittenEntries;
  h.SizeOfPartitionEntry = sizeof(EFI_PARTITION_ENTRY);
  h.PartitionEntryArrayCRC32 = Crc32(entries.data(), kWrittenEntries * sizeof(EFI_PARTITION_ENTRY));

  // The two headers differ in their own, alternate and array positions, so each needs its own
  // checksum, computed after those fields are set.
  auto headerBlock = [&](UINT64 my, UINT64 alternate, UINT64 entryLba) {
    EFI_PARTITION_TABLE_HEADER x = h;
    x.MyLBA = my;
    x.AlternateLBA = alternate;
    x.PartitionEntryLBA = entryLba;
    x.CRC32 = 0;
    x.CRC32 = Crc32(&x, sizeof(x));
    std::vector<UINT8> block(blockSize);
    std::memcpy(block.data(), &x, sizeof(x));
    return block;
  };
  MASTER_BOOT_RECORD mbr{};
  mbr.Partition[0].OSIndicator = PMBR_GPT_PARTITION;
  mbr.Partition[0].StartSector = 2;
  PutU32(mbr.Partition[0].StartingLBA, 1);
  // The field has 32 bits, so larger disks are recorded as 0xFFFFFFFF.
  PutU32(mbr.Partition[0].SizeInLBA, (UINT32)std::min<UINT64>(last, 0xFFFFFFFFu));
  mbr.Signature = MBR_SIGNATURE;

  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return EFI_ACCESS_DENIED;
  // Errors are not checked per write; they stay in the stream state, which is tested once after
  // close has flushed the data.
  auto put = [&](UINT64 lba, const void *data, size_t size) {
    f.seekp((std::streamoff)(lba * blockSize));
    f.write((const char *)data, (std::streamsize)size);
  };
  std::vector<UINT8> zero(blockSize);
  put(last, zero.data(), blockSize);  // sets the image size
  put(0, &mbr, sizeof(mbr));
  auto primary = headerBlock(1, last, 2);
  auto backup = headerBlock(last, 1, last - arrayBlocks);
  put(1, primary.data(), blockSize);
  put(2, entries.data(), entries.size());
  // The backup array sits directly before the backup header: in a 68-block image it fills blocks
  // 35 to 66 and the header is block 67.
  put(last - arrayBlocks, entries.data(), entries.size());
  put(last, backup.data(), blockSize);
  f.close();
  return f ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

}  // namespace vexo::host
