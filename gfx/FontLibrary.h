// Inside gfx: makes the font engine's one library with the routines of FontMemory.h.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace vexo::gfx {

FT_Library MakeFontLibrary();

}  // namespace vexo::gfx
