// A decoded image as views and caches share it: immutable, freed when its last holder lets go.
#pragma once

#include "gfx/Bitmap.h"

#include <memory>

namespace vexo::toolkit {

using ImageRef = std::shared_ptr<const gfx::Bitmap>;

}  // namespace vexo::toolkit
