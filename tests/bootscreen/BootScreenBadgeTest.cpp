// The board's cover over the setup-entry prompt: byte 7 of "SIBoardItemControl" against the
// screen size, on the demo board's boot screen.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "BoardScreenWorld.h"
#include "boot/screen/BootScreen.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo::test {
namespace {

constexpr EFI_GUID kItemControlGuid = {0x0024fd50, 0x3bc1, 0x436c, {0xbd, 0xdd, 0x2c, 0x92, 0x51, 0x5c, 0x12, 0x85}};

class BootScreenBadge : public BoardScreenWorld {
 protected:
  // The console-ready drawing in hook order, this board's routines among it.
  void DrawBootScreen() {
    DrawQuietBootLogo();
    DrawBootScreenBadge();
    DrawUhdScreenLogo();
    DrawBootScreenBadgeLarge();
  }
  // Pixels of the prompt where it sits: the grey text line 60 pixels above the bottom on a
  // smaller screen, the lit bottom of the prompt image on a 3840 x 2160 one.
  UINT32 PromptPixels() {
    const UINT32 w = console->Display().Width(), h = console->Display().Height();
    UINT32 n = 0;
    if (w < 3840) {
      for (UINT32 y = h - 60 - 19; y < h - 60; ++y) {
        for (UINT32 x = 0; x < w; ++x) {
          const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &p = Pixel(x, y);
          n += p.Red == 0x98 && p.Green == 0x98 && p.Blue == 0x98;
        }
      }
      return n;
    }
    for (UINT32 y = h - 300; y < h - 40; ++y) {
      for (UINT32 x = w / 4; x < 3 * w / 4; ++x) n += !IsBlack(Pixel(x, y));
    }
    return n;
  }
};

TEST_F(BootScreenBadge, ByteSevenKeepsOrCoversThePromptAtEitherSize) {
  struct Case {
    std::optional<UINT8> byte7;  // none: no variable
    UINT64 width, height;
    bool covered;
  };
  const Case cases[] = {
      {std::nullopt, 1920, 1080, false}, {1, 1920, 1080, false}, {0, 1920, 1080, true},
      // The demo board's prompt image is a JPEG: only a BMP's pixels can be blanked, so it stays.
      {std::nullopt, 3840, 2160, false}, {1, 3840, 2160, false}, {0, 3840, 2160, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " byte 7 "
                                    << (c.byte7 ? (int)*c.byte7 : -1));
    std::vector<UINT8> control(29, 0);
    if (c.byte7) {
      control[7] = *c.byte7;
      ASSERT_EQ(platform().Variables().Write(u"SIBoardItemControl", kItemControlGuid,
                                             EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, control),
                EFI_SUCCESS);
    } else {
      rt()->SetVariable(const_cast<CHAR16 *>(u"SIBoardItemControl"), const_cast<EFI_GUID *>(&kItemControlGuid), 0,
                        0, nullptr);
    }
    ASSERT_EQ(SetGopModeNearestTo(c.width, c.height), EFI_SUCCESS);
    ASSERT_EQ(console->Display().Width(), c.width);
    FillScreenRect(0, 0, c.width, c.height, {});
    DrawBootScreen();
    if (c.covered) {
      EXPECT_EQ(PromptPixels(), 0u) << "the prompt is covered";
    } else {
      EXPECT_GT(PromptPixels(), 300u) << "the prompt stays";
    }
  }
}

}  // namespace
}  // namespace vexo::test
