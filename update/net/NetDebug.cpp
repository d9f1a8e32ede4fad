/*
 * Builds each line of hex in a stack buffer and prints it whole; a zero length prints nothing.
 */
#include "update/net/NetDebug.h"

#include "engine/core/SystemServices.h"
#include "engine/format/WideFormat.h"

namespace vexo {

VOID DebugDumpBytes(const UINT8 *Bytes, UINTN Length) {
  constexpr UINTN kPerLine = 16;
  for (UINTN at = 0; at < Length; at += kPerLine) {
    // Three characters per byte plus the terminator: 49 for a full line.
    CHAR16 line[kPerLine * 3 + 1] = {};
    UINTN used = 0;
    for (UINTN i = at; i < Length && i < at + kPerLine; ++i) {
      used += FormatWideTextN(line + used, sizeof(line) / sizeof(line[0]) - used, u"%02x ", (UINTN)Bytes[i]);
    }
    DebugPrint(kDebugInfo, u"%s", (const CHAR16 *)line);
  }
}

}  // namespace vexo
