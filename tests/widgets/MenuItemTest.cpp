// The menu item's requests at the edges of its zone, its keys, the disabled item, the icon on the
// right of the text and the zone image under the pointer.
#include <gtest/gtest.h>

#include <uefi/SimpleText.h>

#include "WidgetWorld.h"
#include "engine/text/EngineAction.h"
#include "toolkit/images/ImagePackage.h"
#include "toolkit/loop/GuiManager.h"
#include "widgets/MenuItem.h"
#include "widgets/OwnerEvent.h"
#include "widgets/ValueKinds.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

constexpr UINT16 kZoneImage = 2560, kZoneOverImage = 2561;  // two pictures of the board's package
constexpr INT32 kWidth = 362, kHeight = 23;

// MakeItem builds an item bound to descriptor_ whose requests land in events() through
// RecordEvent, and Details reads them back. events() keeps growing until it is cleared, so a test
// clears it before each step it judges alone.
class MenuItems : public WidgetWorld {
 protected:
  // A test passes only the style rows it varies; the size rows are appended here. The returned
  // pointer owns nothing: the content view keeps the item once the local reference is gone.
  CMenuItem *MakeItem(std::vector<StyleRow> rows = {}) {
    RefPtr<CSetupItem> made = MakeWidgetOfKind(1022, ContentView());
    EXPECT_TRUE(made);
    auto *item = static_cast<CMenuItem *>(made.Get());
    item->SetEngineHandle(&descriptor_);
    item->SetCallback(RecordEvent);
    item->SetValueKind(105);
    rows.push_back(P(303, kWidth));
    rows.push_back(P(304, kHeight));
    item->ApplyProperties(Props(rows));
    item->SetData(PoolText(u"Boot Mode"), PoolTextSize(u"Boot Mode"));
    item->RefreshFocusEntry();
    return item;
  }
  // One entry per event in order of arrival, so an empty result means the owner heard nothing. An
  // event without a detail word becomes 0xFFFF and fails the comparison instead of vanishing.
  std::vector<UINT32> Details() const {
    std::vector<UINT32> out;
    for (const OwnerEvent &e : events()) {
      EXPECT_EQ(e.code, kEventActivate);
      out.push_back(e.detailWord.value_or(0xFFFF));
    }
    return out;
  }
  // A key through the keyboard to the focused item.
  void PressKey(CMenuItem *item, UINT16 scan, CHAR16 character = 0) {
    // Focus comes first and its passes run before the clear, so events raised by focusing are not
    // counted as the key's.
    FocusViewInListeners(Manager(), item->GetView());
    PassUntilIdle();
    events().clear();
    Key(scan, character);
    PassUntilIdle();
  }
};

TEST_F(MenuItems, ClicksAtTheEdgesOfTheZone) {
  struct Case {
    BOOLEAN primary;
    INT32 xFromEnd;  // x = w - xFromEnd
    std::vector<UINT32> details;
  };
  // The two buttons split the item at w - 22. With w = 362 a primary click misses at x = 339, hits
  // at 340 and 362, and misses at 363; the third button opens at 332 and 339 but stays silent at
  // 352.
  const Case cases[] = {
      {TRUE, 23, {}}, {TRUE, 22, {kMenuItemZoneDetail}}, {TRUE, 0, {kMenuItemZoneDetail}}, {TRUE, -1, {}},
      {TRUE, 100, {}}, {FALSE, 30, {kMenuItemOpenDetail}}, {FALSE, 10, {}}, {FALSE, 23, {kMenuItemOpenDetail}},
  };
  CMenuItem *item = MakeItem();
  const INT32 w = item->GetContentWidth();
  ASSERT_GT(w, 30);
  CView *view = item->GetView();
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << (c.primary ? "left" : "other") << " at w - " << c.xFromEnd);
    events().clear();
    if (c.primary) {
      item->OnClick(w - c.xFromEnd, 10, 0, view);
    } else {
      item->OnThirdButton(w - c.xFromEnd, 10, 0, view);
    }
    EXPECT_EQ(Details(), c.details);
  }
  events().clear();
  item->Activate();
  EXPECT_EQ(Details(), std::vector<UINT32>{kMenuItemOpenDetail});
}

TEST_F(MenuItems, KeysAndTheDisabledItem) {
  CMenuItem *item = MakeItem();
  PressKey(item, SCAN_F4);
  EXPECT_EQ(Details(), std::vector<UINT32>{kMenuItemOpenDetail});
  PressKey(item, SCAN_DELETE);
  EXPECT_EQ(Details(), std::vector<UINT32>{kMenuItemZoneDetail});
  // Enter sends the owner nothing, and the direct OnKey call below tells that silence apart from
  // an unhandled key.
  PressKey(item, SCAN_NULL, CHAR_CARRIAGE_RETURN);
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(item->GetView()->OnKey((UINT32)EngineAction::Enter));  // consumed

  // Each of the four inputs below would send a request from an enabled item. They share one clear,
  // so a single leak fails the check.
  item->SetState(kItemDisabled);
  events().clear();
  item->OnClick(item->GetContentWidth() - 5, 10, 0, item->GetView());
  item->OnThirdButton(10, 10, 0, item->GetView());
  Key(SCAN_F4);
  Key(SCAN_DELETE);
  PassUntilIdle();
  EXPECT_TRUE(events().empty());

  // Without an engine descriptor nothing is sent, yet the keys stay consumed.
  item->SetState(kItemNormal);
  // The state is normal again, so the missing descriptor alone explains why F4 is silent here
  // after sending a request above.
  item->SetEngineHandle(nullptr);
  PressKey(item, SCAN_F4);
  EXPECT_TRUE(events().empty());
}

TEST_F(MenuItems, AnIconOnTheRightSitsFivePixelsAfterTheText) {
  CMenuItem *item = MakeItem({P(349, 1), P(350, 16), P(351, 200), P(352, kMenuIconRight), P(382, kZoneImage)});
  // A title of zero width would let the sums below pass without any text laid out.
  const INT32 textWidth = item->GetTitle()->GetView()->GetWidth();
  ASSERT_GT(textWidth, 0);
  EXPECT_EQ(item->GetPanel()->GetX(), 2);
  EXPECT_EQ(item->GetPanel()->GetWidth(), textWidth);
  // The offset counts from the panel's width, not its right edge. For a text 60 wide the icon
  // starts at 65 and the view is 85 wide.
  EXPECT_EQ(item->GetIconView()->GetX(), item->GetPanel()->GetWidth() + 5);
  EXPECT_EQ(item->GetView()->GetWidth(), textWidth + 16 + 9);
  // Integer division: 23 / 2 - 16 / 2 = 11 - 8 = 3.
  EXPECT_EQ(item->GetIconView()->GetY(), kHeight / 2 - 16 / 2);
  EXPECT_EQ(std::u16string((const char16_t *)item->GetDisplayText()), u"Boot Mode");
}

TEST_F(MenuItems, TheZoneImageFollowsThePointer) {
  CMenuItem *item = MakeItem({StyleGuid(1, 379, kImagePackageGuid), P(604, kZoneImage), P(605, kZoneOverImage)});
  CView *zone = item->GetZoneView();
  ASSERT_EQ(zone->GetWidth(), kMenuItemZoneSize);
  EXPECT_EQ(zone->GetX(), item->GetItemContentView()->GetWidth() - kMenuItemZoneSize - 5);
  RefPtr<CView> probe = CView::Make();
  // Images are compared by address, which works only while two views given the same id share one
  // image object.
  auto imageOf = [&](UINT16 id) {
    probe->SetImageById(&kImagePackageGuid, id);
    return probe->GetImage().get();
  };
  const INT32 w = item->GetContentWidth(), h = item->GetContentHeight();
  CView *view = item->GetView();
  EXPECT_FALSE(zone->ShowsImage());

  item->OnPointerEnter(20, h / 2, 0, view);  // hovered, outside the zone
  EXPECT_FALSE(item->IsPointerInZone());
  EXPECT_TRUE(zone->ShowsImage());
  EXPECT_EQ(zone->GetImage().get(), imageOf(kZoneImage));

  item->OnPointerEnter(w - 10, h / 2, 0, view);  // into the zone
  EXPECT_TRUE(item->IsPointerInZone());
  EXPECT_EQ(zone->GetImage().get(), imageOf(kZoneOverImage));

  // The hover zone ends 5 pixels before the right edge, while clicks count up to w. Leaving it
  // inside the item brings back the plain image rather than hiding it.
  item->OnPointerEnter(w - 4, h / 2, 0, view);  // just right of it
  EXPECT_FALSE(item->IsPointerInZone());
  EXPECT_EQ(zone->GetImage().get(), imageOf(kZoneImage));

  item->OnPointerLeave(w + 10, h / 2, 0, view);
  EXPECT_FALSE(zone->ShowsImage());
}

}  // namespace
