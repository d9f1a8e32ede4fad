/*
 * Backs the font engine's memory callbacks with the C heap; the Memory argument is ignored.
 */
#include "toolkit/files/FreeTypeMemory.h"

#include "gfx/FontMemory.h"

#include <cstdlib>

namespace vexo::toolkit {

void *FreeTypeAlloc(void *Memory, long Size) { return Size > 0 ? std::malloc((size_t)Size) : nullptr; }

void *FreeTypeRealloc(void *Memory, long CurrentSize, long NewSize, void *Block) {
  // Block is neither resized nor freed here, so it still belongs to the caller.
  if (NewSize <= 0) return nullptr;
  return std::realloc(Block, (size_t)NewSize);
}

void FreeTypeFree(void *Memory, void *Block) { std::free(Block); }

void InstallFreeTypeMemory() { gfx::SetFontMemoryRoutines({FreeTypeAlloc, FreeTypeRealloc, FreeTypeFree}); }

}  // namespace vexo::toolkit
