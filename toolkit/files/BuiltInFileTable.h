// Files the driver carries in its own data, served by bare name (the font engine asks for
// "DroidSans.ttf"). The rows are generated at build time.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

struct BuiltInFile {
  const CHAR8 *Name;
  const UINT8 *Data;
  UINT32 Size;
};

extern const BuiltInFile kBuiltInFileTable[];
extern const UINTN kBuiltInFileCount;

// The row whose name equals Name exactly (case and length), or NULL.
const BuiltInFile *FindBuiltInFile(const CHAR8 *Name);

}  // namespace vexo::toolkit
