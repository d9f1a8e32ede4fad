// The session's fonts from the demo board's firmware volume: three entries in order, a font
// GUID picks its face, an unknown GUID entry 0, and the release at the session's end.
#include <gtest/gtest.h>

#include "DemoBoardImage.h"
#include "ToolkitWorld.h"
#include "toolkit/text/GuiFonts.h"
#include "toolkit/text/TextMeasure.h"
#include "toolkit/text/TextWidget.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

class GuiFonts : public ToolkitWorld {};

TEST_F(GuiFonts, WithoutFontsTheDefaultTypefaceDraws) {
  EXPECT_EQ(LoadGuiFonts(), EFI_SUCCESS);  // no firmware volume at all
  EXPECT_EQ(gToolkit.Fonts.Count, 0u);
  EXPECT_EQ(ChooseGuiTypeface(&kGuiFontGuids[1]), nullptr);
  gfx::Paint paint;
  EXPECT_GT(MeasureTextWidth(u"Exit", u"Exit" + 4, paint), 0);  // the built-in font
}

TEST_F(GuiFonts, TheBoardVolumeGivesThreeFacesChosenByGuid) {
  InstallDemoBoardImage(platform());
  ASSERT_FALSE(HasFatalFailure());

  ASSERT_EQ(LoadGuiFonts(), EFI_SUCCESS);
  ASSERT_EQ(gToolkit.Fonts.Count, 3u);
  for (UINTN i = 0; i < 3; ++i) {
    EXPECT_TRUE(CompareGuid(gToolkit.Fonts.Entries[i].Guid, kGuiFontGuids[i])) << i;
    EXPECT_GT(gToolkit.Fonts.Entries[i].Size, 1000u);
  }
  EXPECT_EQ(ChooseGuiTypeface(&kGuiFontGuids[1])->FamilyName(), "Droid Sans Fallback");
  EXPECT_EQ(ChooseGuiTypeface(&kGuiFontGuids[1]), gToolkit.Fonts.Entries[1].Typeface);
  EXPECT_EQ(ChooseGuiTypeface(&kGuiFontGuids[2]), gToolkit.Fonts.Entries[2].Typeface);
  const EFI_GUID unknown = {0x12345678, 0x9edd, 0x469f, {0xa0, 0x7a, 0x6d, 0x87, 0x5c, 0x1f, 0xf8, 0x5f}};
  EXPECT_EQ(ChooseGuiTypeface(&unknown), gToolkit.Fonts.Entries[0].Typeface);
  EXPECT_EQ(ChooseGuiTypeface(nullptr), gToolkit.Fonts.Entries[0].Typeface);
  EXPECT_EQ(ChooseGuiTypeface(nullptr)->FamilyName(), "DejaVu Sans");

  // A text widget with the CJK font's GUID measures Chinese with real glyphs.
  RefPtr<CTextWidget> label = CTextWidget::Make(nullptr);
  label->SetFontGuid(&kGuiFontGuids[1]);
  label->GetView()->SetAutoWidth(TRUE);
  label->SetText(u"\u9AD8\u7EA7");
  EXPECT_EQ(label->GetPaint().GetTypeface(), gToolkit.Fonts.Entries[1].Typeface);
  EXPECT_NE(label->GetPaint().AttachGlyphCache()->Get(U'\u9AD8').index, 0u);
  EXPECT_GE(label->GetView()->GetWidth(), 30);
  label.Reset();

  // Loading again starts over; the session's end empties the table.
  ASSERT_EQ(LoadGuiFonts(), EFI_SUCCESS);
  EXPECT_EQ(gToolkit.Fonts.Count, 3u);
  ReleaseGuiFonts();
  EXPECT_EQ(gToolkit.Fonts.Count, 0u);
  EXPECT_EQ(gToolkit.Fonts.Entries[0].Bytes, nullptr);
  EXPECT_EQ(ChooseGuiTypeface(&kGuiFontGuids[0]), nullptr);
}

}  // namespace
