// Writes a frame buffer as an 8-bit RGB PNG file (libpng).
#pragma once

#include <string>

#include "console/FrameBuffer.h"

namespace vexo::host {

// False when the file cannot be written; the reason goes to *error when given.
bool WritePng(const FrameBuffer &screen, const std::string &path, std::string *error = nullptr);

}  // namespace vexo::host
