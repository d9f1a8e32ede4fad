// The one-entry ZIP writer: zlib's crc32 and raw deflate, little-endian records.
#include "fwbuild/image/ZipWriter.h"

#include <zlib.h>

namespace vexo::fwbuild {
namespace {

constexpr UINT32 kLocalSignature = 0x04034B50;
constexpr UINT32 kCentralSignature = 0x02014B50;
constexpr UINT32 kEndSignature = 0x06054B50;
constexpr UINT64 kZip32Limit = 0xFFFFFFFFu;

void Put16(Bytes &out, UINT16 v) {
  out.push_back((UINT8)v);
  out.push_back((UINT8)(v >> 8));
}
void Put32(Bytes &out, UINT32 v) {
  Put16(out, (UINT16)v);
  Put16(out, (UINT16)(v >> 16));
}

std::optional<Bytes> RawDeflate(ByteSpan data, int level) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  Bytes out(deflateBound(&z, (uLong)data.size()));
  z.next_in = const_cast<Bytef *>(data.data());
  z.avail_in = (uInt)data.size();
  z.next_out = out.data();
  z.avail_out = (uInt)out.size();
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

// The fields the local header and the central record share, from "version needed" to the
// extra field's length.
void PutCommon(Bytes &out, const ZipEntryPlan &entry, UINT32 crc, UINT32 packedSize, UINT32 size) {
  Put16(out, entry.method == ZipMethod::Deflated ? 20 : 10);
  Put16(out, 0);  // flags: sizes are in the header, no descriptor follows
  Put16(out, (UINT16)entry.method);
  Put16(out, entry.dosTime);
  Put16(out, entry.dosDate);
  Put32(out, crc);
  Put32(out, packedSize);
  Put32(out, size);
  Put16(out, (UINT16)entry.name.size());
  Put16(out, 0);  // extra field
}

}  // namespace

std::optional<Bytes> BuildZip(const ZipEntryPlan &entry, ByteSpan data) {
  if (entry.name.empty() || entry.name.size() > 0xFFFF || data.size() >= kZip32Limit) return std::nullopt;
  if (entry.level < 0 || entry.level > 9) return std::nullopt;
  std::optional<Bytes> packed;
  if (entry.method == ZipMethod::Deflated) packed = RawDeflate(data, entry.level);
  else packed = Bytes(data.begin(), data.end());
  if (!packed) return std::nullopt;
  const UINT32 crc = (UINT32)crc32(crc32(0, nullptr, 0), data.data(), (uInt)data.size());
  const UINT64 localSize = 30 + entry.name.size() + packed->size();
  if (localSize + 46 + entry.name.size() + 22 > kZip32Limit) return std::nullopt;

  Bytes out;
  Put32(out, kLocalSignature);
  PutCommon(out, entry, crc, (UINT32)packed->size(), (UINT32)data.size());
  out.insert(out.end(), entry.name.begin(), entry.name.end());
  out.insert(out.end(), packed->begin(), packed->end());

  const UINT32 centralOffset = (UINT32)out.size();
  Put32(out, kCentralSignature);
  Put16(out, 20);  // made by: MS-DOS attributes, version 2.0
  PutCommon(out, entry, crc, (UINT32)packed->size(), (UINT32)data.size());
  Put16(out, 0);   // comment
  Put16(out, 0);   // disk number
  Put16(out, 0);   // internal attributes
  Put32(out, 0);   // external attributes
  Put32(out, 0);   // local header offset
  out.insert(out.end(), entry.name.begin(), entry.name.end());
  const UINT32 centralSize = (UINT32)out.size() - centralOffset;

  Put32(out, kEndSignature);
  Put16(out, 0);  // this disk
  Put16(out, 0);  // the central directory's disk
  Put16(out, 1);  // entries on this disk
  Put16(out, 1);  // entries
  Put32(out, centralSize);
  Put32(out, centralOffset);
  Put16(out, 0);  // comment
  return out;
}

}  // namespace vexo::fwbuild
