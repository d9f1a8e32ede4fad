#include <gtest/gtest.h>

#include <cstdlib>

#include "Platform.h"
#include "console/HostConsole.h"
#include "console/SdlWindow.h"

namespace vexo::host {
namespace {

TEST(WindowTest, OpensShowsTheFrameAndCloses) {
  SdlWindow window;
  std::string why;
  if (std::getenv("DISPLAY") == nullptr || !window.Open("vexo-sim test", 1024, 768, &why)) {
    if (std::getenv("VEXO_REQUIRE_DISPLAY") != nullptr) {
      // Under xvfb-run a missing window is a failure, unless SDL itself was not built in.
      if (why == "built without SDL2") std::exit(77);
      FAIL() << "no window: " << why;
    }
    GTEST_SKIP() << "no display: " << why;
  }
  EXPECT_FALSE(window.HostCursorShown());  // only the cursor the setup draws is seen
  Platform platform;
  HostConsole &console = platform.Attach(std::make_unique<HostConsole>());
  ASSERT_EQ(console.InstallAll(platform.SystemTable()), EFI_SUCCESS);
  auto *out = platform.SystemTable()->ConOut;
  out->OutputString(out, const_cast<CHAR16 *>(u"window test"));
  window.Present(console.Display().Screen());
  EXPECT_EQ(window.FramesShown(), 1u);
  window.Present(console.Display().Screen());  // unchanged frame: nothing to redraw
  EXPECT_EQ(window.FramesShown(), 1u);
  EXPECT_TRUE(window.Pump(console));
  window.Close();
  EXPECT_FALSE(window.IsOpen());
}

}  // namespace
}  // namespace vexo::host
