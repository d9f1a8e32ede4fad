// The widgets' test world with text: the widget harness with the demo board's image package and
// fonts loaded.
#pragma once

#include "WidgetHarness.h"
#include "toolkit/DemoBoardImage.h"
#include "toolkit/text/GuiFonts.h"

namespace vexo::test {

class WidgetWorld : public WidgetHarness {
 protected:
  void SetUp() override {
    WidgetHarness::SetUp();
    if (HasFatalFailure()) return;
    InstallDemoImagePackage(platform());
    if (HasFatalFailure()) return;
    ASSERT_EQ(toolkit::LoadGuiFonts(), EFI_SUCCESS);
  }
};

}  // namespace vexo::test
