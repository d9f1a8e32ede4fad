// CSetupItem: life, binding, state, hover, focus, keys and the key-listener broadcasts.
#include "toolkit/items/SetupItem.h"

#include "engine/core/Memory.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/images/ImagePackage.h"
#include "toolkit/input/InputNeeds.h"
#include "toolkit/items/ItemFrame.h"
#include "toolkit/items/ItemMessages.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/OwnedValue.h"

#include <new>

namespace vexo::toolkit {

RefPtr<CSetupItem> CSetupItem::Make(CView *parent) {
  CSetupItem *item = new (std::nothrow) CSetupItem();
  if (item == nullptr) return nullptr;
  item->Build(parent);
  // Adopt takes over the creator's reference instead of adding one.
  return RefPtr<CSetupItem>::Adopt(item);
}

void CSetupItem::Build(CView *parent) {
  // A setup item has no inset, square corners and a 3-pixel frame margin.
  HorizontalInset = 0;
  VerticalInset = 0;
  CornerRadius = 0;
  ShadowMargin = 3;
  // The insets must be set before this call, which places the content view by the values it finds;
  // later, the content view would keep the holder's default of 30.
  CViewHolder::Build(parent);
  // With a package preset in each slot, an image id record is enough to show an image.
  for (EFI_GUID &package : ImagePackages) package = kImagePackageGuid;
  placement_.Record().DurationMs = kPlacementAnimationMs;
  CView *view = GetView();
  if (view == nullptr) return;
  // Every item takes the pointer: the hit test stops at its view.
  view->SetPointerTarget(TRUE);
  view->SetFrameFill(FALSE);
  view->SetFrameBorder(FALSE);
  view->SetFrameShadow(FALSE);
}

CSetupItem::~CSetupItem() {
  // The shared focus pointer must not outlive the item whose view it names.
  if (gToolkit.FocusedView != nullptr && gToolkit.FocusedView == GetView()) gToolkit.FocusedView = nullptr;
  FreeAndClear(&data_);
  FreeOwnedValue(displayFormat_, value_);
  value_ = nullptr;
  FreeOwnedStrings();
  // The placement track gives its registry slot back as it goes.
}

void CSetupItem::FreeOwnedStrings() {
  // The keys are copies inside the item, so an empty value is all the release they need. Package
  // GUIDs and image ids are not reset here.
  for (ItemKey &key : ImageKeys) key = {};
  FontKey = {};
  FontGuid = {};
}

// Binding and state.

void CSetupItem::SetData(VOID *data, UINT32 length) {
  // Handing in the block already held must not free it; only the length changes then.
  if (data_ != data) FreeAndClear(&data_);
  data_ = data;
  dataLength_ = length;
}

void CSetupItem::SetValue(VOID *record) {
  // The record already held is kept. Another one is freed by displayFormat_ as it stands at this
  // call, so the format that belongs to the old record must still be set.
  if (value_ != record) FreeOwnedValue(displayFormat_, value_);
  value_ = record;
}

void CSetupItem::SetState(UINT32 state) {
  state_ = state;
  if (CView *view = GetView()) {
    // State 0 is visible and enabled, 1 visible only, 2 neither.
    view->SetVisible(state != kItemHidden);
    view->SetEnabled(state == kItemNormal);
  }
  ApplyStateLook();
}

void CSetupItem::SetFocusable(BOOLEAN on) {
  if (CView *view = GetView()) view->SetFocusable(on ? TRUE : FALSE);
}

void CSetupItem::RefreshFocusEntry() {
  CView *view = GetView();
  if (view == nullptr || !view->IsFocusable()) return;
  SetFocusChainInListeners(GetGuiManager(), view, state_ == kItemNormal);
}

// Hover, focus and keys.

void CSetupItem::TellContainer(UINT32 message) {
  CView *view = GetView();
  // The climb starts at the parent, so an item never messages itself, and passes over views
  // without a delegate. Only the first container found is told.
  for (CView *up = view != nullptr ? view->GetParent() : nullptr; up != nullptr; up = up->GetParent()) {
    if (up->GetDelegate() != nullptr) {
      // Remembered before the send, so GetContainer is already right while the container handles
      // the message.
      container_ = up;
      up->OnMessage(message);
      return;
    }
  }
  container_ = nullptr;
}

void CSetupItem::SetCursorImage(UINT16 id) {
  CView *view = GetView();
  if (!HasDescriptor(engineHandle_) || callback_ == nullptr || view == nullptr || !view->IsFocusable()) return;
  if (CView *cursor = GetCursorView()) cursor->SetImageById(&kImagePackageGuid, id);
}

void CSetupItem::OnPointerEnter(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  // A repeated enter is dropped, so the container hears of one hover once. The flag is set before
  // the message and the look, since ApplyStateLook reads it.
  if (hovered_ != 0) return;
  hovered_ = 1;
  TellContainer(kMessageChildHovered);
  SetCursorImage(kHandCursorImageId);
  ApplyStateLook();
}

// There is no such guard on leaving: the message goes out even if SetHoveredFlag has already
// cleared the flag.
void CSetupItem::OnPointerLeave(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  hovered_ = 0;
  TellContainer(kMessageChildUnhovered);
  SetCursorImage(kArrowCursorImageId);
  ApplyStateLook();
}

void CSetupItem::OnFocusGained() {
  focused_ = 1;
  // OnFocusLost leaves this pointer alone; the next item to gain the focus overwrites it.
  gToolkit.FocusedView = GetView();
  TellContainer(kMessageChildFocused);
  ApplyStateLook();
}

void CSetupItem::OnFocusLost() {
  focused_ = 0;
  TellContainer(kMessageChildUnfocused);
  ApplyStateLook();
}

void CSetupItem::OnMarked() {
  // Read back from the view rather than toggled, so a repeated notice changes nothing.
  selectedMark_ = GetView() != nullptr && GetView()->IsMarked() ? 1 : 0;
  ApplyStateLook();
}

void CSetupItem::OnMessage(UINT32 message) { ItemChildMessage(this, message); }

BOOLEAN CSetupItem::OnKey(UINT32 action) {
  const UINT32 message = NavigationMessageForAction(action);
  // FALSE leaves the key to the caller. A navigation key counts as handled even when there is no
  // container to tell.
  if (message == 0) return FALSE;
  TellContainer(message);
  return TRUE;
}

// Looks.

void CSetupItem::ApplyStateLook() {
  UINT8 look = kLookNormal;
  // The first match wins: disabled or Inactive hides hover and focus, and the combined look is
  // tested before the single ones, which would otherwise catch it. An item that is marked and
  // hovered but not focused gets the hovered look.
  if (state_ == kItemDisabled || Inactive != 0) {
    look = kLookDisabled;
  } else if (hovered_ != 0 && focused_ != 0) {
    look = kLookHoveredFocused;
  } else if (hovered_ != 0) {
    look = kLookHovered;
  } else if (focused_ != 0 || selectedMark_ != 0) {
    look = kLookFocused;
  }
  ApplyFrameLook(look);
}

void CSetupItem::ApplyFrameLook(UINT8 look) {
  if (look >= kLookCount) return;
  BOOLEAN changed = FALSE;
  // Zero means no colour of its own, so the result can depend on the look before. By default the
  // hovered-and-focused look is zero in both arrays, and an item that was hovered first keeps its
  // hovered border and fill.
  if (BorderLooks[look] != 0 && BorderLooks[look] != BorderColor) {
    BorderColor = BorderLooks[look];
    changed = TRUE;
  }
  if (FillLooks[look] != 0 && FillLooks[look] != FillColor) {
    FillColor = FillLooks[look];
    changed = TRUE;
  }
  if (changed && GetView() != nullptr) GetView()->InvalidateContent();
}

// The key record and the key listeners.

CHAR16 CSetupItem::GetKeyChar() const {
  CGuiManager *manager = GetGuiManager();
  return manager != nullptr ? manager->Key.UnicodeChar : 0;
}

UINT16 CSetupItem::GetKeyScanCode() const {
  CGuiManager *manager = GetGuiManager();
  return manager != nullptr ? manager->Key.ScanCode : 0;
}

const KeyRecord *CSetupItem::GetKeyRecord(UINT32 flag) const {
  CGuiManager *manager = GetGuiManager();
  if (manager == nullptr) return nullptr;
  // Only flag 1 asks for an input source; other values get the record regardless. The pointer
  // leads into the manager's own record, not to a copy.
  if (flag == 1 && manager->KeyCode == nullptr && manager->TextInputEx == nullptr) return nullptr;
  return &manager->Key;
}

namespace {

// Calls the operation on each of the GUI manager's key listeners, in table order.
template <class Operation>
void ForEachKeyListener(Operation operation) {
  CGuiManager *manager = GetGuiManager();
  // Without a manager the loop ends before its first step, and empty slots are skipped.
  for (UINTN i = 0; manager != nullptr && i < kKeyListenerCount; ++i) {
    if (CKeyListener *listener = manager->KeyListeners[i]) operation(listener);
  }
}

}  // namespace

CView *CSetupItem::FindFocusTarget(UINT32 direction) const {
  CView *found = nullptr;
  ForEachKeyListener([&](CKeyListener *listener) {
    // The walk cannot stop early, so this test keeps the first answer and leaves the later
    // listeners unasked.
    if (found == nullptr) found = listener->GetNavigationTarget(direction);
  });
  return found;
}

void CSetupItem::ReorderFocusChain(CView **views, UINTN count) const {
  ForEachKeyListener([&](CKeyListener *listener) { listener->ReorderFocusEntries(views, count); });
}

void CSetupItem::InsertFocusEntries(CView *anchor, CView **views, UINTN count) const {
  ForEachKeyListener([&](CKeyListener *listener) { listener->InsertFocusEntries(anchor, views, count); });
}

void CSetupItem::RemoveFocusEntries(CView *anchor, CView **views, UINTN count) const {
  ForEachKeyListener([&](CKeyListener *listener) { listener->RemoveFocusEntries(anchor, views, count); });
}

VOID CSetupItem::ReleaseBuffer(VOID **buffer) { FreeAndClear(buffer); }

}  // namespace vexo::toolkit
