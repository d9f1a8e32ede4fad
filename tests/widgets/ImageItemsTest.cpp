// The image box's hover overlay, the titled image's title and its place, and the image button's
// look of each state with its toggled images and its activation.
#include <gtest/gtest.h>

#include "WidgetWorld.h"
#include "engine/core/Memory.h"
#include "engine/text/EngineAction.h"
#include "lib/Utf16.h"
#include "toolkit/images/ImagePackage.h"
#include "widgets/ImageBox.h"
#include "widgets/OwnerEvent.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

// Two pictures of the board's package and an id it does not hold.
constexpr UINT16 kImageA = 2560, kImageB = 2561, kMissing = 4000;

// Builds items of 120 x 80 and calls the view handlers directly, so no pointer or key travels
// through the host. Images are compared by reference with one loaded separately under the same id.
class ImageItems : public WidgetWorld {
 protected:
  template <class T>
  T *MakeKind(UINT32 kind, std::vector<StyleRow> rows) {
    // The cast below is unchecked, so the kind number and T must agree: 1005 with CImageBox, 1017
    // with CTitledImage, 1021 with CImageButton. The returned pointer owns nothing; the item lives
    // on through the content view.
    RefPtr<CSetupItem> made = MakeWidgetOfKind(kind, ContentView());
    EXPECT_TRUE(made);
    auto *item = static_cast<T *>(made.Get());
    item->SetEngineHandle(&descriptor_);
    item->SetCallback(RecordEvent);
    // The common geometry goes in front, so the rows of a test follow it in the list.
    rows.insert(rows.begin(), {P(301, 100), P(302, 100), P(303, 120), P(304, 80)});
    item->ApplyProperties(Props(rows));
    item->SetState(kItemNormal);
    return item;
  }
  static ImageRef PackageImage(UINT16 id) {
    // A throwaway view loads the image; the returned reference keeps it after the view is gone.
    RefPtr<CView> probe = CView::Make();
    probe->SetImageById(&kImagePackageGuid, id);
    return probe->GetImage();
  }
  static void Hover(CSetupItem *item, BOOLEAN on) {
    CView *view = item->GetView();
    if (on) view->OnPointerEnter(5, 5, 0, view);
    else view->OnPointerLeave(500, 500, 0, view);
  }
};

TEST_F(ImageItems, WithoutAHoverImageTheOverlayStaysSeeThroughAndTheMainImageStays) {
  auto *box = MakeKind<CImageBox>(1005, {P(372, kImageA)});
  CView *main = box->GetMainView();
  CView *overlay = box->GetOverlayView();
  ASSERT_TRUE(main->ShowsImage());
  EXPECT_EQ(main->GetImage(), PackageImage(kImageA));
  EXPECT_EQ(main->GetWidth(), 120);
  EXPECT_EQ(overlay->GetHeight(), 80);
  EXPECT_FALSE(box->HasHoverImage());
  EXPECT_EQ(overlay->GetAlpha(), 0);
  Hover(box, TRUE);
  // Hovering paints the overlay white, and only the alpha of 0 keeps that from covering the main
  // image.
  EXPECT_EQ(overlay->GetBackgroundColor(), 0xFFFFFFFFu);
  EXPECT_EQ(overlay->GetAlpha(), 0);
  EXPECT_FALSE(overlay->ShowsImage());
  EXPECT_EQ(main->GetImage(), PackageImage(kImageA));
}

TEST_F(ImageItems, EnteringAgainAppliesTheHoverImageAgain) {
  auto *box = MakeKind<CImageBox>(1005, {P(372, kImageA), P(375, kImageB)});
  CView *overlay = box->GetOverlayView();
  EXPECT_TRUE(box->HasHoverImage());
  // The overlay is opaque as soon as a hover image is set, even before the pointer enters; what
  // changes on entering and leaving is whether it shows an image.
  EXPECT_EQ(overlay->GetAlpha(), 255);
  // The second round matters because leaving takes the image off the overlay: entering has to
  // apply it again rather than rely on the first time.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Hover(box, TRUE);
    EXPECT_TRUE(overlay->ShowsImage());
    EXPECT_EQ(overlay->GetImage(), PackageImage(kImageB));
    Hover(box, FALSE);
    EXPECT_FALSE(overlay->ShowsImage());
    EXPECT_EQ(box->GetMainView()->GetImage(), PackageImage(kImageA));
  }
  // Greyed out, the pointer changes nothing.
  box->SetState(kItemDisabled);
  Hover(box, TRUE);
  EXPECT_FALSE(box->IsHovered());
  EXPECT_FALSE(overlay->ShowsImage());
}

// Giving 403 alone already ends the centring, and the missing 404 then shows up as y -1. The last
// row passes 4 bytes, which is two UTF-16 units of "4242" without a terminator, and the title
// stays empty instead of showing "42".
TEST_F(ImageItems, TheTitleIsTheValueCentredOrAtTheGivenPlace) {
  struct Case {
    const char *name;
    std::vector<StyleRow> rows;
    std::u16string value;
    std::optional<UINT32> size;  // none: the text's own size
    std::string title;
    BOOLEAN centred;
    INT32 x, y;
  };
  const Case cases[] = {
      {"centred", {}, u"42", std::nullopt, "42", TRUE, 0, 0},
      {"only 403", {P(403, 12)}, u"42", std::nullopt, "42", FALSE, 12, -1},
      {"both", {P(403, 12), P(404, 30)}, u"42", std::nullopt, "42", FALSE, 12, 30},
      {"size 0", {}, u"42", 0, "", FALSE, 0, 0},
      {"no terminator inside the size", {}, u"4242", 4, "", FALSE, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto *item = MakeKind<CTitledImage>(1017, c.rows);
    // A size of 0 is a given size and is passed on; only a row without one falls back to the
    // text's full size.
    item->SetData(PoolText(c.value), c.size.value_or(PoolTextSize(c.value)));
    CTextWidget *title = item->GetTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Utf16ToUtf8(title->GetText()), c.title);
    EXPECT_EQ(title->GetView()->GetForegroundColor(), 0xFFFFFFFFu);
    // An empty title has no place worth checking, so the hiding check below is skipped too.
    if (c.title.empty()) continue;
    CView *view = title->GetView();
    if (c.centred) {
      EXPECT_GT(view->GetWidth(), 0);
      // Each half is a whole-number division: (120 - 3) / 2 is 58, so a title 21 wide starts at 58
      // - 10 = 48.
      EXPECT_EQ(view->GetX(), (120 - 3) / 2 - view->GetWidth() / 2);
      EXPECT_EQ(view->GetY(), 80 / 2 - view->GetHeight() / 2);
    } else {
      EXPECT_EQ(view->GetX(), c.x);
      EXPECT_EQ(view->GetY(), c.y);
    }
    item->SetState(kItemHidden);
    EXPECT_FALSE(view->IsVisible());
  }
}

TEST_F(ImageItems, TheButtonsImagesByLookAndToggle) {
  // 372 normal, 373 focused, 375 toggled (and the hover id), 376 toggled and hovered.
  constexpr UINT16 kFocusedId = kImageB, kToggledId = kImageA, kNormalId = kMissing;
  // Only 373 and 375 name pictures the package holds, and they differ, so the checks tell the
  // focused look from the toggled one.
  auto *button = MakeKind<CImageButton>(1021, {P(372, kNormalId), P(373, kFocusedId), P(375, kToggledId), P(376, kMissing + 1)});
  CView *main = button->GetMainView();
  CView *overlay = button->GetOverlayView();
  CView *view = button->GetView();
  view->OnFocusGained();
  EXPECT_EQ(main->GetImage(), PackageImage(kFocusedId));
  EXPECT_FALSE(overlay->ShowsImage());

  button->Toggled = 1;
  // Toggled is a plain field, so setting it changes nothing on screen until the look is applied.
  // The focus handlers apply it themselves, which is why later steps need no such call.
  button->ApplyStateLook();
  EXPECT_EQ(main->GetImage(), PackageImage(kToggledId));
  ASSERT_TRUE(overlay->ShowsImage());
  // While toggled and focused, both images show at once: the toggled one in the main view and the
  // focused one moved to the overlay.
  EXPECT_EQ(overlay->GetImage(), PackageImage(kFocusedId));

  view->OnFocusLost();
  EXPECT_EQ(main->GetImage(), PackageImage(kToggledId));
  EXPECT_FALSE(overlay->ShowsImage());

  // Greyed out by page code: the toggled image, no overlay.
  button->Inactive = 1;
  view->OnFocusGained();
  EXPECT_EQ(main->GetImage(), PackageImage(kToggledId));
  EXPECT_FALSE(overlay->ShowsImage());
}

// The second row is the subtle one: a button that is not focusable still reports Enter as handled,
// yet neither the click nor the key reaches the owner.
TEST_F(ImageItems, TheButtonSendsEvent9OnlyWhenFocusable) {
  struct Case {
    BOOLEAN focusable;
    UINT32 state;
    size_t expected;
  };
  // A click, then Enter where the item takes keys.
  for (const Case &c : {Case{TRUE, kItemNormal, 2}, Case{FALSE, kItemNormal, 0}, Case{TRUE, kItemDisabled, 0}}) {
    SCOPED_TRACE(::testing::Message() << "focusable " << (int)c.focusable << " state " << c.state);
    auto *button = MakeKind<CImageButton>(1021, {P(372, kImageA)});
    button->SetFocusable(c.focusable);
    button->SetState(c.state);
    // Drops whatever building the button and setting its state recorded, so only the click and the
    // key are counted.
    events().clear();
    CView *view = button->GetView();
    view->OnClick(5, 5, 0, view);
    // The disabled row gets the click alone, and its expected count of 0 rests on that.
    if (c.state == kItemNormal) {
      EXPECT_TRUE(view->OnKey((UINT32)EngineAction::Enter));
    }
    EXPECT_EQ(EventCodes(), std::vector<UINT32>(c.expected, kEventActivate));
    // Takes the button out of the shared content view so that the next row starts without it; view
    // must not be used after this.
    ContentView()->RemoveChild(view);
  }
}

}  // namespace
