// The focus chain: entries and their enabled flags, focusing, reorder, insert and remove at the
// chain's ends and over the current entry, navigation targets, and key actions that bubble.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/input/FocusManager.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"

using namespace vexo;
using namespace vexo::toolkit;

namespace {

// A widget that logs focus changes and the keys it sees, and takes the keys it is told to.
class FocusItem : public CWidget {
 public:
  static RefPtr<FocusItem> Make(CView *parent, std::string name, std::vector<std::string> &log) {
    auto *item = new FocusItem(std::move(name), log);
    item->CreateView(parent);
    return RefPtr<FocusItem>::Adopt(item);
  }
  void OnFocusGained() override { log_.push_back(name_ + " gained"); }
  void OnFocusLost() override { log_.push_back(name_ + " lost"); }
  BOOLEAN OnKey(UINT32 action) override {
    log_.push_back(name_ + " key " + std::to_string(action));
    return action == takes;
  }
  UINT32 takes = 0;

 private:
  FocusItem(std::string name, std::vector<std::string> &log) : name_(std::move(name)), log_(log) {}
  std::string name_;
  std::vector<std::string> &log_;
};

class FocusChain : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = CView::Make();
    for (const char *name : {"a", "b", "c", "d", "e"}) {
      items_.push_back(FocusItem::Make(root_.Get(), name, log_));
      focus_.SetFocusEntry(View(items_.size() - 1), TRUE);
    }
  }
  CView *View(size_t i) { return items_.at(i)->GetView(); }
  // The chain's views by name, first to last, with the enabled ones in capitals.
  std::string Chain() {
    std::string s;
    for (const FocusEntry *e = focus_.GetFirstEntry(); e != nullptr; e = e->Next) {
      char c = '?';
      for (size_t i = 0; i < items_.size(); ++i)
        if (View(i) == e->View) c = (char)((e->Enabled ? 'A' : 'a') + i);
      s += c;
    }
    return s;
  }
  // The same read from the last entry back over the previous links.
  std::string ChainBackwards() {
    const FocusEntry *e = focus_.GetFirstEntry();
    while (e != nullptr && e->Next != nullptr) e = e->Next;
    std::string s;
    for (; e != nullptr; e = e->Previous) {
      for (size_t i = 0; i < items_.size(); ++i)
        if (View(i) == e->View) s.insert(s.begin(), (char)((e->Enabled ? 'A' : 'a') + i));
    }
    return s;
  }
  std::string Name(CView *view) {
    for (size_t i = 0; i < items_.size(); ++i)
      if (View(i) == view) return std::string(1, (char)('a' + i));
    return view == nullptr ? "none" : "?";
  }

  RefPtr<CView> root_;
  std::vector<RefPtr<FocusItem>> items_;
  std::vector<std::string> log_;
  CFocusManager focus_;
};

TEST_F(FocusChain, DisabledEntriesAreSkippedAndNullViewsGetNone) {
  focus_.SetFocusEntry(nullptr, TRUE);
  focus_.SetFocusEntry(View(0), FALSE);  // an existing entry only changes its flag
  EXPECT_EQ(Chain(), "aBCDE");

  focus_.FocusView(View(0));
  EXPECT_EQ(focus_.GetFocusedView(), nullptr);
  focus_.EnsureFocus();
  EXPECT_EQ(Name(focus_.GetFocusedView()), "b");
  focus_.FocusView(View(2));
  EXPECT_EQ(log_, (std::vector<std::string>{"b gained", "b lost", "c gained"}));

  // A current entry that became disabled: EnsureFocus moves on to the first enabled one.
  focus_.SetFocusEntry(View(2), FALSE);
  log_.clear();
  focus_.EnsureFocus();
  EXPECT_EQ(Name(focus_.GetFocusedView()), "b");
  EXPECT_EQ(log_, (std::vector<std::string>{"c lost", "b gained"}));

  focus_.UnfocusView(View(3));  // not the current one
  EXPECT_EQ(Name(focus_.GetFocusedView()), "b");
  focus_.UnfocusView(View(1));
  EXPECT_EQ(focus_.GetFocusedView(), nullptr);

  focus_.FocusView(View(4));
  log_.clear();
  focus_.ClearFocusChain();
  EXPECT_EQ(log_, (std::vector<std::string>{"e lost"}));
  EXPECT_EQ(Chain(), "");
  EXPECT_EQ(focus_.GetNavigationTarget(kFocusFirstEntry), nullptr);
}

TEST_F(FocusChain, NavigationTargetsWithAndWithoutACurrentEntry) {
  focus_.SetFocusEntry(View(0), FALSE);
  focus_.SetFocusEntry(View(3), FALSE);
  struct Case {
    UINT32 direction;
    const char *withoutCurrent;
    const char *withCurrentC;  // c focused: b before it, d disabled after it
  };
  const Case cases[] = {
      {kFocusPrevious, "none", "b"},     {kFocusNext, "none", "e"},      {kFocusFirstEntry, "a", "a"},
      {kFocusLastEntry, "e", "e"},       {kFocusLastEnabled, "e", "e"},  {kFocusFirstEnabled, "b", "b"},
      {kFocusCurrent, "none", "c"},      {0, "none", "none"},            {8, "none", "none"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.direction);
    EXPECT_EQ(Name(focus_.GetNavigationTarget(c.direction)), c.withoutCurrent);
  }
  focus_.FocusView(View(2));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.direction);
    EXPECT_EQ(Name(focus_.GetNavigationTarget(c.direction)), c.withCurrentC);
  }
  // At the ends: nothing before b (a is disabled), nothing after e.
  focus_.FocusView(View(1));
  EXPECT_EQ(focus_.GetNavigationTarget(kFocusPrevious), nullptr);
  focus_.FocusView(View(4));
  EXPECT_EQ(focus_.GetNavigationTarget(kFocusNext), nullptr);
}

TEST_F(FocusChain, ReorderRelinksOneRunInPlace) {
  struct Case {
    std::vector<size_t> views;
    const char *chain;
  };
  const Case cases[] = {
      {{2, 1}, "ACBDE"},           // inside the chain
      {{1, 0}, "BACDE"},           // at its start
      {{4, 2, 3}, "ABECD"},        // at its end
      {{4, 3, 2, 1, 0}, "EDCBA"},  // the whole chain
      {{0, 2}, "ABCDE"},           // not one run: unchanged
      {{1, 1}, "ABCDE"},           // a view twice: unchanged
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.chain);
    focus_.ClearFocusChain();
    for (size_t i = 0; i < items_.size(); ++i) focus_.SetFocusEntry(View(i), TRUE);
    std::vector<CView *> views;
    for (size_t i : c.views) views.push_back(View(i));
    focus_.ReorderFocusEntries(views.data(), views.size());
    EXPECT_EQ(Chain(), c.chain);
    EXPECT_EQ(ChainBackwards(), c.chain);
    EXPECT_EQ(Name(focus_.GetNavigationTarget(kFocusLastEntry)), std::string(1, (char)(c.chain[4] - 'A' + 'a')));
  }
  RefPtr<CView> stranger = CView::Make(root_.Get());
  CView *withStranger[] = {View(1), stranger.Get()};
  focus_.ReorderFocusEntries(withStranger, 2);
  EXPECT_EQ(Chain(), "ABCDE");
}

TEST_F(FocusChain, InsertAndRemoveAfterAnAnchor) {
  RefPtr<FocusItem> x = FocusItem::Make(root_.Get(), "x", log_), y = FocusItem::Make(root_.Get(), "y", log_);
  items_.push_back(x);  // f
  items_.push_back(y);  // g
  CView *pair[] = {View(5), View(6)};

  // After the last entry: the inserted ones end the chain.
  focus_.InsertFocusEntries(View(4), pair, 2);
  EXPECT_EQ(Chain(), "ABCDEFG");
  EXPECT_EQ(Name(focus_.GetNavigationTarget(kFocusLastEntry)), "g");
  focus_.RemoveFocusEntries(View(4), pair, 2);
  EXPECT_EQ(Chain(), "ABCDE");
  EXPECT_EQ(Name(focus_.GetNavigationTarget(kFocusLastEntry)), "e");

  // Inside the chain, over the current entry.
  focus_.InsertFocusEntries(View(1), pair, 2);
  EXPECT_EQ(Chain(), "ABFGCDE");
  EXPECT_EQ(ChainBackwards(), "ABFGCDE");
  focus_.FocusView(View(6));
  log_.clear();
  focus_.RemoveFocusEntries(View(1), pair, 2);
  EXPECT_EQ(Chain(), "ABCDE");
  EXPECT_EQ(focus_.GetFocusedView(), nullptr);
  EXPECT_TRUE(log_.empty());

  // Nothing for a count of 0, an anchor without an entry, a last view without one, a run that
  // does not follow the anchor, or more than 20 views.
  CView *fromA[] = {View(4)};
  focus_.RemoveFocusEntries(View(3), fromA, 0);
  focus_.RemoveFocusEntries(View(5), fromA, 1);
  focus_.RemoveFocusEntries(View(0), pair, 2);
  focus_.RemoveFocusEntries(View(4), fromA, 1);
  focus_.InsertFocusEntries(View(5), pair, 2);
  std::vector<CView *> many(21, View(5));
  focus_.InsertFocusEntries(View(0), many.data(), many.size());
  EXPECT_EQ(Chain(), "ABCDE");

  // The run from after a to e removes b, c and d too: the chain's last entry becomes a.
  focus_.RemoveFocusEntries(View(0), fromA, 1);
  EXPECT_EQ(Chain(), "A");
  EXPECT_EQ(ChainBackwards(), "A");
  EXPECT_EQ(Name(focus_.GetNavigationTarget(kFocusLastEntry)), "a");
}

TEST_F(FocusChain, KeysGoToTheFocusedViewAndBubbleToTheFirstAncestorThatTakesThem) {
  // a's view holds b's; b's holds c's. c is focused.
  RefPtr<FocusItem> outer = FocusItem::Make(root_.Get(), "outer", log_);
  RefPtr<FocusItem> middle = FocusItem::Make(outer->GetView(), "middle", log_);
  RefPtr<FocusItem> inner = FocusItem::Make(middle->GetView(), "inner", log_);
  focus_.SetFocusEntry(inner->GetView(), TRUE);
  focus_.FocusView(inner->GetView());
  outer->takes = 4;
  log_.clear();
  focus_.OnKeyAction(4);
  EXPECT_EQ(log_, (std::vector<std::string>{"inner key 4", "middle key 4", "outer key 4"}));

  middle->takes = 4;
  log_.clear();
  focus_.OnKeyAction(4);
  EXPECT_EQ(log_, (std::vector<std::string>{"inner key 4", "middle key 4"}));

  // Forwarding: the next entry's view is the target; the bubbling starts at the focused
  // view's parent. Without a next entry the focused view itself takes the key.
  RefPtr<FocusItem> next = FocusItem::Make(root_.Get(), "next", log_);
  focus_.SetFocusEntry(next->GetView(), TRUE);
  inner->GetView()->SetForwardsKeys(TRUE);
  log_.clear();
  focus_.OnKeyAction(3);
  EXPECT_EQ(log_, (std::vector<std::string>{"next key 3", "middle key 3", "outer key 3"}));
  focus_.FocusView(next->GetView());
  next->GetView()->SetForwardsKeys(TRUE);
  log_.clear();
  focus_.OnKeyAction(3);
  EXPECT_EQ(log_, (std::vector<std::string>{"next key 3"}));
}

}  // namespace
