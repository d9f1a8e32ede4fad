// The resident pages' slots as the pages read them.
#pragma once

#include "toolkit/ToolkitState.h"

namespace vexo::pages {

inline toolkit::LayoutNode *ResidentRoot(toolkit::ResidentPage Page) {
  return toolkit::gToolkit.Session.ResidentPages[static_cast<UINTN>(Page)];
}
// The slot a resident page's builder keeps its root in.
inline toolkit::LayoutNode *&ResidentSlot(toolkit::ResidentPage Page) {
  return toolkit::gToolkit.Session.ResidentPages[static_cast<UINTN>(Page)];
}

}  // namespace vexo::pages
