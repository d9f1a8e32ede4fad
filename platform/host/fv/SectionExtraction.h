// The Decompress protocol and the LZMA guided-section extraction protocol on the host. Both
// serve the LZMA form with the 13-byte header (the form the firmware tools write); the
// standard EFI compression is not served.
#pragma once

#include "Platform.h"

namespace vexo::host {

// Installs both protocols once per platform (later calls find them installed).
EFI_STATUS InstallSectionExtraction(Platform &platform);

}  // namespace vexo::host
