// The base of every widget and container of a page: the binding to a layout node (engine
// descriptor, value kind, display format, owner callback, data, value record, state), the
// look of each state from properties 1000-1009, hover and focus with messages to the nearest
// container, key actions turned into navigation messages, the application of a property list
// and the broadcasts to the key listeners.
#pragma once

#include <uefi/KeyCode.h>
#include <uefi/Uefi.h>

#include "toolkit/anim/AnimationTrack.h"
#include "toolkit/items/Placement.h"
#include "toolkit/items/ViewHolder.h"
#include "toolkit/nodes/LayoutNode.h"
#include "toolkit/nodes/PropertyRecord.h"

namespace vexo::toolkit {

// Item states.
inline constexpr UINT32 kItemNormal = 0;
inline constexpr UINT32 kItemDisabled = 1;  // visible, not enabled
inline constexpr UINT32 kItemHidden = 2;

// The owner callback: (engine descriptor, event record whose first word is the event code,
// detail or null).
using ItemCallback = VOID (*)(NodeDescriptor *Descriptor, UINT32 *EventRecord, VOID *Detail);

// Item colour slots (properties 305, 314-317, 306, 336-339).
enum : UINT8 {
  kTextNormal,
  kTextFocused,
  kTextDisabled,
  kTextHovered,
  kTextHoveredFocused,
  kBackgroundNormal,
  kBackgroundFocused,
  kBackgroundHovered,
  kBackgroundHoveredFocused,
  kBackgroundDisabled,
  kItemColorCount
};

// State looks: borders 1000-1004 and fills 1005-1009, each in this order.
enum : UINT8 { kLookNormal, kLookFocused, kLookDisabled, kLookHovered, kLookHoveredFocused, kLookCount };

inline constexpr UINT32 kPlacementAnimationMs = 100;

// A 16-byte key the item keeps a copy of (image keys, font keys).
struct ItemKey {
  BOOLEAN Present;
  EFI_GUID Key;
};

class CSetupItem : public CViewHolder, private CAnimationReceiver {
 public:
  static RefPtr<CSetupItem> Make(CView *parent);
  CSetupItem *AsSetupItem() override { return this; }

  // Pointer, keys and focus.
  void OnPointerEnter(INT32 x, INT32 y, UINT32 flags, CView *hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 flags, CView *hit) override;
  BOOLEAN OnKey(UINT32 action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  // The view's mark changed: the item keeps it as its selected mark.
  void OnMarked() override;
  // A child's message: the base passes on only what a container above must hear.
  void OnMessage(UINT32 message) override;

  virtual void Activate() {}
  // Applies the list's records by the property table and keeps the list (borrowed) for
  // derived classes, which read the ids the base does not know.
  virtual void ApplyProperties(const PropertyRecord *list);
  virtual void SetEngineHandle(NodeDescriptor *descriptor) { engineHandle_ = descriptor; }
  virtual NodeDescriptor *GetEngineHandle() const { return engineHandle_; }
  virtual void SetValueKind(UINT32 kind) { valueKind_ = kind; }
  virtual void SetDisplayFormat(UINT32 format) { displayFormat_ = format; }
  virtual void SetCallback(ItemCallback callback) { callback_ = callback; }
  // The item takes the pool block over; the held one is freed.
  virtual void SetData(VOID *data, UINT32 length);
  virtual void SetState(UINT32 state);
  virtual UINT32 GetState() const { return state_; }
  // Greyed out (state 1) or hidden (2): the state in which an item takes no pointer or key.
  BOOLEAN IgnoresInput() const { return state_ == kItemDisabled || state_ == kItemHidden; }
  // The item takes the value record over; the held one is freed by the held display format.
  virtual void SetValue(VOID *record);
  virtual void SetFocusable(BOOLEAN on);
  // A focusable view is (re-)entered in the key listeners' focus chain, enabled in state 0.
  virtual void RefreshFocusEntry();
  // Where a class places its children or text; none in the base.
  virtual CView *GetContentView() const { return nullptr; }
  virtual CHAR16 GetKeyChar() const;
  virtual UINT16 GetKeyScanCode() const;
  // The GUI manager's current key record; asked with 1, null while it holds no input.
  virtual const KeyRecord *GetKeyRecord(UINT32 flag) const;
  // Broadcasts to the five key listeners.
  virtual CView *FindFocusTarget(UINT32 direction) const;
  virtual void ReorderFocusChain(CView **views, UINTN count) const;
  virtual void InsertFocusEntries(CView *anchor, CView **views, UINTN count) const;
  virtual void RemoveFocusEntries(CView *anchor, CView **views, UINTN count) const;
  // Border and fill from the look of the present state; a zero look keeps the colour.
  virtual void ApplyStateLook();
  // Border and fill from the given look (kLook*) the same way.
  void ApplyFrameLook(UINT8 look);

  // Moves the view so that the anchor's start (mode 1) or end (mode 2) on the axis lies at the
  // frame's start plus the margin or its end less it: PlaceBeside animates, PlaceBelow sets y.
  void PlaceBeside(CView *view, CView *anchor, CView *frame, INT32 margin, Axis axis, UINT32 mode);
  void PlaceBelow(CView *view, CView *anchor, CView *frame, INT32 margin, UINT32 mode);

  // With a non-zero id: the key becomes the package GUID of image A, B or C with that id;
  // with id 0: the key is kept as the normal, focused or hovered image key.
  void SetImage(UINT32 size, const VOID *key, UINT16 id) { SetImageSlot(0, size, key, id); }
  void SetImage2(UINT32 size, const VOID *key, UINT16 id) { SetImageSlot(1, size, key, id); }
  void SetImage3(UINT32 size, const VOID *key, UINT16 id) { SetImageSlot(2, size, key, id); }
  void SetFontGuid(UINT32 size, const VOID *key);
  // Frees a pool buffer and clears the pointer.
  static VOID ReleaseBuffer(VOID **buffer);

  // What the item keeps.
  BOOLEAN IsHovered() const { return hovered_ != 0; }
  BOOLEAN IsFocused() const { return focused_ != 0; }
  UINT8 Inactive = 0;  // page code's greyed-out look without a state change
  BOOLEAN HasSelectedMark() const { return selectedMark_ != 0; }
  VOID *GetData() const { return data_; }
  UINT32 GetDataLength() const { return dataLength_; }
  VOID *GetValue() const { return value_; }
  UINT32 GetValueKind() const { return valueKind_; }
  UINT32 GetDisplayFormat() const { return displayFormat_; }
  ItemCallback GetCallback() const { return callback_; }
  const PropertyRecord *GetProperties() const { return properties_; }
  UINT32 Colors[kItemColorCount] = {0xFF404040};
  UINT32 BorderLooks[kLookCount] = {0xFFFFFFFF, 0xFF1CECFE, 0, 0xFF1CECFE, 0};
  UINT32 FillLooks[kLookCount] = {0x33FFFFFF, 0x33FFFFFF, 0x0CFFFFFF, 0x33FFFFFF, 0};
  UINT32 Look1024 = 0;
  ItemKey ImageKeys[4] = {};  // 313, 324, 326, 327
  EFI_GUID ImagePackages[4] = {};  // 367, 368, 370, 371
  UINT16 ImageIds[4] = {};         // 372, 373, 375, 376
  UINT8 ExtraTexts[5][16] = {};    // 377-381
  UINT16 ExtraValues[5] = {};      // 382-386
  ItemKey FontKey = {};            // 308
  ItemKey FontGuid = {};           // 309
  UINT32 FontSize = 0;
  UINT8 TextPlacement = 0;
  UINT32 Metrics[8] = {};  // 340-347
  CView *GetContainer() const { return container_; }
  const AnimationRecord &PlacementRecord() const { return placement_.Record(); }

 protected:
  CSetupItem() = default;
  ~CSetupItem() override;
  // The holder, then the item's defaults: insets, frame and looks, the image packages, the
  // frame options off.
  void Build(CView *parent);
  // Sends the message to the nearest container and remembers it.
  void TellContainer(UINT32 message);
  // The focused flag alone, for rows that take the look of focus while their list keeps it.
  void SetFocusedFlag(BOOLEAN on) { focused_ = on ? 1 : 0; }
  // The hovered flag alone, for items that drop the hover look when they lose the focus.
  void SetHoveredFlag(BOOLEAN on) { hovered_ = on ? 1 : 0; }

 private:
  void OnAnimationProgress(INT32 id, double value) override;
  void SetImageSlot(UINTN slot, UINT32 size, const VOID *key, UINT16 id);
  void ShowPackageImage(UINTN slot);
  void SetInset(Axis axis, INT32 inset);
  void FreeOwnedStrings();
  // The cursor image for a bound, focusable item with a callback.
  void SetCursorImage(UINT16 id);
  // The target position on the axis that places the anchor as the mode says.
  static INT32 PlacementTarget(CView *view, CView *anchor, CView *frame, INT32 margin, Axis axis, UINT32 mode);

  UINT32 state_ = kItemNormal;
  UINT32 hovered_ = 0;
  UINT8 focused_ = 0;
  UINT8 selectedMark_ = 0;
  NodeDescriptor *engineHandle_ = NoDescriptor();
  UINT32 valueKind_ = 0;
  UINT32 displayFormat_ = 0;
  ItemCallback callback_ = nullptr;
  VOID *data_ = nullptr;
  UINT32 dataLength_ = 0;
  VOID *value_ = nullptr;
  const PropertyRecord *properties_ = nullptr;
  CView *container_ = nullptr;
  // The placement animation: the view it moves, from and to.
  CView *animatedView_ = nullptr;
  CView *anchorView_ = nullptr;
  INT32 startX_ = 0;
  INT32 startY_ = 0;
  INT32 targetX_ = 0;
  INT32 targetY_ = 0;
  AnimationTrack placement_{this, 0, EaseInCubic};
};

}  // namespace vexo::toolkit
