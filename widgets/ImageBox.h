// The image items: the image box (kind 1005) shows an image with an optional hover overlay, the
// titled image (kind 1017) draws a short title over it, and the image button (kind 1021) is an
// image with normal, focused, hovered and toggled looks that sends the owner event 9 when it is
// activated. Each has a main view and an overlay view above it, both the content view's size.
#pragma once

#include "toolkit/items/SetupItem.h"
#include "toolkit/text/TextWidget.h"
#include "widgets/CallbackHolder.h"

namespace vexo::widgets {

inline constexpr INT32 kTitledImageFontSize = 9;
inline constexpr INT32 kTitledImageTitleWidth = 50;
inline constexpr INT32 kTitleNotPlaced = -1;  // properties 403 and 404 not given

class CImageBox : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CImageBox"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CImageBox> Make(toolkit::CView *parent);

  void OnPointerEnter(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  toolkit::CView *GetContentView() const override { return main_; }
  void ApplyStateLook() override;

  toolkit::CView *GetMainView() const { return main_; }
  toolkit::CView *GetOverlayView() const { return overlay_; }
  BOOLEAN HasHoverImage() const { return hoverImage_; }

 protected:
  CImageBox() = default;
  ~CImageBox() override = default;
  void Build(toolkit::CView *parent);

 private:
  toolkit::CView *main_ = nullptr;     // owned by the content view
  toolkit::CView *overlay_ = nullptr;  // owned by the content view, above the main view
  BOOLEAN hoverImage_ = FALSE;         // property 326 or 375 was given
};

class CTitledImage : public CImageBox {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CTitledImage"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CTitledImage> Make(toolkit::CView *parent);

  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  // A non-empty value is the title text (the item owns the block); an empty one clears it.
  void SetData(VOID *data, UINT32 length) override;
  void SetState(UINT32 state) override;

  toolkit::CTextWidget *GetTitle() const { return title_; }

 protected:
  CTitledImage() = default;
  ~CTitledImage() override = default;
  void Build(toolkit::CView *parent);

 private:
  void PlaceTitle();

  toolkit::CTextWidget *title_ = nullptr;  // owned by its view, a child of the main view
  INT32 titleX_ = kTitleNotPlaced;
  INT32 titleY_ = kTitleNotPlaced;
};

class CImageButton : public CImageBox {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CImageButton"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CImageButton> Make(toolkit::CView *parent);

  void OnClick(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  BOOLEAN OnKey(UINT32 action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void Activate() override;
  void ApplyStateLook() override;

  // Set by page code (a fan-off button): the toggled images 375 and 376 replace 372 and 373.
  UINT8 Toggled = 0;

 protected:
  CImageButton() = default;
  ~CImageButton() override;
  void Build(toolkit::CView *parent);

 private:
  // The main view shows the package image of property 367 with the id.
  void ShowMain(UINT16 id);

  CallbackHolder *activation_ = nullptr;
};

}  // namespace vexo::widgets
