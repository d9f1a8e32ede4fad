// ZIP archives of one entry, as the update server hands them out: a local file header that
// carries the CRC-32 and both sizes (no data descriptor), the entry's data stored or raw
// DEFLATE (zlib, windowBits -15), one central directory record and the end record.
#pragma once

#include "fwbuild/fv/Bytes.h"

#include <optional>
#include <string>

namespace vexo::fwbuild {

enum class ZipMethod : UINT16 {
  Stored = 0,
  Deflated = 8,
};

struct ZipEntryPlan {
  std::string name;                       // as written, 1 to 65,535 bytes
  ZipMethod method = ZipMethod::Deflated;
  int level = 9;                          // zlib level 0..9 when deflated (0: stored blocks)
  UINT16 dosTime = 0;                     // a fixed stamp keeps builds reproducible
  UINT16 dosDate = (46 << 9) | (2 << 5) | 11;  // 11 Feb 2026
};

// The archive, or nullopt when the name is empty or too long, the data or archive would need
// ZIP64 (4 GiB and more), the level is out of range or zlib fails.
std::optional<Bytes> BuildZip(const ZipEntryPlan &entry, ByteSpan data);

}  // namespace vexo::fwbuild
