/*
 * Walks the view tree without changing it, for two kinds of report. One formats a line per view
 * and hands it to a sink as it goes, hidden views included; the other gathers the text lines that
 * can be seen into a vector and sorts them by position. Both recurse from a view through its child
 * list, stop at the same depth limit and reach a text widget's layout through the same checked
 * cast. The dump starts at whatever view the caller names, the text report at the top of the
 * render tree.
 */
#include "toolkit/view/ViewTreeDump.h"

#include "engine/core/SystemServices.h"
#include "lib/Utf16.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeLookup.h"
#include "toolkit/repaint/Invalidation.h"
#include "toolkit/text/TextMeasure.h"
#include "toolkit/text/TextWidget.h"
#include "toolkit/view/RootWidget.h"

#include <uefi/StatusCode.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace vexo::toolkit {
namespace {

// Deeper trees than this are not walked (a tree is never this deep; a cycle would be).
constexpr int kMaxDumpDepth = 256;
// GetNavigationTarget's kind for the current entry.
constexpr UINT32 kNavigationCurrent = 7;

// The driver has no RTTI, so the identity check is what makes the static_cast valid. IsKindOf
// compares identity addresses and knows no base classes: a subclass that returns an identity of
// its own gives null here.
const CTextWidget *TextWidgetOf(const CView *view) {
  const CWidget *widget = view->GetDelegate();
  if (widget == nullptr || !widget->IsKindOf(CTextWidget::kClass)) return nullptr;
  return static_cast<const CTextWidget *>(widget);
}

// Null without a manager, a listener in slot 0 or a target; every view then prints focused=0, as
// no view in the walk is null.
const CView *FocusedView() {
  CGuiManager *manager = gToolkit.GuiManager.get();
  CKeyListener *focus = manager != nullptr ? manager->KeyListeners[0] : nullptr;
  return focus != nullptr ? focus->GetNavigationTarget(kNavigationCurrent) : nullptr;
}

// The line is passed as an argument to %a, never as the format, so a percent sign in a widget's
// text prints as it is.
void DebugSink(VOID *, const CHAR8 *line) { DebugPrint(DEBUG_INFO, u"%a\n", line); }

// Writes the view before its children. The sink gets a pointer into a local string that is reused
// for the text lines, so a sink that keeps a line must copy it before it returns.
void DumpView(const CView *view, int depth, const CView *focused, ViewDumpSink sink, VOID *context) {
  if (depth > kMaxDumpDepth) return;
  const CWidget *widget = view->GetDelegate();
  const ClassIdentity *identity = widget != nullptr ? widget->Identity() : nullptr;
  // A delegate without an identity prints as CWidget, a view without a delegate as CView.
  const char *name = identity != nullptr ? identity->name : (widget != nullptr ? "CWidget" : "CView");
  std::string line(2 * depth, ' ');
  char buffer[192];
  std::snprintf(buffer, sizeof buffer, "%s id=%u", name, (unsigned)view->GetId());
  line += buffer;
  UINT32 styleId = 0;
  if (FindBoundNodeStyleId(view, &styleId)) {
    std::snprintf(buffer, sizeof buffer, " style=%u", (unsigned)styleId);
    line += buffer;
  }
  std::snprintf(buffer, sizeof buffer, " (%d,%d %dx%d) visible=%d enabled=%d focused=%d", (int)view->GetAbsoluteX(),
                (int)view->GetAbsoluteY(), (int)view->GetWidth(), (int)view->GetHeight(), view->IsVisible() ? 1 : 0,
                view->IsEnabled() ? 1 : 0, view == focused ? 1 : 0);
  line += buffer;
  sink(context, line.c_str());
  if (const CTextWidget *text = TextWidgetOf(view)) {
    const CTextLayout &layout = text->GetLayout();
    // Unlike CollectTexts, this neither skips empty lines nor asks LineDrawn. The line end is
    // exclusive and the text is not terminated there, so the length is passed on: start 5 and end
    // 12 give 7 units.
    for (UINTN i = 0; i < layout.LineCount(); ++i) {
      const CHAR16 *start = layout.Text() + layout.LineStart(i);
      const UINTN length = (UINTN)(layout.LineEnd(i) - layout.LineStart(i));
      line.assign(2 * depth + 2, ' ');
      line += "| " + Utf16ToUtf8(std::u16string_view(start, length));
      sink(context, line.c_str());
    }
  }
  for (const CView *child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    DumpView(child, depth + 1, focused, sink, context);
  }
}

// The clip is taken by value: each call narrows its own copy, so one branch's clipping never
// reaches its siblings. A hidden view ends the walk of its whole subtree.
void CollectTexts(const CView *view, gfx::Rect clip, int depth, std::vector<ScreenTextLine> *lines) {
  if (depth > kMaxDumpDepth || !view->IsVisible()) return;
  const gfx::Rect bounds = view->GetBounds();
  // A view that is off screen only loses its own text; its children are still walked, since they
  // may lie outside its bounds.
  if (const CTextWidget *text = TextWidgetOf(view); text != nullptr && view->IsOnScreen()) {
    const CTextLayout &layout = text->GetLayout();
    const gfx::FontMetrics metrics = text->GetPaint().GetFontMetrics();
    // Intersect narrows the rectangle it is called on, so a copy is used and the clip stays whole
    // for the children.
    gfx::Rect visible = bounds;
    if (visible.Intersect(clip)) {
      for (UINTN i = 0; i < layout.LineCount(); ++i) {
        const UINT64 start = layout.LineStart(i), end = layout.LineEnd(i);
        if (!layout.LineDrawn(i) || end <= start) continue;
        const CHAR16 *p = layout.Text() + start;
        const float x = bounds.left + layout.LineX(i), baseline = bounds.top + layout.LineBaseline(i);
        const float width = (float)MeasureTextWidth(p, p + (end - start), text->GetPaint());
        // The ascent is added, being negative above the baseline: baseline 100, ascent -12 and
        // descent 4 give a box from 88 to 104. A width of at least 1 keeps a line that measures 0
        // from having an empty box.
        const gfx::Rect box{x, baseline + metrics.ascent, x + std::max(width, 1.0f), baseline + metrics.descent};
        if (!box.Intersects(visible)) continue;
        // The fractions are dropped before the sort, so baselines 100.2 and 100.8 both become 100
        // and count as one row.
        lines->push_back({(INT32)x, (INT32)baseline, p, (UINTN)(end - start), view});
      }
    }
  }
  // Comes after the view's own text, as it narrows the clip for the children. A view that does not
  // clip hands the clip on unchanged, so children beyond its bounds are still reported.
  if (view->Clips() && !clip.Intersect(bounds)) return;
  for (const CView *child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    CollectTexts(child, clip, depth + 1, lines);
  }
}

}  // namespace

CView *TopOfRenderTree() {
  if (CView *screen = GetScreenView()) return screen;
  return gToolkit.Root != nullptr ? gToolkit.Root->GetScreenView() : nullptr;
}

VOID DumpViewTree(CView *View, ViewDumpSink Sink, VOID *Context) {
  if (View == nullptr) return;
  // The focus is looked up once, so the whole dump is compared against the same view.
  DumpView(View, 0, FocusedView(), Sink != nullptr ? Sink : DebugSink, Context);
}

EFI_STATUS ScreenTexts(std::vector<ScreenTextLine> *Lines) {
  if (Lines == nullptr) return EFI_INVALID_PARAMETER;
  // Cleared before the tree is looked for, so a caller that gets EFI_NOT_READY holds an empty list
  // and no lines of an earlier call.
  Lines->clear();
  const CView *top = TopOfRenderTree();
  if (top == nullptr) return EFI_NOT_READY;
  const gfx::Rect screen = gfx::Rect::FromXYWH(0, 0, (float)gToolkit.ScreenWidth, (float)gToolkit.ScreenHeight);
  CollectTexts(top, screen, 0, Lines);
  // Sorts by baseline, then by X: (50,20), (10,40), (10,20) become (10,20), (50,20), (10,40).
  // Being stable, it leaves lines at the same position in tree order.
  std::stable_sort(Lines->begin(), Lines->end(), [](const ScreenTextLine &a, const ScreenTextLine &b) {
    return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
  });
  return EFI_SUCCESS;
}

}  // namespace vexo::toolkit
