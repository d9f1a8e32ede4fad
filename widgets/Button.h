// The push button (kind 1002): a title (static, or a bound value made text) in a title area with
// an optional icon beside or above it, a look per state (background image or colour, text
// colour, title background, icon), and activation by Enter, a click or, when configured, by
// gaining the focus, which sends the owner event 9. It can report focus and hover changes too
// (events 26-29).
#pragma once

#include "toolkit/items/SetupItem.h"
#include "toolkit/text/TextWidget.h"
#include "widgets/CallbackHolder.h"

namespace vexo::widgets {

inline constexpr INT32 kButtonFontSize = 20;
inline constexpr INT32 kButtonTitleWidth = 200;
inline constexpr UINT32 kButtonTextColor = 0xFF404040;
inline constexpr UINT8 kSelectedBackgroundAlpha = 0x14;

// Layout modes (property 352).
enum : UINT32 { kButtonTitleOnly = 0, kButtonIconLeft = 1, kButtonIconRight = 2, kButtonIconAbove = 3 };

class CButton : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CButton"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CButton> Make(toolkit::CView *parent);

  void OnClick(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPointerEnter(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  BOOLEAN OnKey(UINT32 action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void Activate() override;
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void SetData(VOID *data, UINT32 length) override;
  toolkit::CView *GetContentView() const override { return titleArea_; }
  void ApplyStateLook() override;

  // Shows a copy of the text (null is ignored) and lays the button out as SetData does.
  void SetButtonText(const CHAR16 *text);

  const CHAR16 *GetTitle() const { return title_ != nullptr ? title_ : u""; }
  toolkit::CTextWidget *GetTextWidget() const { return textWidget_; }
  toolkit::CView *GetTitleArea() const { return titleArea_; }
  toolkit::CView *GetIconView() const { return iconView_; }
  UINT32 GetLayoutMode() const { return layoutMode_; }

 protected:
  CButton() = default;
  ~CButton() override;
  void Build(toolkit::CView *parent);

 private:
  // The activation holder's work: event 29 first with hover events on, then event 9.
  void SendButtonEvent(INT32 index);
  BOOLEAN HasIcons() const;
  // Lays the title and the icon out for the mode; only SetData grows a low button to its text.
  void LayOut(BOOLEAN fromData);
  void LayOutBeside();
  void LayOutAbove();
  void LayOutTitleOnly(BOOLEAN fromData);
  // The slot's image (0-3: 313, 324, 326, 327 with their packages) on the title area.
  BOOLEAN ShowTitleImage(UINTN slot);
  void ShowIcon(UINTN icon);
  toolkit::CView *TextView() const { return textWidget_ != nullptr ? textWidget_->GetView() : nullptr; }

  CHAR16 *title_ = nullptr;  // owned pool text
  toolkit::CTextWidget *textWidget_ = nullptr;  // owned by its view, a child of the title area
  toolkit::CView *titleArea_ = nullptr;         // owned by the content view
  toolkit::CView *iconView_ = nullptr;          // owned by the content view
  UINT32 layoutMode_ = kButtonTitleOnly;
  INT32 titleWidth_ = kButtonTitleWidth;
  UINT8 activateOnFocus_ = 0;
  UINT32 focusedTitleBackground_ = 0;
  UINT32 titleBackground_ = 0;
  UINT8 titleOpacity_ = 255;
  UINT8 alwaysSend_ = 0;
  UINT8 hoverEvents_ = 0;
  CallbackHolder *activation_ = nullptr;
};

// The hovered (SetHoverTitle) or focused (SetFocusTitle) image of an item: with a non-zero id
// the key is the image's package GUID, with id 0 the image file's key (16 bytes, a shorter key
// zero-filled). The slot then counts as holding an image.
void SetHoverTitle(toolkit::CSetupItem *item, UINT32 keySize, const VOID *key, UINT16 id);
void SetFocusTitle(toolkit::CSetupItem *item, UINT32 keySize, const VOID *key, UINT16 id);
// Whether an image slot of the item (0-3: normal, focused, hovered, hovered and focused) holds
// an image file key or an image id.
BOOLEAN HasSlotImage(const toolkit::CSetupItem *item, UINTN slot);
// Shows the slot's image on the target view; false (and nothing changed) without one.
BOOLEAN ShowSlotImage(const toolkit::CSetupItem *item, toolkit::CView *target, UINTN slot);
// Shows the icon row's image (0-4: 377-381 with 382-386) on the target view when both its
// package and its id are set.
VOID ShowIconImage(const toolkit::CSetupItem *item, toolkit::CView *target, UINTN icon);
// A title text under the parent, centred on its line, sizing itself, in the colour at the font
// size scaled by the screen; the parent view holds it. Null when it cannot be made.
toolkit::CTextWidget *MakeTitleText(toolkit::CView *parent, INT32 fontSize, UINT32 color);

}  // namespace vexo::widgets
