// The default favourites' table: a question by its prompt string id on its form.
#pragma once

#include <uefi/Uefi.h>

#include <span>

namespace vexo::pages {

struct DefaultFavorite {
  UINT16 PromptStringId;
  UINT16 FormId;
};
static_assert(sizeof(DefaultFavorite) == 4);

std::span<const DefaultFavorite> DefaultFavoritesTable();

}  // namespace vexo::pages
