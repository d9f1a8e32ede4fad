// The toggle switch (kind 1003) of a boolean setup value (kind 107, one byte): a switch image
// chosen by look and by the value, with the on title centred in the left half and the off title
// in the right half. A click on the other half or Enter sends the owner event 9 with the new
// value; the owner writes it and binds the switch again.
#pragma once

#include "toolkit/items/SetupItem.h"
#include "toolkit/text/TextWidget.h"
#include "widgets/CallbackHolder.h"

namespace vexo::widgets {

inline constexpr INT32 kToggleFontSize = 14;
inline constexpr UINT32 kToggleTextColor = 0xFF1CECFE;
inline constexpr UINTN kToggleTitleBytes = 100;

// Title styles (property 398).
enum : UINT32 { kToggleNoTitles = 0, kToggleOnOff = 1 };  // any other: "PWM" and "DC"

// The switch's images by look, each with an on and an off image.
enum class ToggleLook : UINT8 { Normal, Focused, Disabled, Hovered, HoveredFocused };

class CToggleSwitch : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CToggleSwitch"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CToggleSwitch> Make(toolkit::CView *parent);

  void OnClick(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPointerEnter(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  BOOLEAN OnKey(UINT32 action) override;
  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void Activate() override;
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void SetData(VOID *data, UINT32 length) override;
  void SetState(UINT32 state) override;
  toolkit::CView *GetContentView() const override { return switchView_; }
  void ApplyStateLook() override;

  BOOLEAN IsOn() const { return on_; }
  UINT32 GetTitleStyle() const { return titleStyle_; }
  toolkit::CTextWidget *GetOnTitle() const { return onTitle_; }
  toolkit::CTextWidget *GetOffTitle() const { return offTitle_; }
  toolkit::CView *GetSwitchView() const { return switchView_; }

 protected:
  CToggleSwitch() = default;
  ~CToggleSwitch() override;
  void Build(toolkit::CView *parent);

 private:
  // The image keys of one side (on or off) of a look: offsets into the three arrays below.
  struct ImageSide {
    UINT8 File;     // into fileKeys_ (501-510)
    UINT8 Package;  // into packages_ (539-548)
    UINT8 Id;       // into ids_ (549-558)
  };
  struct LookImages {
    ImageSide On;
    ImageSide Off;
  };
  static const LookImages &ImagesOf(ToggleLook look);

  void SendToggleEvent(INT32 newValue);
  BOOLEAN HasImage(const ImageSide &side) const;
  // The row's image: its file key when both sides have one, else (unless the files are
  // required) its package image; false when neither could be chosen.
  BOOLEAN ShowLookImage(const LookImages &row, BOOLEAN packageNeedsIds);
  void ShowFile(UINT8 file);
  void ShowPackage(UINT8 package, UINT8 id);
  void SetTitleColors(UINT32 color);
  void GiveTitles();

  UINT32 titleStyle_ = kToggleOnOff;
  toolkit::CTextWidget *onTitle_ = nullptr;   // owned by its view, a child of the switch view
  toolkit::CTextWidget *offTitle_ = nullptr;
  CHAR16 *onText_ = nullptr;   // owned 100-byte blocks
  CHAR16 *offText_ = nullptr;
  toolkit::CView *switchView_ = nullptr;  // owned by the content view
  toolkit::ItemKey fileKeys_[10] = {};
  EFI_GUID packages_[10] = {};
  UINT16 ids_[10] = {};
  BOOLEAN on_ = FALSE;
  CallbackHolder *activation_ = nullptr;
};

}  // namespace vexo::widgets
