/*
 * Compresses a buffer in one pass with liblzma and patches the decoded size into the header. The
 * input is handed over whole, and the output buffer grows until the encoder reports the end of the
 * stream.
 */
#include "fwbuild/fv/LzmaEncoder.h"

#include <uefi/FirmwareSection.h>

#include <lzma.h>

namespace vexo::fwbuild {

std::optional<Bytes> LzmaCompress(ByteSpan data, UINT32 preset) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, preset)) return std::nullopt;
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&stream, &options) != LZMA_OK) return std::nullopt;

  Bytes out(sizeof(LZMA_STREAM_HEADER) + data.size() + data.size() / 2 + 4096);
  stream.next_in = data.data();
  stream.avail_in = data.size();
  stream.next_out = out.data();
  stream.avail_out = out.size();
  lzma_ret ret;
  while ((ret = lzma_code(&stream, LZMA_FINISH)) == LZMA_OK) {
    if (stream.avail_out == 0) {
      size_t used = out.size();
      // Resizing may move the buffer, so next_out is set again from the new start plus the bytes
      // already used.
      out.resize(out.size() * 2);
      stream.next_out = out.data() + used;
      stream.avail_out = out.size() - used;
    }
  }
  size_t produced = stream.total_out;
  // Runs before the result is tested so that the encoder's memory is released on failure too.
  lzma_end(&stream);
  if (ret != LZMA_STREAM_END) return std::nullopt;
  out.resize(produced);
  // The streaming encoder writes "size unknown"; readers of this form take the real size.
  StoreValue<UINT64>(out, offsetof(LZMA_STREAM_HEADER, UncompressedSize), data.size());
  return out;
}

}  // namespace vexo::fwbuild
