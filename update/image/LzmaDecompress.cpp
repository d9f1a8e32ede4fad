#include <lzma.h>

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "update/image/UpdateImages.h"

namespace vexo {
namespace {

// Dictionaries beyond this are refused: no update image needs more.
constexpr UINT64 kLzmaMemoryLimit = 512ull << 20;

// liblzma allocates through the pool, as the rest of the driver does.
void *LzmaAlloc(void *, size_t count, size_t size) {
  if (size != 0 && count > ~(size_t)0 / size) return nullptr;
  VOID *block = nullptr;
  return EFI_ERROR(gBS->AllocatePool(EfiBootServicesData, count * size, &block)) ? nullptr : block;
}
void LzmaFree(void *, void *block) {
  if (block != nullptr) gBS->FreePool(block);
}

}  // namespace

EFI_STATUS LzmaDecompressBuffer(const VOID *Source, UINTN SourceSize, VOID *Destination, UINTN DestinationSize,
                                VOID *Scratch, UINTN ScratchSize) {
  if (Source == nullptr || Destination == nullptr || SourceSize < sizeof(LZMA_STREAM_HEADER)) {
    return EFI_INVALID_PARAMETER;
  }
  UINT64 declared = 0;
  std::memcpy(&declared, (const UINT8 *)Source + offsetof(LZMA_STREAM_HEADER, UncompressedSize), sizeof(declared));
  if (declared != DestinationSize) return EFI_BUFFER_TOO_SMALL;

  const lzma_allocator allocator = {LzmaAlloc, LzmaFree, nullptr};
  lzma_stream stream = LZMA_STREAM_INIT;
  stream.allocator = &allocator;
  if (lzma_alone_decoder(&stream, kLzmaMemoryLimit) != LZMA_OK) return EFI_OUT_OF_RESOURCES;
  stream.next_in = (const uint8_t *)Source;
  stream.avail_in = SourceSize;
  stream.next_out = (uint8_t *)Destination;
  stream.avail_out = DestinationSize;
  // With the whole input and output at hand one call decodes everything; the loop only
  // continues while the decoder makes progress.
  lzma_ret ret = LZMA_OK;
  for (;;) {
    const size_t inBefore = stream.avail_in, outBefore = stream.avail_out;
    ret = lzma_code(&stream, LZMA_FINISH);
    if (ret != LZMA_OK || (stream.avail_in == inBefore && stream.avail_out == outBefore)) break;
  }
  const UINT64 produced = stream.total_out;
  lzma_end(&stream);
  if (ret == LZMA_MEM_ERROR || ret == LZMA_MEMLIMIT_ERROR) return EFI_OUT_OF_RESOURCES;
  if (ret != LZMA_STREAM_END || produced != DestinationSize) return EFI_VOLUME_CORRUPTED;
  return EFI_SUCCESS;
}

}  // namespace vexo
