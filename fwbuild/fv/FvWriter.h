// Builder for a firmware volume: header with one block run, optional extended header naming
// the volume, files at 8-byte alignment with pad files for data alignment, free space in the
// erase value, the header checksum.
#pragma once

#include "fwbuild/fv/FfsFileWriter.h"

#include <uefi/FirmwareVolume.h>

#include <optional>

namespace vexo::fwbuild {

struct FvOptions {
  std::optional<EFI_GUID> fvName;  // written as the extended header when set
  UINT32 blockSize = 0x1000;
  UINT64 size = 0;                 // 0: the files' size rounded up to whole blocks
  bool erasePolarity = true;
  EFI_FVB_ATTRIBUTES_2 attributes = EFI_FVB2_READ_ENABLED_CAP | EFI_FVB2_READ_STATUS | EFI_FVB2_WRITE_ENABLED_CAP |
                                    EFI_FVB2_WRITE_STATUS | EFI_FVB2_STICKY_WRITE | EFI_FVB2_MEMORY_MAPPED;
};

class FvBuilder {
 public:
  explicit FvBuilder(FvOptions options = {}) : options_(std::move(options)) {}

  FvBuilder &AddFile(FfsFileSpec file) {
    files_.push_back(std::move(file));
    return *this;
  }

  // Nullopt when a file's alignment is not encodable, the files do not fit the requested
  // size, or the block size is 0.
  std::optional<Bytes> Build() const;

 private:
  FvOptions options_;
  std::vector<FfsFileSpec> files_;
};

}  // namespace vexo::fwbuild
