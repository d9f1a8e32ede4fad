// Decoder of the 13-byte header LZMA form (liblzma's LZMA_Alone decoder). The output is grown
// as data is decoded, never trusted from the header alone, and capped.
#pragma once

#include <uefi/Uefi.h>

#include <span>
#include <vector>

namespace vexo::host {

inline constexpr UINT64 kMaxLzmaDecodedSize = 256ull << 20;
inline constexpr UINT32 kLzmaScratchSize = 0x10000;

// The decoded size the header declares. EFI_INVALID_PARAMETER when fewer than 13 bytes or
// the size is "unknown"; EFI_OUT_OF_RESOURCES above kMaxLzmaDecodedSize.
EFI_STATUS LzmaDecodedSize(std::span<const UINT8> source, UINT64 *size);
// Decodes a whole stream; EFI_VOLUME_CORRUPTED when the data is bad or its length differs
// from the declared size.
EFI_STATUS LzmaDecode(std::span<const UINT8> source, std::vector<UINT8> *out);

}  // namespace vexo::host
