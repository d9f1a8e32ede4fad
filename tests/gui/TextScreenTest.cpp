// A session's texts at 1024 x 768 with the demo board's fonts: the tooltip, a wrapped label
// with a colour sequence and a Chinese label in the CJK font, and what Dump() and Texts() list.
#include <gtest/gtest.h>

#include "GuiHarness.h"
#include "toolkit/DemoBoardImage.h"
#include "toolkit/TextDrawing.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/images/ImagePackage.h"
#include "toolkit/text/GuiFonts.h"
#include "toolkit/text/TextWidget.h"
#include "toolkit/text/TooltipBox.h"
#include "toolkit/view/RootWidget.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

constexpr INT32 kWidth = 1024, kHeight = 768;

class TextScreen : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    InstallDemoImagePackage(platform());
    if (HasFatalFailure()) return;

    // The screen as the session makes it: screen view, content view, tooltip, cursor, fonts.
    root = GetRootWidget();
    ASSERT_NE(root, nullptr);
    root->SetScreenSize(kWidth, kHeight);
    root->GetScreenView()->SetWidth(kWidth);
    root->GetScreenView()->SetHeight(kHeight);
    content = root->GetContentView();
    content->SetWidth(kWidth);
    content->SetHeight(kHeight);
    content->SetBackgroundColor(0xFF0B1533);
    content->SetForegroundColor(0xFFFFFFFF);
    RefPtr<CTooltipBox> tooltip = CTooltipBox::Make(root->GetScreenView());
    tip = tooltip.Get();
    root->SetTooltipWidget(std::move(tooltip));
    root->SetCursorWidget(CreateCursorWidget(root->GetScreenView()));
    ASSERT_EQ(LoadGuiFonts(), EFI_SUCCESS);
    ASSERT_EQ(gToolkit.Fonts.Count, 3u);
  }

  // Renders the tree into the views' surfaces and composites the whole screen.
  gfx::Bitmap Screen() {
    CView *screen = root->GetScreenView();
    screen->Render();
    gfx::Bitmap bitmap;
    EXPECT_TRUE(bitmap.Allocate(kWidth, kHeight));
    gfx::Canvas canvas(bitmap);
    const gfx::Rect all = gfx::Rect::FromXYWH(0, 0, kWidth, kHeight);
    screen->Composite(canvas, 1, &all, all, 0, 0);
    return bitmap;
  }

  RefPtr<CTextWidget> Label(INT32 x, INT32 y, INT32 width, INT32 height) {
    RefPtr<CTextWidget> label = CTextWidget::Make(content);
    label->GetView()->SetX(x);
    label->GetView()->SetY(y);
    label->GetView()->SetWidth(width);
    label->GetView()->SetHeight(height);
    return label;
  }

  CRootWidget *root = nullptr;
  CView *content = nullptr;
  CTooltipBox *tip = nullptr;
};

TEST_F(TextScreen, TooltipAndCursorAsTheSessionMakesThem) {
  const CView *box = tip->GetView();
  EXPECT_FALSE(box->IsVisible());
  EXPECT_EQ(box->GetWidth(), 100);
  EXPECT_EQ(box->GetHeight(), 100);
  EXPECT_EQ(box->GetBackgroundColor(), 0xFFFFFFFFu);
  EXPECT_TRUE(box->IsAutoHeight());
  const CTextWidget *text = tip->GetTextWidget();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->FontSize, 12);
  EXPECT_EQ(text->VerticalPlacement, 1);
  EXPECT_EQ(text->GetView()->GetForegroundColor(), 0xFF000000u);
  EXPECT_EQ(text->GetView()->GetX(), 3);
  EXPECT_EQ(text->GetView()->GetY(), 3);
  EXPECT_EQ(text->GetView()->GetWidth(), CTooltipBox::kTextWidth);
  // Resizing the box keeps the text inside it.
  tip->GetView()->SetWidth(200);
  EXPECT_EQ(text->GetView()->GetWidth(), 194);
  // A long tip wraps at 300 px.
  tip->SetText(u"Sets the order in which the firmware tries the boot devices at start-up");
  EXPECT_EQ(text->GetView()->GetWidth(), CTooltipBox::kTextWidth);
  EXPECT_GE(text->GetLayout().CountLines(), 2u);
  EXPECT_EQ(box->GetHeight(), text->GetView()->GetHeight() + 6);

  const CView *cursor = root->GetCursorWidget()->GetView();
  EXPECT_EQ(cursor->GetWidth(), 32);
  EXPECT_EQ(cursor->GetHeight(), 32);
  EXPECT_TRUE(cursor->ShowsImage());
  ASSERT_NE(cursor->GetImage(), nullptr);
  EXPECT_EQ(cursor->GetImageWidth(), 32);

  // The tooltip's font follows the screen height.
  root->SetScreenSize(1280, 1024);
  RefPtr<CTooltipBox> larger = CTooltipBox::Make(root->GetScreenView());
  EXPECT_EQ(larger->GetTextWidget()->FontSize, 16);
}

TEST_F(TextScreen, TooltipWrappedColouredLabelAndChineseLabel) {
  RefPtr<CTextWidget> wrapped = Label(120, 100, 330, 80);
  wrapped->VerticalPlacement = 0;
  wrapped->SetText(u"\x1b[0;36;40mSecure Boot\x1b[0;45;40m keeps unsigned loaders from starting");
  RefPtr<CTextWidget> chinese = Label(120, 220, 10, 40);
  chinese->SetFontGuid(&kGuiFontGuids[1]);
  chinese->FontSize = 24;
  chinese->GetView()->SetAutoWidth(TRUE);
  chinese->SetText(u"\u9AD8\u7EA7\u8BBE\u7F6E");
  tip->GetView()->SetX(600);
  tip->GetView()->SetY(420);
  tip->GetView()->SetVisible(TRUE);
  tip->SetText(u"Press F10 to save and exit");
  root->GetCursorWidget()->GetView()->SetX(kWidth / 2);
  root->GetCursorWidget()->GetView()->SetY(kHeight / 2);

  gfx::Bitmap bitmap = Screen();
  SaveShot(bitmap, "text-screen");

  const std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 4u) << Dump();
  EXPECT_EQ(texts[0] + " " + texts[1], "Secure Boot keeps unsigned loaders from starting");
  EXPECT_EQ(texts[0].rfind("Secure Boot", 0), 0u);
  EXPECT_EQ(texts[2], "\u9AD8\u7EA7\u8BBE\u7F6E");
  EXPECT_EQ(texts[3], "Press F10 to save and exit");

  // The dump names each view and lists the same lines under their widgets.
  const std::string dump = Dump();
  EXPECT_NE(dump.find("CRootWidget"), std::string::npos) << dump;
  EXPECT_NE(dump.find("CTooltipBox id=0 (600,420 "), std::string::npos) << dump;
  EXPECT_NE(dump.find("CTextWidget id=0 (120,100 330x80) visible=1"), std::string::npos) << dump;
  for (const std::string &line : texts) EXPECT_NE(dump.find("| " + line + "\n"), std::string::npos) << line;

  // The first word in colour 36, the rest in 45 (white); the Chinese glyphs drawn in white.
  const CTextLayout &layout = wrapped->GetLayout();
  const int baseline = 100 + (int)layout.LineBaseline(0);
  bool cyan = false;
  for (int x = 120; x < 160 && !cyan; ++x) {
    for (int y = baseline - 12; y < baseline; ++y) cyan = cyan || bitmap.ColorAt(x, y) == 0xFF08E0E0;
  }
  EXPECT_TRUE(cyan);
  int white = 0;
  const CView *cjk = chinese->GetView();
  for (int y = 220; y < 260; ++y) {
    for (int x = 120; x < 120 + cjk->GetWidth(); ++x) white += bitmap.ColorAt(x, y) == 0xFFFFFFFF;
  }
  EXPECT_GT(white, 40);
  // The tooltip's box holds its one line 3 pixels inside; it is white with black text.
  const CView *tipText = tip->GetTextWidget()->GetView();
  EXPECT_EQ(tip->GetView()->GetWidth(), tipText->GetWidth() + 6);
  EXPECT_EQ(tip->GetView()->GetHeight(), tipText->GetHeight() + 6);
  EXPECT_LT(tipText->GetWidth(), CTooltipBox::kTextWidth);
  EXPECT_EQ(bitmap.ColorAt(601, 421), 0xFFFFFFFFu);

  // A hidden tooltip and a label outside its clip ancestor list nothing.
  tip->GetView()->SetVisible(FALSE);
  CView *clip = CView::Make(content).Get();
  clip->SetClip(TRUE);
  clip->SetWidth(100);
  clip->SetHeight(30);
  RefPtr<CTextWidget> clipped = CTextWidget::Make(clip);
  clipped->GetView()->SetY(200);
  clipped->GetView()->SetWidth(100);
  clipped->GetView()->SetHeight(30);
  clipped->SetText(u"Hidden below");
  Screen();
  EXPECT_EQ(Texts().size(), 3u);
}

}  // namespace
