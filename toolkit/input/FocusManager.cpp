/*
 * Keeps the views that can take keyboard focus in a doubly linked chain whose order is the
 * navigation order, with current_ marking the focused entry. Keys go to the focused view and
 * bubble up through its parents, or to the key target view when nothing has focus. The manager
 * owns the entries but not the views, so ForgetView has to run before a listed view is destroyed.
 * Focus moves only to enabled entries, and GetNavigationTarget just finds a view without focusing
 * it.
 */
#include "toolkit/input/FocusManager.h"

#include "toolkit/ToolkitState.h"
#include "toolkit/input/InputNeeds.h"
#include "toolkit/view/RefPtr.h"
#include "toolkit/view/View.h"

#include <memory>
#include <new>

namespace vexo::toolkit {

CFocusManager::~CFocusManager() {
  // Frees the entries without calling any view, as the views may already be gone.
  while (first_ != nullptr) {
    FocusEntry *next = first_->Next;
    delete first_;
    first_ = next;
  }
}

FocusEntry *CFocusManager::FindEntry(const CView *view) const {
  // Searches from the tail, so a view listed twice is found at its later entry.
  for (FocusEntry *e = last_; e != nullptr; e = e->Previous) {
    if (e->View == view) return e;
  }
  return nullptr;
}

void CFocusManager::Unlink(FocusEntry *entry) {
  if (entry->Previous != nullptr) entry->Previous->Next = entry->Next;
  else first_ = entry->Next;
  if (entry->Next != nullptr) entry->Next->Previous = entry->Previous;
  else last_ = entry->Previous;
  // Removing the focused entry drops the focus without OnFocusLost. The entry itself is left for
  // the caller to delete.
  if (current_ == entry) current_ = nullptr;
}

void CFocusManager::OnKeyAction(UINT32 action) {
  if (current_ == nullptr) {
    if (CView *target = GetKeyTargetView()) target->OnKey(action);
    return;
  }
  // A handler may close the page: the views stay alive until the action has bubbled.
  RefPtr<CView> focused(current_->View);
  RefPtr<CView> target = focused;
  // A view that forwards its keys hands them to the next entry in the chain, whether or not that
  // entry is enabled.
  if (focused->ForwardsKeys() && current_->Next != nullptr && current_->Next->View != nullptr) {
    target = RefPtr<CView>(current_->Next->View);
  }
  if (target->OnKey(action)) return;
  // Bubbling starts at the focused view's parent even when the key was forwarded. Each parent is
  // held while its handler runs.
  for (RefPtr<CView> up(focused->GetParent()); up; up = RefPtr<CView>(up->GetParent())) {
    if (up->OnKey(action)) return;
  }
}

void CFocusManager::SetFocusEntry(CView *view, BOOLEAN enabled) {
  if (view == nullptr) return;
  if (FocusEntry *entry = FindEntry(view)) {
    // A known view keeps its place and only its flag changes. Disabling the focused view does not
    // take the focus away; EnsureFocus moves it later if another entry is enabled.
    entry->Enabled = enabled;
    return;
  }
  auto *entry = new (std::nothrow) FocusEntry{enabled, view, nullptr, last_};
  if (entry == nullptr) return;
  if (last_ != nullptr) last_->Next = entry;
  else first_ = entry;
  last_ = entry;
}

void CFocusManager::FocusFirst() {
  for (FocusEntry *e = first_; e != nullptr; e = e->Next) {
    if (e->Enabled) {
      FocusView(e->View);
      return;
    }
  }
}

void CFocusManager::EnsureFocus() {
  if (current_ == nullptr || !current_->Enabled) FocusFirst();
}

void CFocusManager::FocusView(CView *view) {
  FocusEntry *entry = view != nullptr ? FindEntry(view) : nullptr;
  // An unlisted or disabled view leaves the present focus as it was.
  if (entry == nullptr || !entry->Enabled) return;
  if (current_ != nullptr) {
    CView *old = current_->View;
    // Cleared before the callback so that the old view's handler sees no focused entry. Focusing
    // the view that already has focus runs both callbacks, lost and then gained.
    current_ = nullptr;
    old->OnFocusLost();
  }
  current_ = entry;
  view->OnFocusGained();
}

void CFocusManager::UnfocusView(CView *view) {
  if (current_ == nullptr || view == nullptr || FindEntry(view) != current_) return;
  current_ = nullptr;
  view->OnFocusLost();
}

void CFocusManager::ClearFocusChain() {
  const CGuiManager *manager = gToolkit.GuiManager.get();
  FocusEntry *focused = current_;
  current_ = nullptr;
  // The callback is skipped while the GUI is quitting. Otherwise it runs before the entries are
  // freed, because it needs the focused entry's View.
  if (focused != nullptr && (manager == nullptr || !manager->QuitFlag)) focused->View->OnFocusLost();
  while (first_ != nullptr) {
    FocusEntry *next = first_->Next;
    delete first_;
    first_ = next;
  }
  last_ = nullptr;
  current_ = nullptr;
}

// The views' entries must form one run of the chain; it is relinked in the given order where
// it stood.
void CFocusManager::ReorderFocusEntries(CView **views, UINTN count) {
  if (views == nullptr || count == 0) return;
  std::unique_ptr<FocusEntry *[]> entries(new (std::nothrow) FocusEntry *[count]);
  if (!entries) return;
  for (UINTN i = 0; i < count; ++i) {
    entries[i] = views[i] != nullptr ? FindEntry(views[i]) : nullptr;
    // One unlisted view cancels the whole reorder; no link has been changed yet.
    if (entries[i] == nullptr) return;
  }
  auto isMember = [&](const FocusEntry *e) {
    for (UINTN i = 0; i < count; ++i)
      if (entries[i] == e) return true;
    return false;
  };
  // The run's head is the member whose predecessor is not one; then count members follow.
  FocusEntry *head = nullptr;
  // In the chain A B C D with views {C, B}, B is the head because A is not a member. One step on
  // reaches C as the tail, and relinking between A and D gives A C B D.
  for (UINTN i = 0; i < count && head == nullptr; ++i) {
    if (entries[i]->Previous == nullptr || !isMember(entries[i]->Previous)) head = entries[i];
  }
  FocusEntry *tail = head;
  for (UINTN i = 1; i < count && tail != nullptr; ++i) {
    tail = tail->Next;
    // A gap ends the search: views {B, D} in the same chain meet C, which is not a member, and the
    // order stays.
    if (tail != nullptr && !isMember(tail)) tail = nullptr;
  }
  if (head == nullptr || tail == nullptr) return;
  // Both neighbours are saved before relinking, which overwrites the links of the run.
  FocusEntry *before = head->Previous;
  FocusEntry *after = tail->Next;
  FocusEntry *previous = before;
  for (UINTN i = 0; i < count; ++i) {
    FocusEntry *e = entries[i];
    e->Previous = previous;
    // Sets the Next link of the entry before; the last entry gets its own after the loop.
    if (previous != nullptr) previous->Next = e;
    else first_ = e;
    previous = e;
  }
  previous->Next = after;
  if (after != nullptr) after->Previous = previous;
  else last_ = previous;
}

void CFocusManager::InsertFocusEntries(CView *anchor, CView **views, UINTN count) {
  if (views == nullptr || count == 0 || count > kMaxFocusEntriesAtOnce || anchor == nullptr) return;
  // The entries go right behind the anchor in array order: A B with anchor A and views {X, Y}
  // becomes A X Y B.
  FocusEntry *at = FindEntry(anchor);
  if (at == nullptr) return;
  for (UINTN i = 0; i < count; ++i) {
    if (views[i] == nullptr) continue;
    auto *entry = new (std::nothrow) FocusEntry{TRUE, views[i], at->Next, at};
    // Entries linked before a failed allocation stay in the chain.
    if (entry == nullptr) return;
    if (at->Next != nullptr) at->Next->Previous = entry;
    else last_ = entry;
    at->Next = entry;
    at = entry;
  }
}

void CFocusManager::RemoveFocusEntries(CView *anchor, CView **views, UINTN count) {
  if (views == nullptr || count == 0 || count > kMaxFocusEntriesAtOnce || anchor == nullptr) return;
  FocusEntry *at = FindEntry(anchor);
  // The last view alone sets the end of the run. Everything from the anchor's successor up to it
  // is removed, including entries that the array does not name.
  FocusEntry *end = views[count - 1] != nullptr ? FindEntry(views[count - 1]) : nullptr;
  if (at == nullptr || end == nullptr) return;
  // The run must follow the anchor; otherwise nothing is removed.
  FocusEntry *e = at->Next;
  while (e != nullptr && e != end) e = e->Next;
  if (e == nullptr) return;
  for (e = at->Next;;) {
    // The successor and the end test are taken before the delete, since both would be lost with
    // the entry.
    FocusEntry *next = e->Next;
    const bool last = e == end;
    Unlink(e);
    delete e;
    if (last) break;
    e = next;
  }
}

CView *CFocusManager::GetNavigationTarget(UINT32 direction) {
  const FocusEntry *found = nullptr;
  switch (direction) {
    case kFocusPrevious:
      // Without a focused entry there is no starting point and the answer is NULL. The search
      // stops at the end of the chain and does not wrap round.
      for (const FocusEntry *e = current_ != nullptr ? current_->Previous : nullptr; e != nullptr && !found; e = e->Previous)
        if (e->Enabled) found = e;
      break;
    case kFocusNext:
      for (const FocusEntry *e = current_ != nullptr ? current_->Next : nullptr; e != nullptr && !found; e = e->Next)
        if (e->Enabled) found = e;
      break;
    case kFocusFirstEntry:
      // The plain first and last entries are answered even when disabled, unlike the two enabled
      // variants below.
      found = first_;
      break;
    case kFocusLastEntry:
      found = last_;
      break;
    case kFocusLastEnabled:
      for (const FocusEntry *e = last_; e != nullptr && !found; e = e->Previous)
        if (e->Enabled) found = e;
      break;
    case kFocusFirstEnabled:
      for (const FocusEntry *e = first_; e != nullptr && !found; e = e->Next)
        if (e->Enabled) found = e;
      break;
    case kFocusCurrent:
      found = current_;
      break;
    default:
      break;
  }
  return found != nullptr ? found->View : nullptr;
}

void CFocusManager::ForgetView(const CView *view) {
  // Repeats because InsertFocusEntries can list a view more than once. OnFocusLost is not called
  // on the view.
  for (FocusEntry *e = FindEntry(view); e != nullptr; e = FindEntry(view)) {
    Unlink(e);
    delete e;
  }
}

}  // namespace vexo::toolkit
