// CMenuItem: construction, the requests of clicks and keys, the action zone under the pointer,
// properties, the text layout and the state look.
#include "widgets/MenuItem.h"

#include "engine/core/Memory.h"
#include "engine/text/EngineAction.h"
#include <uefi/Guid.h>
#include <uefi/SimpleText.h>
#include "toolkit/ToolkitState.h"
#include "widgets/Button.h"
#include "widgets/OwnerEvent.h"
#include "widgets/PropertyValues.h"
#include "widgets/ValueFormat.h"
#include "widgets/ValueKinds.h"

#include <cstring>
#include <new>

namespace vexo::widgets {

using namespace toolkit;

namespace {

// The base's image slots (313/367+372, 324/368+373, 326/370+375, 327/371+376) and the icon rows
// (377-381 with 382-386).
enum : UINTN { kSlotNormal, kSlotFocused, kSlotHovered, kSlotHoveredFocused };
// These index ExtraValues, ExtraTexts and the icon rows directly, so their order is fixed:
// kIconHovered is 2, and 377 + 2 is row 379.
enum : UINTN { kIconNormal, kIconFocused, kIconHovered, kIconHoveredFocused, kIconDisabled };

}  // namespace

// Null comes back only when the item itself cannot be allocated. When Build stops early for a
// missing view the item is still returned, so the methods below test their views before use.
RefPtr<CMenuItem> CMenuItem::Make(CView *parent) {
  CMenuItem *item = new (std::nothrow) CMenuItem();
  if (item == nullptr) return nullptr;
  item->Build(parent);
  return RefPtr<CMenuItem>::Adopt(item);
}

void CMenuItem::Build(CView *parent) {
  CSetupItem::Build(parent);
  activation_ = CMethodHolder<CMenuItem, &CMenuItem::SendOpen>::Make(this);
  if (contentView_ == nullptr) return;
  iconView_ = CView::Make(contentView_).Get();
  panel_ = CView::Make(contentView_).Get();
  zoneView_ = CView::Make(contentView_).Get();
  if (panel_ == nullptr) return;
  title_ = MakeTitleText(panel_, kMenuItemFontSize, kMenuItemTextColor);
  if (title_ == nullptr) return;
  Colors[kTextNormal] = kMenuItemTextColor;
  panelAlpha_ = panel_->GetAlpha();
  // SendRequest relies on the default focus rule of SendOwnerEvent, which drops events while the
  // view is not focusable.
  GetView()->SetFocusable(TRUE);
}

// The views and the title belong to their parent views, so they are not released here.
CMenuItem::~CMenuItem() {
  FreeAndClear(&text_);
  if (activation_ != nullptr) activation_->Release();
}

BOOLEAN CMenuItem::IgnoresInput() const { return GetState() == kItemDisabled || GetState() == kItemHidden; }

void CMenuItem::SendRequest(UINT32 detail) { SendOwnerEvent(this, kEventActivate, &detail); }

void CMenuItem::SendOpen(INT32) { SendRequest(kMenuItemOpenDetail); }

// The 23-px zone at the right end of the content view.
BOOLEAN CMenuItem::InClickZone(INT32 x, INT32 y) const {
  // With a width of 200 the zone is x 178 to 200: it starts after 200 - 23 = 177, and the right
  // edge itself counts.
  const INT32 w = GetContentWidth(), h = GetContentHeight();
  return x > w - kMenuItemZoneEnd && x <= w && y > 0 && y <= h;
}

// Where the zone's image sits: the pointer image is shown over it.
BOOLEAN CMenuItem::InPointerZone(INT32 x, INT32 y) const {
  // For a content view of 200 x 40 this is x 186 to 195 and y 16 to 30, smaller than the click
  // zone.
  const INT32 w = GetContentWidth(), h = GetContentHeight();
  return x > w - 15 && x <= w - 5 && y > h / 2 - 5 && y <= h / 2 + 10;
}

// Requests.

void CMenuItem::OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  if (InClickZone(x, y)) SendRequest(kMenuItemZoneDetail);
  ApplyStateLook();
}

void CMenuItem::OnThirdButton(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  if (!InClickZone(x, y)) SendRequest(kMenuItemOpenDetail);
  ApplyStateLook();
}

BOOLEAN CMenuItem::OnKey(UINT32 action) {
  if (IgnoresInput()) return FALSE;
  // F4 and Delete are told by scan code and tested before the action, so neither they nor Enter
  // reach the base's key handling. Enter sends no request here.
  const UINT16 scan = GetKeyScanCode();
  if (scan == SCAN_F4 || scan == SCAN_DELETE) {
    SendRequest(scan == SCAN_F4 ? kMenuItemOpenDetail : kMenuItemZoneDetail);
    ApplyStateLook();
    return TRUE;
  }
  if (action == (UINT32)EngineAction::Enter) {
    ApplyStateLook();
    return TRUE;
  }
  return CSetupItem::OnKey(action);
}

void CMenuItem::Activate() {
  if (activation_ != nullptr) activation_->Invoke(0);
  ApplyStateLook();
}

// Pointer and focus.

void CMenuItem::OnPointerEnter(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  // The look is redone only on a change: the pointer crossing the inner zone's border, which swaps
  // the zone image, or an entry while the item is not hovered yet. Otherwise only the CWidget call
  // at the end runs.
  const UINT8 inZone = InPointerZone(x, y) ? 1 : 0;
  if (inZone != pointerInZone_) {
    pointerInZone_ = inZone;
    CSetupItem::OnPointerEnter(x, y, flags, hit);
    ApplyStateLook();
  } else if (!IsHovered()) {
    CSetupItem::OnPointerEnter(x, y, flags, hit);
    ApplyStateLook();
  }
  CWidget::OnPointerEnter(x, y, flags, hit);
}

void CMenuItem::OnPointerLeave(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput()) return;
  CSetupItem::OnPointerLeave(x, y, flags, hit);
  pointerInZone_ = 0;
  ApplyStateLook();
  CWidget::OnPointerLeave(x, y, flags, hit);
}

void CMenuItem::OnFocusGained() {
  // The base goes first in these handlers, because ApplyStateLook reads focus, hover and the
  // selected mark back from it.
  CSetupItem::OnFocusGained();
  ApplyStateLook();
}

void CMenuItem::OnFocusLost() {
  CSetupItem::OnFocusLost();
  // Forgotten even if the pointer is still over the zone, so the next OnPointerEnter there counts
  // as a crossing and restyles the item.
  pointerInZone_ = 0;
  ApplyStateLook();
}

void CMenuItem::OnMarked() {
  CSetupItem::OnMarked();
  ApplyStateLook();
}

void CMenuItem::OnWidthChanged() {
  CSetupItem::OnWidthChanged();
  if (panel_ != nullptr) panel_->SetWidth(GetContentWidth());
}

void CMenuItem::OnHeightChanged() {
  CSetupItem::OnHeightChanged();
  if (panel_ != nullptr) panel_->SetHeight(GetContentHeight());
}

// Properties, data and layout.

void CMenuItem::ApplyProperties(const PropertyRecord *list) {
  CSetupItem::ApplyProperties(list);
  CView *view = GetView();
  CView *titleView = TitleView();
  if (view == nullptr || titleView == nullptr || panel_ == nullptr) return;
  for (const PropertyRecord *record = list; record != nullptr; record = record->Next) {
    const UINT32 value = PropertyU32(record);
    switch (record->Id) {
      case 312: titleView->SetHorizontalAlignment((INT32)value); break;
      case 328: titleView->SetVerticalAlignment((INT32)value); break;
      case 330: titleView->SetAutoHeight(value != 0); break;
      case 332: titleView->SetAutoSize(value != 0); break;
      case 333: titleView->SetX((INT32)value); break;
      case 349: panel_->SetAutoSize(value != 0); break;
      case 350:
        if (iconView_ != nullptr) {
          iconView_->SetWidth((INT32)value);
          iconView_->SetHeight((INT32)value);
        }
        break;
      case 351:
        view->SetWidth((INT32)value);
        // Kept besides the view's width: LayOut gives it to an auto-sized panel's title before
        // each new text, since an earlier text may have left the title at another width.
        textWidth_ = (INT32)value;
        break;
      case 352: iconPosition_ = value; break;
      case 397: hoverTextBackground_ = value; break;
      case 604: zoneImage_ = (UINT16)value; break;
      case 605:
        zoneOverImage_ = (UINT16)value;
        if (zoneView_ != nullptr) {
          zoneView_->SetWidth(kMenuItemZoneSize);
          zoneView_->SetHeight(kMenuItemZoneSize);
        }
        break;
      default: break;
    }
  }
  // Worked out after the loop, so 604 and 605 may come in either order; one image without the
  // other shows none.
  zoneImages_ = zoneImage_ != 0 && zoneOverImage_ != 0 ? 1 : 0;
  if (FontGuid.Present) title_->SetFontGuid(&FontGuid.Key);
  if (FindProperty(list, 310) != nullptr && FontSize != 0) title_->FontSize = (INT32)FontSize;
  if (FindProperty(list, 306) == nullptr) Colors[kBackgroundNormal] = view->GetBackgroundColor();
  // Taken at the first call only: later the title may carry the hover colour, which would then be
  // restored as the normal one.
  if (!textBackgroundKnown_) {
    textBackground_ = titleView->GetBackgroundColor();
    textBackgroundKnown_ = TRUE;
  }
  titleView->SetHeight(view->GetHeight());
  titleView->SetWidth(view->GetWidth());
  ApplyStateLook();
}

void CMenuItem::SetData(VOID *data, UINT32 length) {
  CSetupItem::SetData(data, length);
  if (data == nullptr) return;
  CHAR16 *text = nullptr;
  FormatSetupValue(data, length, &text, GetValueKind(), kBaseSignedDecimal);
  // The old text and layout stay when there is no data or formatting yields nothing; from here on
  // text_ owns the new string.
  if (text == nullptr) return;
  FreeAndClear(&text_);
  text_ = text;
  LayOut();
}

BOOLEAN CMenuItem::HasIcons() const {
  return ExtraValues[kIconNormal] != 0 || ExtraValues[kIconFocused] != 0 || ExtraValues[kIconHoveredFocused] != 0 ||
         ExtraValues[kIconDisabled] != 0;
}

void CMenuItem::LayOut() {
  CView *view = GetView();
  CView *titleView = TitleView();
  if (view == nullptr || titleView == nullptr || panel_ == nullptr || iconView_ == nullptr) return;
  const BOOLEAN autoPanel = panel_->IsAutoSize();
  if ((iconPosition_ == kMenuIconLeft || iconPosition_ == kMenuIconRight) && autoPanel) {
    titleView->SetWidth(textWidth_);
    title_->SetText(text_);
    if (!HasIcons()) {
      view->SetWidth(titleView->GetWidth());
    } else {
      const INT32 iconWidth = iconView_->GetWidth();
      // With a title of 120 and an icon of 24 the view becomes 153 wide. A left icon sits at 2
      // with the panel at 29; a right icon sits at 125 with the panel at 2. Either way 3 pixels
      // part them.
      view->SetWidth(titleView->GetWidth() + iconWidth + 9);
      panel_->SetWidth(titleView->GetWidth());
      if (iconPosition_ == kMenuIconLeft) {
        iconView_->SetX(2);
        panel_->SetX(iconWidth + 5);
      } else {
        panel_->SetX(2);
        iconView_->SetX(panel_->GetWidth() + 5);
      }
      const INT32 height = view->GetHeight();
      titleView->SetY(height / 2 - titleView->GetHeight() / 2);
      if (iconView_->GetHeight() < height) iconView_->SetY(height / 2 - iconView_->GetHeight() / 2);
    }
  } else if (autoPanel) {
    titleView->SetWidth(textWidth_);
    title_->SetText(text_);
    panel_->SetWidth(titleView->GetWidth());
    view->SetWidth(panel_->GetWidth());
  } else {
    title_->SetText(text_);
  }
  // Placed last, since the widths set above can change the content view. In 200 x 40 a 10-pixel
  // zone lands at x 185, y 15.
  if (zoneView_ != nullptr && contentView_ != nullptr) {
    zoneView_->SetX(contentView_->GetWidth() - zoneView_->GetWidth() - 5);
    zoneView_->SetY(contentView_->GetHeight() / 2 - zoneView_->GetHeight() / 2);
  }
}

void CMenuItem::SetState(UINT32 state) {
  // ApplyStateLook reads the state through GetState, so the base has to take it first. A hidden
  // item needs no look.
  CSetupItem::SetState(state);
  if (state == kItemHidden) {
    if (GetView() != nullptr) GetView()->SetVisible(FALSE);
    return;
  }
  ApplyStateLook();
}

// The state look.

BOOLEAN CMenuItem::ShowPanelImage(UINTN slot) { return ShowSlotImage(this, panel_, slot); }

void CMenuItem::ShowIcon(UINTN icon) {
  if (iconPosition_ == kMenuIconLeft || iconPosition_ == kMenuIconRight) ShowIconImage(this, iconView_, icon);
}

// The zone's image comes from the package of the hovered icon row (379).
void CMenuItem::ShowZoneImage(BOOLEAN on) {
  if (zoneView_ == nullptr) return;
  if (!on || zoneImages_ == 0) {
    zoneView_->SetShowImage(FALSE);
    return;
  }
  EFI_GUID package;
  std::memcpy(&package, ExtraTexts[kIconHovered], sizeof(package));
  zoneView_->SetShowImage(TRUE);
  zoneView_->SetImageById(&package, pointerInZone_ != 0 ? zoneOverImage_ : zoneImage_);
}

// Picks one look by priority (disabled, hovered with focused, hovered, focused or selected, then
// normal) and writes colours and alpha only where they differ. The base's look runs first, so the
// settings made here win.
void CMenuItem::ApplyStateLook() {
  CSetupItem::ApplyStateLook();
  CView *view = GetView();
  CView *titleView = TitleView();
  if (view == nullptr || titleView == nullptr || panel_ == nullptr) return;
  struct Look {
    INT32 slot;  // -1: no image, the background only
    UINT32 background;
    UINT32 text;
    const UINT32 *titleBackground;  // null: unchanged
    UINTN icon;
    BOOLEAN zone;
  };
  const BOOLEAN focused = IsFocused(), hovered = IsHovered(), selected = HasSelectedMark();
  const BOOLEAN normal = !(GetState() == kItemDisabled || hovered || focused || selected);
  Look look;
  if (GetState() == kItemDisabled) {
    look = {-1, Colors[kBackgroundDisabled], Colors[kTextDisabled], nullptr, kIconDisabled, FALSE};
  } else if (hovered && focused) {
    look = {kSlotHoveredFocused, Colors[kBackgroundHoveredFocused], Colors[kTextHoveredFocused], &hoverTextBackground_,
            kIconHoveredFocused, TRUE};
  } else if (hovered) {
    look = {kSlotHovered, Colors[kBackgroundHovered], Colors[kTextHovered], &textBackground_, kIconHovered, TRUE};
  } else if (focused || selected) {
    UINT32 background = Colors[kBackgroundFocused];
    // A selected item without focus borrows the focus colour with another alpha: of 0xFF204060 the
    // 0x204060 stays and the top byte is replaced.
    if (!focused) background = (background & 0x00FFFFFF) | ((UINT32)kSelectedBackgroundAlpha << 24);
    look = {kSlotFocused, background, Colors[kTextFocused], &hoverTextBackground_, kIconFocused, FALSE};
  } else {
    look = {kSlotNormal, Colors[kBackgroundNormal], Colors[kTextNormal], &textBackground_, kIconNormal, FALSE};
  }
  if (!(look.slot >= 0 && ShowPanelImage((UINTN)look.slot))) {
    if (normal) panel_->SetShowImage(FALSE);
    // A colour of 0 counts as not given and keeps the current background, except in the normal
    // look, which must be able to undo an earlier state's colour even with 0.
    if (look.background != view->GetBackgroundColor() && (look.background != 0 || normal)) {
      view->SetBackgroundColor(look.background);
    }
  }
  if (look.text != 0 && look.text != titleView->GetForegroundColor()) titleView->SetForegroundColor(look.text);
  if (look.titleBackground != nullptr) {
    const UINT32 color = *look.titleBackground;
    // The address tells which colour this is: the normal title background is restored even when it
    // is 0, while a hover background of 0 changes nothing.
    const BOOLEAN always = look.titleBackground == &textBackground_;
    if (color != titleView->GetBackgroundColor() && (color != 0 || always)) titleView->SetBackgroundColor(color);
  }
  ShowIcon(look.icon);
  if (GetState() != kItemDisabled) ShowZoneImage(look.zone);
  // Only the selected mark on its own dims the panel to 100; focus, hover or the disabled state
  // brings back the alpha saved in Build.
  const UINT8 alpha = selected && !focused && GetState() != kItemDisabled && !hovered ? kMenuItemSelectedAlpha : panelAlpha_;
  if (panel_->GetAlpha() != alpha) panel_->SetAlpha(alpha);
}

}  // namespace vexo::widgets
