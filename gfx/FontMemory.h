// The memory routines the font engine allocates with. An owner may hand its own before the
// first typeface is made; otherwise the engine's default routines are used.
#pragma once

namespace vexo::gfx {

struct FontMemoryRoutines {
  void *(*alloc)(void *memory, long size);
  void *(*realloc)(void *memory, long currentSize, long newSize, void *block);
  void (*free)(void *memory, void *block);
};

// False once the font engine's library exists (the routines it was made with stay).
bool SetFontMemoryRoutines(const FontMemoryRoutines &routines);

}  // namespace vexo::gfx
