#include "engine/text/ScreenBuffer.h"

namespace vexo {

// TODO(AllocateScreenBuffers): placeholder with no effect until the text screen is built.
EFI_STATUS AllocateScreenBuffers(UINT8) { return EFI_UNSUPPORTED; }

}  // namespace vexo
