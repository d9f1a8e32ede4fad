// What the keyboard, pointer and focus dispatch asks of later parts of the graphical stack:
// the repaint manager's key target and cursor views (RepaintTargets.cpp), the on-screen
// keyboard's pointer check and the pages' hot-key table (Pending*Needs.cpp until their owners).
#pragma once

#include <uefi/Uefi.h>

#include <span>

namespace vexo::toolkit {

class CView;
struct GuiHotKeyRow;

// The view that takes key actions while no focus entry is current (set by ShowPage to the page
// shown), or null.
CView *GetKeyTargetView();
// The cursor widget's view, which the pointer poll moves, or null.
CView *GetCursorView();
// True while the point lies on the shown on-screen keyboard: the keyboard takes the pointer.
BOOLEAN IsPointerOverKeyboard(INT32 X, INT32 Y);
// Shows the on-screen keyboard in a mode (1 decimal, 2 hexadecimal, 3 text) and hides it.
VOID ShowOnScreenKeyboard(UINT32 Mode);
VOID HideOnScreenKeyboard();
// The graphical pages' hot keys.
std::span<const GuiHotKeyRow> GuiHotKeyTable();

}  // namespace vexo::toolkit
