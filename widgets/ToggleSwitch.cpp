// CToggleSwitch: construction, the click halves, Enter, hover events, layout of the titles,
// properties and the image of each look.
#include "widgets/ToggleSwitch.h"

#include "engine/core/Memory.h"
#include "engine/text/EngineAction.h"
#include "lib/Utf16.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/images/ImagePackage.h"
#include <uefi/Guid.h>
#include "widgets/OwnerEvent.h"
#include "widgets/PropertyValues.h"

#include <cstring>
#include <new>

namespace vexo::widgets {

using namespace toolkit;

namespace {

// Writes a short title into a 100-byte block.
void WriteTitle(CHAR16 *block, const CHAR16 *text) {
  std::memset(block, 0, kToggleTitleBytes);
  // The capacity is given in characters, not bytes: the 100-byte block holds 50, terminator
  // included.
  StrCopy16(block, kToggleTitleBytes / sizeof(CHAR16), text);
}

}  // namespace

// Offsets into the file keys (property - 501), packages (- 539) and ids (- 549) of each look.
const CToggleSwitch::LookImages &CToggleSwitch::ImagesOf(ToggleLook look) {
  // Rows are indexed by ToggleLook, so their order must match the enum. The three offsets are kept
  // apart because the property ranges order the looks differently; within a row, each off offset
  // is the on offset plus 1.
  static constexpr LookImages kLooks[] = {
      {{0, 0, 0}, {1, 1, 1}},  // normal: 501/539/549, 502/540/550
      {{6, 8, 8}, {7, 9, 9}},  // focused: 507/547/557, 508/548/558
      {{2, 2, 2}, {3, 3, 3}},  // greyed out or inactive: 503/541/551, 504/542/552
      {{4, 4, 6}, {5, 5, 7}},  // hovered: 505/543/555, 506/544/556
      {{8, 6, 4}, {9, 7, 5}},  // hovered and focused: 509/545/553, 510/546/554
  };
  // Stops the build when a look is added to the end of the enum without a row here, which would
  // make ImagesOf read past the table.
  static_assert(sizeof(kLooks) / sizeof(kLooks[0]) == (UINTN)ToggleLook::HoveredFocused + 1);
  return kLooks[(UINTN)look];
}

RefPtr<CToggleSwitch> CToggleSwitch::Make(CView *parent) {
  CToggleSwitch *toggle = new (std::nothrow) CToggleSwitch();
  if (toggle == nullptr) return nullptr;
  toggle->Build(parent);
  return RefPtr<CToggleSwitch>::Adopt(toggle);
}

void CToggleSwitch::Build(CView *parent) {
  CSetupItem::Build(parent);
  // Each package starts as the built-in one, so a property list that gives only image ids still
  // finds its images.
  for (EFI_GUID &package : packages_) package = kImagePackageGuid;
  // Made before the content view is tested, so a switch without views can still send its event on
  // Enter.
  activation_ = CMethodHolder<CToggleSwitch, &CToggleSwitch::SendToggleEvent>::Make(this);
  if (contentView_ == nullptr) return;
  RefPtr<CView> view = CView::Make(contentView_);
  switchView_ = view.Get();
  if (switchView_ == nullptr) return;
  switchView_->SetVisible(TRUE);
  for (CTextWidget **title : {&onTitle_, &offTitle_}) {
    RefPtr<CTextWidget> widget = CTextWidget::Make(switchView_);
    // A title that can't be made leaves its pointer null and the loop goes on. The layout methods
    // therefore test both pointers before they place either title.
    if (!widget || widget->GetView() == nullptr) continue;
    *title = widget.Get();
    widget->FontSize = (INT32)(kToggleFontSize * gToolkit.ScaleY);
    CView *titleView = widget->GetView();
    titleView->SetForegroundColor(kToggleTextColor);
    titleView->SetAutoSize(TRUE);
    titleView->SetAutoHeight(TRUE);
  }
}

CToggleSwitch::~CToggleSwitch() {
  FreeAndClear(&onText_);
  FreeAndClear(&offText_);
  if (activation_ != nullptr) activation_->Release();
}

// Input.

void CToggleSwitch::OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput() || GetView() == nullptr) return;
  // On a switch 200 wide that is on, a click at x 150 turns it off and one at x 50 does nothing.
  // While it is off the sides swap. Exactly 100 fails both comparisons.
  const INT32 half = GetView()->GetWidth() / 2;
  // The half that shows the other value turns the switch; the middle does nothing.
  if (on_ ? x > half : x < half) Activate();
}

void CToggleSwitch::OnPointerEnter(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  // Tested before the base class handles the entry, so a pointer already over the switch sends no
  // second event.
  if (IgnoresInput() || IsHovered()) return;
  CSetupItem::OnPointerEnter(x, y, flags, hit);
  UINT32 detail = 0;
  SendOwnerEvent(this, kEventPointerEntered, &detail);
}

void CToggleSwitch::OnPointerLeave(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  CSetupItem::OnPointerLeave(x, y, flags, hit);
  UINT32 detail = 1;
  SendOwnerEvent(this, kEventPointerLeft, &detail);
}

BOOLEAN CToggleSwitch::OnKey(UINT32 action) {
  // Enter is consumed here even though the value changes later, if at all; other actions go to the
  // base class.
  if (action == (UINT32)EngineAction::Enter) {
    Activate();
    return TRUE;
  }
  return CSetupItem::OnKey(action);
}

void CToggleSwitch::Activate() {
  // Asks for the opposite of the present value but leaves on_ alone. Only SetData changes on_, so
  // the switch keeps showing the bound value if the owner refuses the change.
  if (activation_ != nullptr) activation_->Invoke(on_ ? 0 : 1);
}

void CToggleSwitch::SendToggleEvent(INT32 newValue) {
  UINT32 detail = (UINT32)newValue;
  SendOwnerEvent(this, kEventActivate, &detail);
}

// Layout.

void CToggleSwitch::OnXChanged() {
  if (switchView_ == nullptr) return;
  switchView_->SetX(0);
  if (titleStyle_ == kToggleNoTitles || onTitle_ == nullptr || offTitle_ == nullptr) return;
  const INT32 width = switchView_->GetWidth();
  // Title centres lie at a quarter and three quarters of the width. With a width of 200 and titles
  // 40 wide, the on title starts at 50 - 20 = 30 and the off title at 150 - 20 = 130.
  onTitle_->GetView()->SetX(width / 4 - onTitle_->GetView()->GetWidth() / 2);
  offTitle_->GetView()->SetX(3 * width / 4 - offTitle_->GetView()->GetWidth() / 2);
}

void CToggleSwitch::OnYChanged() {
  if (switchView_ == nullptr) return;
  switchView_->SetY(0);
  if (titleStyle_ == kToggleNoTitles || onTitle_ == nullptr || offTitle_ == nullptr) return;
  const INT32 height = switchView_->GetHeight();
  // Each title is centred by its own height, since the two may differ.
  for (CTextWidget *title : {onTitle_, offTitle_}) title->GetView()->SetY(height / 2 - title->GetView()->GetHeight() / 2);
}

void CToggleSwitch::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  if (switchView_ == nullptr) return;
  switchView_->SetWidth(GetContentWidth());
  if (titleStyle_ == kToggleNoTitles || onTitle_ == nullptr || offTitle_ == nullptr) return;
  for (CTextWidget *title : {onTitle_, offTitle_}) title->GetView()->SetWidth(switchView_->GetWidth() / 2);
}

void CToggleSwitch::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  if (switchView_ != nullptr) switchView_->SetHeight(GetContentHeight());
}

// Binding.

void CToggleSwitch::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  for (const PropertyRecord *record = list; record != nullptr; record = record->Next) {
    const UINT32 id = record->Id;
    if (id == 398) {
      // Only the low byte counts, so 0x101 is read as style 1.
      titleStyle_ = PropertyU32(record) & 0xFF;
    } else if (id >= 501 && id <= 510) {
      // The property number less the start of its range is the array index, 507 giving entry 6 for
      // instance. Entries not named in this list keep what they had.
      fileKeys_[id - 501] = {TRUE, PropertyKey(record)};
    } else if (id >= 539 && id <= 548) {
      packages_[id - 539] = PropertyKey(record);
    } else if (id >= 549 && id <= 558) {
      ids_[id - 549] = (UINT16)PropertyU32(record);
    }
  }
  if (titleStyle_ == kToggleNoTitles) {
    for (CTextWidget *title : {onTitle_, offTitle_}) {
      if (title != nullptr) title->GetView()->SetVisible(FALSE);
    }
    return;
  }
  // The blocks are allocated once and kept until the destructor, so applying properties again
  // doesn't leak them.
  if (onText_ == nullptr && offText_ == nullptr) {
    onText_ = static_cast<CHAR16 *>(AllocateZeroPool(kToggleTitleBytes));
    offText_ = static_cast<CHAR16 *>(AllocateZeroPool(kToggleTitleBytes));
    if (onText_ != nullptr && offText_ != nullptr) {
      // Style 1 gives "On" and "Off"; a style of 2 or more gives "PWM" and "DC".
      const BOOLEAN onOff = titleStyle_ == kToggleOnOff;
      WriteTitle(onText_, onOff ? u"On" : u"PWM");
      WriteTitle(offText_, onOff ? u"Off" : u"DC");
    }
  }
  GiveTitles();
  ApplyStateLook();
  OnXChanged();
  OnYChanged();
  OnWidthChanged();
  OnHeightChanged();
}

void CToggleSwitch::GiveTitles() {
  if (titleStyle_ == kToggleNoTitles || onTitle_ == nullptr || offTitle_ == nullptr) return;
  if (onText_ != nullptr) onTitle_->SetText(onText_);
  if (offText_ != nullptr) offTitle_->SetText(offText_);
}

void CToggleSwitch::SetData(VOID *data, UINT32 length) {
  CSetupItem::SetData(data, length);
  // Any non-zero first byte means on, and further bytes are ignored. Null or empty data keeps the
  // last value.
  if (data != nullptr && length >= 1) on_ = *static_cast<const UINT8 *>(data) != 0;
  GiveTitles();
}

void CToggleSwitch::SetState(UINT32 state) {
  CSetupItem::SetState(state);
  if (switchView_ == nullptr) return;
  switchView_->SetVisible(state != kItemHidden);
}

// The look.

BOOLEAN CToggleSwitch::HasImage(const ImageSide &side) const { return fileKeys_[side.File].Present || ids_[side.Id] != 0; }

void CToggleSwitch::ShowFile(UINT8 file) {
  switchView_->SetShowImage(TRUE);
  // The file key alone names the image, so the id passed is 0.
  switchView_->SetImageById(&fileKeys_[file].Key, 0);
}

void CToggleSwitch::ShowPackage(UINT8 package, UINT8 id) {
  // An id of 0 means no image is set. The view is left untouched and keeps the image it already
  // shows.
  if (ids_[id] == 0) return;
  switchView_->SetShowImage(TRUE);
  switchView_->SetImageById(&packages_[package], ids_[id]);
}

BOOLEAN CToggleSwitch::ShowLookImage(const LookImages &row, BOOLEAN packageNeedsIds) {
  const ImageSide &side = on_ ? row.On : row.Off;
  // Both sides must have a file key even though only one is shown. Otherwise turning the switch
  // could swap between a file image and a package image of another style.
  if (fileKeys_[row.On.File].Present && fileKeys_[row.Off.File].Present) {
    ShowFile(side.File);
    return TRUE;
  }
  // In this strict mode one missing package or id on either side rejects the row before anything
  // is drawn, so the former image stays.
  if (packageNeedsIds && (IsZeroGuid(packages_[row.On.Package]) || IsZeroGuid(packages_[row.Off.Package]) ||
                          ids_[row.On.Id] == 0 || ids_[row.Off.Id] == 0)) {
    return FALSE;
  }
  ShowPackage(side.Package, side.Id);
  return TRUE;
}

void CToggleSwitch::SetTitleColors(UINT32 color) {
  // A colour of 0 means the look has none of its own, so the titles keep their present colour.
  if (color == 0) return;
  for (CTextWidget *title : {onTitle_, offTitle_}) {
    if (title != nullptr && title->GetView()->GetForegroundColor() != color) title->GetView()->SetForegroundColor(color);
  }
}

void CToggleSwitch::ApplyStateLook() {
  if (switchView_ == nullptr) return;
  const BOOLEAN focused = IsFocused(), hovered = IsHovered();
  // Disabled or inactive comes first, so such a switch shows no hover or focus look. The case of
  // both must come before the single ones.
  if (GetState() == kItemDisabled || Inactive != 0) {
    const LookImages &row = ImagesOf(ToggleLook::Disabled);
    // The look is used only when both values have an image; else the previous image stays and just
    // the title colour changes.
    if (HasImage(row.On) && HasImage(row.Off)) ShowLookImage(row, FALSE);
    SetTitleColors(Colors[kTextDisabled]);
  } else if (hovered && focused) {
    ShowLookImage(ImagesOf(ToggleLook::HoveredFocused), TRUE);
    SetTitleColors(Colors[kTextHoveredFocused]);
  } else if (hovered) {
    const LookImages &row = ImagesOf(ToggleLook::Hovered);
    if (HasImage(row.On) && HasImage(row.Off)) ShowLookImage(row, FALSE);
    SetTitleColors(Colors[kTextHovered]);
  } else if (focused) {
    // There is no test beforehand as for hover: if the current side has no id, ShowPackage does
    // nothing.
    ShowLookImage(ImagesOf(ToggleLook::Focused), FALSE);
    SetTitleColors(Colors[kTextFocused]);
  } else {
    // The image of the current value: its own file key, else its package image.
    const ImageSide &side = on_ ? ImagesOf(ToggleLook::Normal).On : ImagesOf(ToggleLook::Normal).Off;
    // Unlike ShowLookImage, this looks at the current side alone, so an on file key is used even
    // when the off side has none.
    if (fileKeys_[side.File].Present) {
      ShowFile(side.File);
    } else {
      ShowPackage(side.Package, side.Id);
    }
    SetTitleColors(Colors[kTextNormal]);
  }
}

}  // namespace vexo::widgets
