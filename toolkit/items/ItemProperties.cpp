// CSetupItem::ApplyProperties and the image and font setters: a property list applied by the
// property table's uses.
#include "toolkit/items/SetupItem.h"

#include "toolkit/nodes/PropertyTable.h"

#include <cstring>

namespace vexo::toolkit {
namespace {

// A 16-byte key from a value of up to 16 bytes (the rest zero).
EFI_GUID ReadKey(const VOID *Value, UINT32 Size) {
  EFI_GUID key = {};
  // Null gives the zero key without a copy; a 20-byte value loses its last 4 bytes.
  if (Value != nullptr) std::memcpy(&key, Value, Size < sizeof(key) ? Size : sizeof(key));
  return key;
}

}  // namespace

// The list is walked in order, so the later of two records for the same field wins. Fields the
// list does not name keep their earlier values, except the image and font keys, which are cleared
// first.
void CSetupItem::ApplyProperties(const PropertyRecord *list) {
  FreeOwnedStrings();
  // Stored before the view check, so GetProperties answers even for an item without a view, though
  // no record is applied then.
  properties_ = list;
  CView *view = GetView();
  if (view == nullptr) return;
  for (const PropertyRecord *record = list; record != nullptr; record = record->Next) {
    const PropertySpec *entry = FindPropertySpec(record->Id);
    // An id the table does not know is skipped and the rest of the list still applies.
    if (entry == nullptr) continue;
    const UINT32 value = PropertyValueU32(record);
    const UINT8 slot = PropertySlot(*entry, record->Id);
    switch (entry->Use) {
      case PropertyUse::ViewX: view->SetX((INT32)value); break;
      case PropertyUse::ViewY: view->SetY((INT32)value); break;
      case PropertyUse::ViewWidth: view->SetWidth((INT32)value); break;
      case PropertyUse::ViewHeight: view->SetHeight((INT32)value); break;
      case PropertyUse::Foreground:
        // Foreground and background go both to the item's normal slot and to the view; the other
        // item colours are only stored.
        Colors[kTextNormal] = value;
        view->SetForegroundColor(value);
        break;
      case PropertyUse::Background:
        Colors[kBackgroundNormal] = value;
        view->SetBackgroundColor(value);
        break;
      case PropertyUse::ItemColor: Colors[slot] = value; break;
      case PropertyUse::FontKey: FontKey = {TRUE, ReadKey(record->Value(), record->Size)}; break;
      case PropertyUse::FontGuid: FontGuid = {TRUE, ReadKey(record->Value(), record->Size)}; break;
      case PropertyUse::FontSize: FontSize = value; break;
      case PropertyUse::TextPlacement: TextPlacement = (UINT8)value; break;
      case PropertyUse::ImageKey:
        ImageKeys[slot] = {TRUE, ReadKey(record->Value(), record->Size)};
        // The view gets the address of the item's copy, not of the record's value. This happens
        // for every slot, so with several image records the last one is set last.
        view->SetImageById(&ImageKeys[slot].Key, 0);
        break;
      case PropertyUse::HorizontalInset: SetInset(Axis::X, (INT32)value); break;
      case PropertyUse::VerticalInset: SetInset(Axis::Y, (INT32)value); break;
      case PropertyUse::Alpha: view->SetAlpha((UINT8)value); break;
      case PropertyUse::AutoHeight: view->SetAutoHeight(value != 0); break;
      case PropertyUse::AutoWidth: view->SetAutoWidth(value != 0); break;
      case PropertyUse::AutoSize: view->SetAutoSize(value != 0); break;
      case PropertyUse::ViewFocusable: view->SetFocusable(value != 0); break;
      case PropertyUse::ViewClips: view->SetClip(value != 0); break;
      case PropertyUse::ViewPointerTarget: view->SetPointerTarget(value != 0); break;
      case PropertyUse::FrameFill: view->SetFrameFill(value != 0); break;
      case PropertyUse::FrameBorder: view->SetFrameBorder(value != 0); break;
      case PropertyUse::FrameShadow: view->SetFrameShadow(value != 0); break;
      case PropertyUse::Metric: Metrics[slot] = value; break;
      case PropertyUse::ImagePackage:
        // Package and id are separate records in either order, and both try to show the image. If
        // the id comes first, it is shown from the package already in the slot and again once this
        // record replaces that package.
        ImagePackages[slot] = ReadKey(record->Value(), record->Size);
        ShowPackageImage(slot);
        break;
      case PropertyUse::ImageId:
        ImageIds[slot] = (UINT16)value;
        ShowPackageImage(slot);
        break;
      case PropertyUse::ExtraText:
        // The slot is cleared first so that a shorter text leaves no tail of the old one. A value
        // of 16 bytes or more fills the slot with no zero added after it.
        std::memset(ExtraTexts[slot], 0, sizeof(ExtraTexts[slot]));
        std::memcpy(ExtraTexts[slot], record->Value(), record->Size < 16 ? record->Size : 16);
        break;
      case PropertyUse::ExtraValue: ExtraValues[slot] = (UINT16)value; break;
      case PropertyUse::StateLook:
        // One slot range covers both arrays, borders first: slot 1 is the focused border, slot 7
        // becomes FillLooks[2], the disabled fill.
        if (slot < kLookCount) {
          BorderLooks[slot] = value;
        } else {
          FillLooks[slot - kLookCount] = value;
        }
        break;
      case PropertyUse::Look1024: Look1024 = value; break;
      case PropertyUse::Derived: break;
    }
  }
}

// The item's inset on the axis, which is also the view's and the content view's inset and the
// content view's position.
void CSetupItem::SetInset(Axis axis, INT32 inset) {
  const BOOLEAN x = axis == Axis::X;
  (x ? HorizontalInset : VerticalInset) = inset;
  for (CView *view : {GetView(), contentView_}) {
    if (view == nullptr) continue;
    if (x) view->SetHorizontalInset(inset);
    else view->SetVerticalInset(inset);
  }
  if (contentView_ == nullptr) return;
  // The content view's size follows the new inset too, whichever came first in the list.
  if (x) {
    // Moving the content view is not enough, its size depends on the inset too: in a view 200 wide
    // an inset of 10 puts it at 10 with a width of 180.
    contentView_->SetX(inset);
    OnWidthChanged();
  } else {
    contentView_->SetY(inset);
    OnHeightChanged();
  }
}

// An image of the package with a non-zero id becomes the view's image.
void CSetupItem::ShowPackageImage(UINTN slot) {
  if (ImageIds[slot] != 0 && GetView() != nullptr) GetView()->SetImageById(&ImagePackages[slot], ImageIds[slot]);
}

// This only stores and leaves the view's image alone, unlike the same properties in a list. A
// non-zero id leaves the slot's image key untouched, and id 0 leaves its package and id untouched.
void CSetupItem::SetImageSlot(UINTN slot, UINT32 size, const VOID *key, UINT16 id) {
  if (id != 0) {
    ImagePackages[slot] = ReadKey(key, size);
    ImageIds[slot] = id;
  } else {
    ImageKeys[slot] = {key != nullptr, ReadKey(key, size)};
  }
}

// A null key marks the font GUID as not present.
void CSetupItem::SetFontGuid(UINT32 size, const VOID *key) { FontGuid = {key != nullptr, ReadKey(key, size)}; }

}  // namespace vexo::toolkit
