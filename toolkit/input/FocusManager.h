// The focus manager (key listener 0): the page's focus chain, the focused entry, and the key
// actions that go to the focused view and bubble up its ancestors.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/loop/GuiListeners.h"

namespace vexo::toolkit {

class CView;

// GetNavigationTarget's directions.
enum : UINT32 {
  kFocusPrevious = 1,        // the nearest enabled entry before the current one
  kFocusNext = 2,            // the nearest enabled entry after it
  kFocusFirstEntry = 3,      // enabled or not
  kFocusLastEntry = 4,       // enabled or not
  kFocusLastEnabled = 5,
  kFocusFirstEnabled = 6,
  kFocusCurrent = 7,
};

// Insert and remove take at most this many views at a time.
inline constexpr UINTN kMaxFocusEntriesAtOnce = 20;

struct FocusEntry {
  BOOLEAN Enabled;
  CView *View;
  FocusEntry *Next;
  FocusEntry *Previous;
};

class CFocusManager : public CKeyListener {
 public:
  CFocusManager() = default;
  ~CFocusManager() override;
  CFocusManager(const CFocusManager &) = delete;
  CFocusManager &operator=(const CFocusManager &) = delete;

  void OnKeyAction(UINT32 action) override;
  void SetFocusEntry(CView *view, BOOLEAN enabled) override;
  void FocusFirst() override;
  void ReorderFocusEntries(CView **views, UINTN count) override;
  void InsertFocusEntries(CView *anchor, CView **views, UINTN count) override;
  void RemoveFocusEntries(CView *anchor, CView **views, UINTN count) override;
  void ClearFocusChain() override;
  void EnsureFocus() override;
  void FocusView(CView *view) override;
  void UnfocusView(CView *view) override;
  CView *GetNavigationTarget(UINT32 direction) override;

  // The focused view, or null.
  CView *GetFocusedView() const { return current_ != nullptr ? current_->View : nullptr; }
  const FocusEntry *GetFirstEntry() const { return first_; }
  INT32 GetListenerIndex() const { return listenerIndex_; }
  void SetListenerIndex(INT32 index) { listenerIndex_ = index; }
  // A view that is going away leaves the chain (without a focus-lost: it is being destroyed).
  void ForgetView(const CView *view);

 private:
  // The view's entry, searched from the last entry backwards.
  FocusEntry *FindEntry(const CView *view) const;
  void Unlink(FocusEntry *entry);

  FocusEntry *last_ = nullptr;
  FocusEntry *first_ = nullptr;
  FocusEntry *current_ = nullptr;
  INT32 listenerIndex_ = -1;
};

}  // namespace vexo::toolkit
