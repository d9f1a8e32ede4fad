/*
 * Looks up a built-in file by walking the table from its start, so of two rows with equal names
 * the earlier is returned.
 */
#include "toolkit/files/BuiltInFileTable.h"

namespace vexo::toolkit {

const BuiltInFile *FindBuiltInFile(const CHAR8 *Name) {
  if (Name == nullptr) return nullptr;
  for (UINTN row = 0; row < kBuiltInFileCount; ++row) {
    const CHAR8 *a = kBuiltInFileTable[row].Name;
    const CHAR8 *b = Name;
    while (*a != 0 && *a == *b) ++a, ++b;
    if (*a == 0 && *b == 0) return &kBuiltInFileTable[row];
  }
  return nullptr;
}

}  // namespace vexo::toolkit
