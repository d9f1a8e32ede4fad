// What a tester or a script sees of the render tree: one line per view, and the lines the
// visible text widgets last drew, in reading order.
#pragma once

#include <uefi/Uefi.h>

#include <vector>

namespace vexo::toolkit {

class CView;

// Receives each line of a dump (ASCII apart from the texts, which are UTF-8).
typedef VOID (*ViewDumpSink)(VOID *Context, const CHAR8 *Line);

// One line per view of the subtree, depth first, indented by depth: class identity, id, the
// bound node's style id when known, absolute bounds, visible, enabled, focused; below a text
// widget, the lines its last draw laid out (without colour sequences). A null sink writes the
// lines as debug lines.
VOID DumpViewTree(CView *View, ViewDumpSink Sink = nullptr, VOID *Context = nullptr);

struct ScreenTextLine {
  INT32 X;  // screen position of the line's start and baseline
  INT32 Y;
  const CHAR16 *Text;  // the widget's text, valid until its next SetText
  UINTN Length;
  const CView *View;
};

// The drawn, non-empty lines of the text widgets whose views are visible (with every
// ancestor), on screen and inside their clip ancestors, top to bottom then left to right.
EFI_STATUS ScreenTexts(std::vector<ScreenTextLine> *Lines);

// The top of the render tree: the screen view, or the root widget's before the repaint manager
// has one; null without either.
CView *TopOfRenderTree();

}  // namespace vexo::toolkit
