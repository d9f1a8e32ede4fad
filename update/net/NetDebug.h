// Debug lines of the network client's datagrams: their bytes, sixteen to a line.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

VOID DebugDumpBytes(const UINT8 *Bytes, UINTN Length);

}  // namespace vexo
