// Widgets and the view services they rely on: observers, layout managers, focus search over
// linked views, event bubbling, reference counts and tear-down, the line painter's styles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/view/LinePainter.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"

using namespace vexo;
using namespace vexo::toolkit;

namespace {

// Records callbacks from views, layout managers and widgets as text in a shared Log, then compares
// the whole list, so a wrong order fails as surely as a missing call. The recording classes keep a
// reference to the Log, which each test therefore declares first: views torn down at the end of a
// scope can still write to it. The Separators fixture works differently: it draws a line painter
// into a view's surface and reads single pixels back.
struct Log {
  std::vector<std::string> lines;
  void Add(const std::string &line) { lines.push_back(line); }
};

class RecordingObserver : public CViewObserver {
 public:
  explicit RecordingObserver(Log &log) : log_(log) {}
  // Counts without ever deleting, so the observer can live on the stack and show what the view
  // takes and gives back.
  void AddRef() override { ++references; }
  void Release() override { --references; }
  void OnViewChanged(CView *view, UINT32 mask) override { log_.Add("mask " + std::to_string(mask)); }
  int references = 0;

 private:
  Log &log_;
};

// Unlike the observer, this overrides no reference counting, so it is created with new and lives
// by the count of its base class.
class RecordingLayout : public CLayoutManager {
 public:
  explicit RecordingLayout(Log &log) : log_(log) {}
  void Relayout(CView *view) override { log_.Add("relayout"); }
  void OnChildAdded(CView *view, CView *child) override { log_.Add("added"); }
  void OnChildRemoved(CView *view, CView *child) override { log_.Add("removed"); }
  void OnAttached(CView *view) override { log_.Add("attached"); }
  void OnDetached(CView *view) override { log_.Add("detached"); }

 private:
  Log &log_;
};

// An item that records the events that reach it.
class RecordingItem : public CWidget {
 public:
  // The new item's first reference passes to the returned pointer through Adopt, so the caller
  // must not release it separately. The view is created before the item is handed out, so GetView
  // can be used at once.
  static RefPtr<RecordingItem> Make(CView *parent, Log &log) {
    auto *item = new RecordingItem(log);
    item->CreateView(parent);
    return RefPtr<RecordingItem>::Adopt(item);
  }
  void OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit) override {
    log_.Add("click " + std::to_string(x) + "," + std::to_string(y));
  }
  void OnPrimaryDown(INT32 x, INT32 y, UINT32 flags, CView *hit) override { log_.Add("down"); }
  void OnMessage(UINT32 message) override { log_.Add("message " + std::to_string(message)); }
  // Reads the state from the view at the time of the call, so the expected "marked 0" also proves
  // that the view changes its state before it tells the widget.
  void OnMarked() override { log_.Add(std::string("marked ") + (GetView()->IsMarked() ? "1" : "0")); }

 private:
  explicit RecordingItem(Log &log) : log_(log) {}
  Log &log_;
};

// A widget class made without a view.
class Viewless : public CWidget {
 public:
  Viewless() = default;
};

TEST(Views, ObserversHearTheMasksTheyAskFor) {
  Log log;
  RecordingObserver observer(log);
  {
    RefPtr<CView> view = CView::Make();
    view->AddObserver(&observer, kObserveX | kObserveY);
    EXPECT_EQ(observer.references, 1);
    view->SetX(5);
    view->SetY(6);
    // Width is outside the requested mask, so this change must leave no line.
    view->SetWidth(7);
    view->BringToFront();   // 17 shares bit 1 with the mask
    view->MarkContentDirty();  // 16 does not
    EXPECT_EQ(log.lines, (std::vector<std::string>{"mask 1", "mask 2", "mask 17"}));
    view->RemoveObserver(&observer);
    EXPECT_EQ(observer.references, 0);
    // Registered again so that the view is destroyed with an observer still attached. The count
    // goes to 1 and must return to 0, not to -1.
    view->AddObserver(&observer, kObserveWidth);
  }
  EXPECT_EQ(observer.references, 0);  // the destroyed view released it once
}

TEST(Views, LayoutManagerCallsAndTheRelayoutMask) {
  Log log;
  RefPtr<CView> parent = CView::Make();
  RecordingObserver observer(log);
  parent->AddObserver(&observer, kObserveRelayout);
  auto *layout = new RecordingLayout(log);
  parent->SetLayout(layout);
  layout->Release();  // the view holds it now
  RefPtr<CView> child = CView::Make(parent.Get());
  // The test announces the child itself. Making the child and this call together must give a
  // single "added".
  parent->OnChildAdded(child.Get());
  child->SetX(3);  // the parent lays out again, observers hear 18
  child->SetLayoutNeutral(TRUE);
  child->SetX(4);  // layout neutral: only a fit, no layout
  // Gives one "removed" with no further relayout, since the child is layout neutral by now.
  parent->RemoveChild(child.Get());
  child.Reset();
  // Drops the view that holds the layout, which yields the final "detached". The log is compared
  // after this so that tear-down is covered too.
  parent.Reset();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"attached", "relayout", "added", "relayout", "mask 18", "removed",
                                                 "detached"}));
}

// The parent's children are a, b and linked, in that order, with inner below a. Each step takes
// the current winner out of the running to reveal the next: linked, then inner, then b, then
// nothing.
TEST(Views, FocusSearchEntersLinkedViewsFirst) {
  Log log;
  RefPtr<CView> parent = CView::Make();
  RefPtr<RecordingItem> a = RecordingItem::Make(parent.Get(), log);
  RefPtr<RecordingItem> b = RecordingItem::Make(parent.Get(), log);
  RefPtr<RecordingItem> inner = RecordingItem::Make(a->GetView(), log);
  RefPtr<RecordingItem> linked = RecordingItem::Make(parent.Get(), log);
  // Item a is left out, so the search can pass through it to its link and its child but never
  // return it.
  for (CWidget *w : {b.Get(), inner.Get(), linked.Get()}) {
    w->GetView()->SetFocusable(TRUE);
    w->GetView()->SetEnabled(TRUE);
  }
  a->GetView()->SetLinkedView(linked->GetView());
  CView *first = parent->GetFirstChild();
  EXPECT_EQ(CView::FindFocusableForward(first), linked->GetView());
  // A disabled view is passed over, so the search falls back from the link to a's own child.
  linked->GetView()->SetEnabled(FALSE);
  EXPECT_EQ(CView::FindFocusableForward(first), inner->GetView());
  inner->GetView()->SetVisible(FALSE);
  EXPECT_EQ(CView::FindFocusableForward(first), b->GetView());
  // Starts at linked, the last child, which is disabled, and walks back to b.
  EXPECT_EQ(CView::FindFocusableBackward(parent->GetLastChild()), b->GetView());
  b->GetView()->SetEnabled(FALSE);
  EXPECT_EQ(CView::FindFocusableBackward(parent->GetLastChild()), nullptr);

  // The chain marker marks the end of the linked chain and unmarks the previous end.
  parent->SetChainMarkingEnabled(TRUE);
  // The chain now runs from the parent to a and on to linked, so linked is the end that gets
  // marked first.
  parent->SetLinkedView(a->GetView());
  log.lines.clear();
  parent->MarkLinkedChainEnd();
  // Linking the parent to b shortens the chain to a single step. The next call unmarks linked and
  // then marks b, which gives "marked 0" before the last "marked 1".
  parent->SetLinkedView(b->GetView());
  parent->MarkLinkedChainEnd();
  EXPECT_TRUE(b->GetView()->IsMarked());
  EXPECT_FALSE(linked->GetView()->IsMarked());
  EXPECT_EQ(log.lines, (std::vector<std::string>{"marked 1", "marked 0", "marked 1"}));
}

TEST(Widgets, EventsBubbleToTheItem) {
  Log log;
  RefPtr<CView> screen = CView::Make();
  RefPtr<RecordingItem> item = RecordingItem::Make(screen.Get(), log);
  RefPtr<CWidget> plain = CWidget::Make(item->GetView());
  RefPtr<CView> plainView = CView::Make(item->GetView());
  // The plain widget handles nothing itself, so the click climbs to the item with its coordinates
  // unchanged.
  plain->GetView()->OnClick(4, 5, 0, plain->GetView());
  plain->GetView()->OnPrimaryDown(4, 5, 0, plain->GetView());
  plainView->OnPrimaryDown(1, 1, 0, plainView.Get());  // no delegate: the parent view's
  plainView->OnClick(1, 1, 0, plainView.Get());        // a click stops at a view without one
  plain->GetView()->OnThirdButton(1, 1, 0, nullptr);   // reaches the item, which ignores it
  plain->GetView()->SendMessageUp(7);
  // Travels down from the screen, while message 7 travelled up from the plain widget; the two
  // numbers keep the directions apart in the log.
  screen->BroadcastMessage(8);
  // Seven calls give five lines: the click on the view without a delegate and the third button
  // leave none.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"click 4,5", "down", "down", "message 7", "message 8"}));
  EXPECT_FALSE(plain->GetView()->OnKey(1));
  EXPECT_TRUE(plain->IsMyView(plain->GetView()));
  EXPECT_FALSE(plain->IsMyView(plainView.Get()));
}

TEST(Widgets, CountsAndTearDownInEitherOrder) {
  Viewless *bare = new Viewless();
  bare->SetView(nullptr);
  // SetView takes a reference even when the view is null, so two releases are needed to balance
  // it.
  EXPECT_EQ(bare->References(), 2);
  bare->Release();
  bare->Release();

  {
    // The owner lets go first: the view still holds the widget.
    RefPtr<CView> parent = CView::Make();
    RefPtr<CWidget> widget = CWidget::Make(parent.Get());
    // One reference belongs to the creator and one to the view. The view's own count is 1, held by
    // the parent, so the widget's pointer to its view is not counted.
    EXPECT_EQ(widget->References(), 2);
    EXPECT_EQ(widget->GetView()->References(), 1);
    // Fetched before the reset, because the widget can't be asked through the emptied pointer
    // afterwards.
    CView *view = widget->GetView();
    widget.Reset();
    EXPECT_EQ(view->GetDelegate()->References(), 1);
  }
  {
    // The view goes first: the widget outlives it without a view.
    RefPtr<CView> parent = CView::Make();
    RefPtr<CWidget> widget = CWidget::Make(parent.Get());
    // Destroying the parent destroys the child view, which must clear the widget's pointer and
    // give its reference back, taking the count from 2 to 1.
    parent.Reset();
    EXPECT_EQ(widget->GetView(), nullptr);
    EXPECT_EQ(widget->References(), 1);
  }
  {
    // A widget made without a parent: its creator's release ends both.
    RefPtr<CWidget> loose = CWidget::Make(nullptr);
    ASSERT_NE(loose->GetView(), nullptr);
    EXPECT_EQ(loose->GetView()->GetDelegate(), loose.Get());
  }
}

class Separators : public ::testing::Test {
 protected:
  // The painter's view w x h with a white foreground, rendered.
  CView *Paint(UINT32 style, INT32 w, INT32 h, BOOLEAN vertical = FALSE) {
    // Each call replaces the parent and painter of the call before, so a view returned earlier
    // must not be used after the next Paint.
    parent_ = CView::Make();
    parent_->SetForegroundColor(0xFFFFFFFF);
    painter_ = CLinePainter::Make(parent_.Get(), style, vertical);
    CView *view = painter_->GetView();
    view->SetWidth(w);
    view->SetHeight(h);
    view->SetHasContent(TRUE);
    view->InvalidateContent();
    UINT32 *pixels = view->GetPixels();
    EXPECT_NE(pixels, nullptr);
    gfx::Canvas &canvas = view->GetSurface()->Canvas();
    // Starts from transparent pixels, so any alpha read later comes from the Draw call below.
    canvas.Clear(0);
    painter_->Draw(canvas);
    return view;
  }
  UINT32 Alpha(CView *view, int x, int y) { return gfx::ColorA(view->GetSurface()->Bitmap().ColorAt(x, y)); }

  RefPtr<CView> parent_;
  RefPtr<CLinePainter> painter_;
};

TEST_F(Separators, SolidBarOfHeightOneIsRowZero) {
  CView *view = Paint(1, 50, 1);
  EXPECT_EQ(view->GetSurface()->Bitmap().ColorAt(10, 0), 0xFFFFFFFFu);
  // At height 6 both the first and the last row are opaque, so the bar fills the view rather than
  // staying on row 0.
  CView *tall = Paint(1, 50, 6);
  EXPECT_EQ(Alpha(tall, 10, 0), 255u);
  EXPECT_EQ(Alpha(tall, 10, 5), 255u);
  CView *vertical = Paint(1, 4, 30, TRUE);
  EXPECT_EQ(Alpha(vertical, 0, 10), 255u);
  EXPECT_EQ(Alpha(vertical, 3, 10), 255u);
}

TEST_F(Separators, HairlineAndFades) {
  // The line sits at the bottom: row 4 of 5 has some alpha and row 1 has none.
  CView *hairline = Paint(0, 50, 5);
  EXPECT_GT(Alpha(hairline, 10, 4), 0u);
  EXPECT_EQ(Alpha(hairline, 10, 1), 0u);

  // Style 6 fades towards both ends, so the samples at 10 and 90 of 100 must be weaker than the
  // one at 50.
  CView *both = Paint(6, 100, 4);
  const UINT32 middle = Alpha(both, 50, 2), left = Alpha(both, 10, 2), right = Alpha(both, 90, 2);
  EXPECT_GT(middle, 200u);
  EXPECT_LT(left, middle);
  EXPECT_LT(right, middle);
  EXPECT_LT(Alpha(both, 0, 2), 20u);

  CView *toLeft = Paint(4, 100, 4);  // strongest at the right end
  EXPECT_GT(Alpha(toLeft, 95, 2), Alpha(toLeft, 50, 2));
  EXPECT_GT(Alpha(toLeft, 50, 2), Alpha(toLeft, 5, 2));
  CView *toRight = Paint(5, 100, 4);
  EXPECT_GT(Alpha(toRight, 5, 2), Alpha(toRight, 50, 2));

  // Nothing is drawn for this style, so the cleared canvas shows through.
  CView *unknown = Paint(2, 100, 4);
  EXPECT_EQ(Alpha(unknown, 50, 2), 0u);
}

}  // namespace
