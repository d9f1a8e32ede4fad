// What the keyboard, pointer and focus dispatch asks of later parts of the graphical stack:
// the repaint manager's key target and cursor views (RepaintTargets.cpp), the on-screen
// keyboard's pointer check (the keyboard bridge) and the pages' hot-key table
// (PendingPageNeeds.cpp until its owner).
#pragma once

#include <uefi/Uefi.h>

#include <span>

// The on-screen keyboard's pointer check, show and hide.
#include "toolkit/keyboard/KeyboardBridge.h"

namespace vexo::toolkit {

class CView;
struct GuiHotKeyRow;

// The view that takes key actions while no focus entry is current (set by ShowPage to the page
// shown), or null.
CView *GetKeyTargetView();
// The cursor widget's view, which the pointer poll moves, or null.
CView *GetCursorView();
// The graphical pages' hot keys.
std::span<const GuiHotKeyRow> GuiHotKeyTable();

}  // namespace vexo::toolkit
