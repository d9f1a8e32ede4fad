// The menu item (kind 1022): a selectable row with the text of its bound value, an optional icon
// to the left or the right of the text and a small action zone at its right edge. It sends its
// owner event 9 with detail 3 to open the entry (F4, activation, a click with another button)
// and with detail 0 for the action zone (a left click in the 23-px right end, Delete).
#pragma once

#include "toolkit/items/SetupItem.h"
#include "toolkit/text/TextWidget.h"
#include "widgets/CallbackHolder.h"

namespace vexo::widgets {

inline constexpr INT32 kMenuItemFontSize = 20;
inline constexpr INT32 kMenuItemTextWidth = 200;
inline constexpr UINT32 kMenuItemTextColor = 0xFF404040;
inline constexpr INT32 kMenuItemZoneEnd = 23;   // the clickable zone at the right end
inline constexpr INT32 kMenuItemZoneSize = 10;  // the zone view once its pointer image is given
inline constexpr UINT8 kMenuItemSelectedAlpha = 100;

// Owner event 9 details.
inline constexpr UINT32 kMenuItemZoneDetail = 0;
inline constexpr UINT32 kMenuItemOpenDetail = 3;

// Icon positions (property 352).
enum : UINT32 { kMenuIconLeft = 1, kMenuIconRight = 2 };

class CMenuItem final : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CMenuItem"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CMenuItem> Make(toolkit::CView *parent);

  void OnClick(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnThirdButton(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPointerEnter(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  BOOLEAN OnKey(UINT32 action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnMarked() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void Activate() override;
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void SetData(VOID *data, UINT32 length) override;
  void SetState(UINT32 state) override;
  toolkit::CView *GetContentView() const override { return panel_; }
  void ApplyStateLook() override;

  const CHAR16 *GetDisplayText() const { return text_ != nullptr ? text_ : u""; }
  toolkit::CTextWidget *GetTitle() const { return title_; }
  toolkit::CView *GetPanel() const { return panel_; }
  toolkit::CView *GetIconView() const { return iconView_; }
  toolkit::CView *GetZoneView() const { return zoneView_; }
  BOOLEAN IsPointerInZone() const { return pointerInZone_ != 0; }

 private:
  CMenuItem() = default;
  ~CMenuItem() override;
  void Build(toolkit::CView *parent);

  BOOLEAN IgnoresInput() const;
  // Event 9 with the detail, when the owner may hear it.
  void SendRequest(UINT32 detail);
  // The activation holder's work: the open request.
  void SendOpen(INT32);
  BOOLEAN InClickZone(INT32 x, INT32 y) const;
  BOOLEAN InPointerZone(INT32 x, INT32 y) const;
  void LayOut();
  BOOLEAN HasIcons() const;
  BOOLEAN ShowPanelImage(UINTN slot);
  void ShowIcon(UINTN icon);
  void ShowZoneImage(BOOLEAN on);
  toolkit::CView *TitleView() const { return title_ != nullptr ? title_->GetView() : nullptr; }

  CHAR16 *text_ = nullptr;                  // owned pool text
  toolkit::CTextWidget *title_ = nullptr;   // owned by its view, a child of the panel
  toolkit::CView *panel_ = nullptr;         // owned by the content view
  toolkit::CView *iconView_ = nullptr;      // owned by the content view
  toolkit::CView *zoneView_ = nullptr;      // owned by the content view
  UINT32 iconPosition_ = 0;
  INT32 textWidth_ = kMenuItemTextWidth;
  UINT32 hoverTextBackground_ = 0;
  UINT32 textBackground_ = 0;
  BOOLEAN textBackgroundKnown_ = FALSE;
  UINT8 panelAlpha_ = 255;
  UINT16 zoneImage_ = 0;
  UINT16 zoneOverImage_ = 0;
  UINT8 zoneImages_ = 0;
  UINT8 pointerInZone_ = 0;
  CallbackHolder *activation_ = nullptr;
};

}  // namespace vexo::widgets
