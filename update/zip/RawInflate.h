// Raw DEFLATE decoding (RFC 1951, no zlib or gzip wrapper) into a buffer of fixed size: reads at
// most the source size, writes at most the destination size, and tells how much it produced.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

// EFI_SUCCESS: the final block ended. EFI_BUFFER_TOO_SMALL: the destination filled before the
// stream ended. EFI_VOLUME_CORRUPTED: the stream is malformed or runs past the source. In every
// case *Produced holds the bytes written so far.
EFI_STATUS RawInflate(UINT8 *Destination, UINTN DestinationSize, const UINT8 *Source, UINTN SourceSize,
                      UINTN *Produced);

}  // namespace vexo
