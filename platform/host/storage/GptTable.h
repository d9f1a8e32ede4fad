// Reading and writing GUID partition tables on disk images.
//
// Reading checks the primary header (signature, header size, header CRC, its own LBA, entry
// size, an entry array inside the disk with a matching CRC) and falls back to the backup
// header at the last block when the primary is damaged. The entry count is capped so a
// hostile header cannot make the walk large.
#pragma once

#include <uefi/Gpt.h>

#include <functional>
#include <string>
#include <vector>

namespace vexo::host {

inline constexpr UINT32 kMaxGptEntries = 1024;

struct GptPartition {
  UINT32 number;  // 1-based index in the entry array, as the HD() device-path node holds it
  EFI_PARTITION_ENTRY entry;
};

// Reads count blocks from lba into buffer.
using BlockReader = std::function<EFI_STATUS(EFI_LBA lba, UINTN count, void *buffer)>;

// EFI_NOT_FOUND when neither header is valid; EFI_SUCCESS with the used entries otherwise.
EFI_STATUS ReadGptPartitions(const BlockReader &read, UINT32 blockSize, EFI_LBA lastBlock,
                             std::vector<GptPartition> *out);

struct GptPartitionSpec {
  EFI_GUID type;
  EFI_GUID unique;
  EFI_LBA firstLba;
  EFI_LBA lastLba;
  std::u16string name;
};

// Writes a protective MBR, both headers and both entry arrays (128 entries) into a new image
// file of blockCount blocks.
EFI_STATUS WriteGptImage(const std::string &path, UINT32 blockSize, UINT64 blockCount, const EFI_GUID &diskGuid,
                         const std::vector<GptPartitionSpec> &partitions);

}  // namespace vexo::host
