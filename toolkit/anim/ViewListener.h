// The base of objects whose work waits for the end of the loop pass: RequestUpdate marks the
// object and the invalidation list, and the pass's flush calls Update once however many
// requests came. As a view observer it takes every notification as a request. Counted from 1;
// made on the heap, it links itself at the head of the invalidation list and unlinks when it
// is destroyed.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/view/ViewObserver.h"

namespace vexo::toolkit {

struct CInvalidationList;

class CViewListener : public CViewObserver {
 public:
  CViewListener(const CViewListener &) = delete;
  CViewListener &operator=(const CViewListener &) = delete;

  void AddRef() override { ++references_; }
  // Count - 1; the object is destroyed at 0.
  void Release() override;
  VOID RequestUpdate();
  void OnViewChanged(CView *view, UINT32 mask) override { RequestUpdate(); }
  // The deferred work; nothing in the base.
  virtual void Update() {}

  BOOLEAN IsPending() const { return pending_; }
  void ClearPending() { pending_ = FALSE; }
  CViewListener *Next() const { return next_; }
  BOOLEAN IsLinked() const { return list_ != nullptr; }
  // Leaves the invalidation list (no further update runs).
  void Unlink();

 protected:
  CViewListener();
  ~CViewListener() override;

 private:
  BOOLEAN pending_ = FALSE;
  CInvalidationList *list_ = nullptr;
  CViewListener *previous_ = nullptr;
  CViewListener *next_ = nullptr;
  int references_ = 1;
};

}  // namespace vexo::toolkit
