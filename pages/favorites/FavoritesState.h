// The favourites' page state: the editor page ("My Favorite & Shortcut") with its root, the
// favourite rows taken out of its list (released once no routine of theirs runs), whether the
// "My Favorite" tab must be rebuilt, and the tree map's expand-all toggle. The list itself is
// FrameState::Favorites, which the frame's seeding fills.
#pragma once

#include <uefi/Uefi.h>

#include <vector>

#include "pages/builder/PageBuilder.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

struct FavoritesState {
  StaticPage Page;                            // the editor's fixed rows
  toolkit::LayoutNode *Root = nullptr;        // the editor's root while it stands
  std::vector<toolkit::LayoutNode *> Retired;  // unlinked favourite rows, hidden
  BOOLEAN Dirty = FALSE;         // the "My Favorite" tab's rows are rebuilt before it shows
  BOOLEAN TreeExpanded = FALSE;  // "expand all" was the toggle's last action (the whole boot)
};

}  // namespace vexo::pages
