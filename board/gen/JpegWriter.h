// Baseline JPEG encoding through libjpeg, kept apart because libjpeg's own integer typedefs
// clash with the UEFI ones.
#pragma once

#include <vector>

namespace vexo::board {

// RGB rows top first; 4:4:4 sampling with the standard tables.
bool EncodeJpegRgb(const unsigned char *rgb, unsigned width, unsigned height, int quality,
                   std::vector<unsigned char> *out);

}  // namespace vexo::board
