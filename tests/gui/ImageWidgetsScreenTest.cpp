// A fixed page of the image widgets on the demo board's pictures, shown through the node
// factory: an image box, a titled image, an image button, a running fan icon and a scale gauge
// reach the screen, and the fan's blades turn between frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "GuiHarness.h"
#include "StaticNodes.h"
#include "engine/core/Memory.h"
#include "toolkit/DemoBoardImage.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/loop/GuiClock.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StyleTable.h"
#include "toolkit/text/GuiFonts.h"
#include "widgets/AnimatedImage.h"
#include "widgets/ScaleGauge.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

constexpr UINT32 kFloat135 = 0x43070000, kFloat405 = 0x43CA8000;  // 135.0f and 405.0f
constexpr UINT32 kPageStyle = 20, kBoxStyle = 21, kTitledStyle = 22, kButtonStyle = 23, kFanStyle = 24, kGaugeStyle = 25;
constexpr StyleRow kStyles[] = {
    StyleValue(kPageStyle, 303, 1024), StyleValue(kPageStyle, 304, 768), StyleValue(kPageStyle, 306, 0xFF0B1533),
    StyleEnd(kPageStyle),
    // The fan at rest, 96 px.
    StyleValue(kBoxStyle, 301, 60), StyleValue(kBoxStyle, 302, 80), StyleValue(kBoxStyle, 303, 96),
    StyleValue(kBoxStyle, 304, 96), StyleValue(kBoxStyle, 372, 1837), StyleEnd(kBoxStyle),
    // A fan frame with the row's title over it.
    StyleValue(kTitledStyle, 301, 200), StyleValue(kTitledStyle, 302, 80), StyleValue(kTitledStyle, 303, 96),
    StyleValue(kTitledStyle, 304, 96), StyleValue(kTitledStyle, 372, 1841), StyleValue(kTitledStyle, 310, 14),
    StyleEnd(kTitledStyle),
    StyleValue(kButtonStyle, 301, 340), StyleValue(kButtonStyle, 302, 80), StyleValue(kButtonStyle, 303, 96),
    StyleValue(kButtonStyle, 304, 96), StyleValue(kButtonStyle, 372, 1850), StyleValue(kButtonStyle, 373, 1848),
    StyleEnd(kButtonStyle),
    StyleValue(kFanStyle, 301, 480), StyleValue(kFanStyle, 302, 80), StyleValue(kFanStyle, 303, 96),
    StyleValue(kFanStyle, 304, 96), StyleEnd(kFanStyle),
    StyleValue(kGaugeStyle, 301, 620), StyleValue(kGaugeStyle, 302, 40), StyleValue(kGaugeStyle, 303, 300),
    StyleValue(kGaugeStyle, 304, 300), StyleValue(kGaugeStyle, 306, 0xFFF2F4F8), StyleValue(kGaugeStyle, 517, kFloat135),
    StyleValue(kGaugeStyle, 518, kFloat405), StyleEnd(kGaugeStyle),
    kStyleTableEnd,
};

constexpr UINT32 kSetupRole = 65664;  // a static role whose text is "Setup"

struct ImagePage : StaticNodes<6> {
  static constexpr int kCount = 6;

  ImagePage() {
    Set(0, WidgetKind::PageContainer, 1, kPageStyle, ValueKind::None);
    Set(1, WidgetKind::ImageBox, 2, kBoxStyle, ValueKind::None);
    Set(2, WidgetKind::TitledImage, kSetupRole, kTitledStyle, ValueKind::StaticText);
    Set(3, WidgetKind::ImageButton, 4, kButtonStyle, ValueKind::None);
    Set(4, WidgetKind::AnimatedImage, 5, kFanStyle, ValueKind::None);
    Set(5, WidgetKind::ScaleGauge, 6, kGaugeStyle, ValueKind::Unsigned16);
    for (int i = 1; i < kCount; ++i) AppendChildNode(&nodes[0], &nodes[i]);
    ApplyStyleTable(&nodes[0], kStyles);
  }
  template <class T>
  T *Widget(int i) const {
    return static_cast<T *>(nodes[i].Widget);
  }
};

class ImageWidgetsScreen : public GuiHarness {
 protected:
  void SetUp() override {
    GuiHarness::SetUp();
    SetUpScreen();
    GetPointerDispatcher();
    TscTicksPerSecond();
    InstallDemoImagePackage(platform());
    if (HasFatalFailure()) return;
    ASSERT_EQ(LoadGuiFonts(), EFI_SUCCESS);
  }
  // Pixels of the frame buffer in the rectangle that differ from the colour.
  UINTN CountOther(INT32 x, INT32 y, INT32 w, INT32 h, UINT32 color) const {
    UINTN count = 0;
    for (INT32 j = y; j < y + h; ++j)
      for (INT32 i = x; i < x + w; ++i) count += (Pixel(i, j) & 0xFFFFFF) != (color & 0xFFFFFF) ? 1 : 0;
    return count;
  }
  std::vector<UINT32> Pixels(INT32 x, INT32 y, INT32 w, INT32 h) const {
    std::vector<UINT32> out;
    for (INT32 j = y; j < y + h; ++j)
      for (INT32 i = x; i < x + w; ++i) out.push_back(Pixel(i, j));
    return out;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      Advance(16);
      Pass();
    }
  }
  // With VEXO_SCREENSHOTS set, the screen goes to that folder for a look.
  void Snapshot(const char *name) {
    if (const char *folder = std::getenv("VEXO_SCREENSHOTS")) WriteScreenPng(std::string(folder) + "/" + name);
  }
};

TEST_F(ImageWidgetsScreen, TheImageWidgetsFanAndGaugeReachTheScreen) {
  ImagePage page;
  Show(&page.nodes[0]);
  for (int i = 1; i < ImagePage::kCount; ++i) ASSERT_NE(page.nodes[i].Widget, nullptr) << i;
  auto *fan = page.Widget<CAnimatedImage>(4);
  ASSERT_TRUE(fan->IsKindOf(CAnimatedImage::kClass));
  fan->SetAnimationMode(0);
  fan->RunAnimation(TRUE);
  auto *gauge = page.Widget<CScaleGauge>(5);
  ASSERT_TRUE(gauge->IsKindOf(CScaleGauge::kClass));
  auto *value = static_cast<UINT16 *>(AllocateZeroPool(sizeof(UINT16)));
  *value = 620;
  gauge->SetData(value, sizeof(UINT16));
  Frames(2);
  Snapshot("image-widgets-1.png");

  // Each picture drew over the page's navy.
  constexpr UINT32 kNavy = 0xFF0B1533;
  for (INT32 x : {60, 200, 340, 480}) {
    SCOPED_TRACE(x);
    EXPECT_GT(CountOther(x, 80, 96, 96, kNavy), 96u * 96u / 10);
  }
  EXPECT_GT(CountOther(620, 40, 300, 300, kNavy), 300u * 300u / 2);
  // The gauge's major ticks are drawn in their orange.
  UINTN orange = 0;
  for (UINT32 pixel : Pixels(620, 40, 300, 300)) {
    const UINT32 r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    orange += r > 0xB0 && g > 0x40 && g < 0x90 && b < 0x40 ? 1 : 0;
  }
  EXPECT_GT(orange, 20u);

  // The fan turns: a later frame differs where the blades are.
  const std::vector<UINT32> before = Pixels(480, 80, 96, 96);
  const UINT32 frame = fan->GetFrameIndex();
  Frames(3);
  EXPECT_NE(fan->GetFrameIndex(), frame);
  EXPECT_NE(Pixels(480, 80, 96, 96), before);
  Snapshot("image-widgets-2.png");
}

}  // namespace
