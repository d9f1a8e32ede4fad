/*
 * Keeps the font engine's allocation routines and builds its library with them.
 * SetFontMemoryRoutines has to succeed before MakeFontLibrary runs, since the latter closes the
 * choice; the callbacks then forward to the shared gRoutines.
 */
#include "gfx/FontMemory.h"

#include "gfx/FontLibrary.h"

#include FT_MODULE_H

namespace vexo::gfx {
namespace {

FontMemoryRoutines gRoutines{};
bool gLibraryMade = false;

void *Alloc(FT_Memory memory, long size) { return gRoutines.alloc(memory, size); }
void *Realloc(FT_Memory memory, long currentSize, long newSize, void *block) {
  return gRoutines.realloc(memory, currentSize, newSize, block);
}
void Free(FT_Memory memory, void *block) { gRoutines.free(memory, block); }

}  // namespace

bool SetFontMemoryRoutines(const FontMemoryRoutines &routines) {
  if (gLibraryMade || !routines.alloc || !routines.realloc || !routines.free) return false;
  gRoutines = routines;
  return true;
}

FT_Library MakeFontLibrary() {
  // Set before the attempt, so a failed one also blocks later changes.
  gLibraryMade = true;
  FT_Library library = nullptr;
  if (!gRoutines.alloc) return FT_Init_FreeType(&library) == 0 ? library : nullptr;
  // Static because the library keeps this pointer while it lives.
  static FT_MemoryRec_ memory{nullptr, Alloc, Free, Realloc};
  if (FT_New_Library(&memory, &library) != 0) return nullptr;
  FT_Add_Default_Modules(library);
  FT_Set_Default_Properties(library);
  return library;
}

}  // namespace vexo::gfx
