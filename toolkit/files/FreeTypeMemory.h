// The font engine's memory: C-library allocation, reallocation and release, always paired.
#pragma once

namespace vexo::toolkit {

void *FreeTypeAlloc(void *Memory, long Size);
// The old contents up to the smaller size are kept.
void *FreeTypeRealloc(void *Memory, long CurrentSize, long NewSize, void *Block);
void FreeTypeFree(void *Memory, void *Block);

// Hands the three routines to gfx before its font library is made.
void InstallFreeTypeMemory();

}  // namespace vexo::toolkit
