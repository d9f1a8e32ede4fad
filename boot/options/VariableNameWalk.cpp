/*
 * Enumerates UEFI variable names for a visitor, and finds and applies the Unicode collation
 * protocol for matching names against patterns. The walk hands the firmware its own previous
 * answer each time, so the name buffer and GUID must survive unchanged from one step to the next.
 */
#include "boot/options/VariableNameWalk.h"

#include <vector>

#include "engine/core/EngineGlobals.h"
#include "lib/Utf16.h"

namespace vexo {

VOID WalkVariableNames(const std::function<VOID(const CHAR16 *Name, UINTN NameBytes)> &Visit) {
  std::vector<CHAR16> name(40, 0);
  EFI_GUID guid{};
  for (UINTN visited = 0; visited < kMaxVariableNames; ++visited) {
    UINTN size = name.size() * sizeof(CHAR16);
    EFI_STATUS status = gRT->GetNextVariableName(&size, name.data(), &guid);
    if (status == EFI_BUFFER_TOO_SMALL) {
      // A size that already fits would make the retry fail the same way, so the walk stops.
      if (size <= name.size() * sizeof(CHAR16)) return;
      // Rounds bytes up to whole characters, 83 bytes giving 42; resizing keeps the previous name,
      // which the retry needs as input.
      name.resize((size + sizeof(CHAR16) - 1) / sizeof(CHAR16), 0);
      size = name.size() * sizeof(CHAR16);
      status = gRT->GetNextVariableName(&size, name.data(), &guid);
    }
    if (EFI_ERROR(status)) return;
    const UINTN chars = StrnLen16(name.data(), name.size());
    if (chars == name.size()) return;  // no terminator: the walk cannot go on from this name
    Visit(name.data(), (chars + 1) * sizeof(CHAR16));
  }
}

EFI_STATUS LocateCollation(EFI_UNICODE_COLLATION_PROTOCOL **Collation) {
  EFI_GUID guid2 = EFI_UNICODE_COLLATION_PROTOCOL2_GUID;
  EFI_STATUS status = gBS->LocateProtocol(&guid2, nullptr, (VOID **)Collation);
  if (!EFI_ERROR(status)) return status;
  EFI_GUID guid1 = EFI_UNICODE_COLLATION_PROTOCOL_GUID;
  return gBS->LocateProtocol(&guid1, nullptr, (VOID **)Collation);
}

BOOLEAN NameMatches(EFI_UNICODE_COLLATION_PROTOCOL *Collation, const CHAR16 *Name, const CHAR16 *Pattern) {
  return Collation->MetaiMatch(Collation, const_cast<CHAR16 *>(Name), const_cast<CHAR16 *>(Pattern));
}

}  // namespace vexo
