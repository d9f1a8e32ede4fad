/*
 * Decodes a complete in-memory LZMA stream into a vector that grows chunk by chunk.
 * LzmaDecodedSize reads and limits the declared size first, and LzmaDecode then holds the real
 * output to that number.
 */
#include "platform/host/fv/LzmaDecoder.h"

#include <uefi/FirmwareSection.h>

#include <lzma.h>

#include <algorithm>
#include <cstring>

namespace vexo::host {
namespace {

constexpr UINTN kHeaderSize = sizeof(LZMA_STREAM_HEADER);
constexpr UINT64 kMemoryLimit = 512ull << 20;  // dictionary sizes beyond this are refused
constexpr UINTN kChunk = 1u << 20;

}  // namespace

EFI_STATUS LzmaDecodedSize(std::span<const UINT8> source, UINT64 *size) {
  if (source.size() < kHeaderSize || size == nullptr) return EFI_INVALID_PARAMETER;
  UINT64 declared;
  std::memcpy(&declared, source.data() + offsetof(LZMA_STREAM_HEADER, UncompressedSize), sizeof(declared));
  // All ones means the length is unknown, which would leave LzmaDecode nothing to check its output
  // against.
  if (declared == ~0ull) return EFI_INVALID_PARAMETER;
  if (declared > kMaxLzmaDecodedSize) return EFI_OUT_OF_RESOURCES;
  *size = declared;
  return EFI_SUCCESS;
}

EFI_STATUS LzmaDecode(std::span<const UINT8> source, std::vector<UINT8> *out) {
  UINT64 declared = 0;
  EFI_STATUS status = LzmaDecodedSize(source, &declared);
  if (EFI_ERROR(status)) return status;

  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_alone_decoder(&stream, kMemoryLimit) != LZMA_OK) return EFI_OUT_OF_RESOURCES;
  out->clear();
  // One byte of room past the declared size shows a stream that runs long.
  const UINT64 capacity = declared + 1;
  stream.next_in = source.data();
  stream.avail_in = source.size();
  lzma_ret ret = LZMA_OK;
  // Grows the output only when it is full: for a declared 3 MiB it goes to 1, 2 and 3 MiB, then at
  // most one byte more. Truncated input ends the loop with an error code once liblzma can make no
  // progress.
  while (ret == LZMA_OK) {
    if (stream.avail_out == 0) {
      UINTN used = out->size();
      if (used >= capacity) break;
      out->resize(std::min<UINT64>(capacity, used + kChunk));
      stream.next_out = out->data() + used;
      stream.avail_out = out->size() - used;
    }
    ret = lzma_code(&stream, LZMA_FINISH);
  }
  UINT64 produced = stream.total_out;
  lzma_end(&stream);
  // Trims the unused part of the last chunk. This happens before the checks, so a failed decode
  // can leave partial data in out.
  out->resize(produced);
  if (ret == LZMA_MEM_ERROR || ret == LZMA_MEMLIMIT_ERROR) return EFI_OUT_OF_RESOURCES;
  if (ret != LZMA_STREAM_END || produced != declared) return EFI_VOLUME_CORRUPTED;
  return EFI_SUCCESS;
}

}  // namespace vexo::host
