// A platform with the simulated display, the ACPI Table stand-in and the driver's globals
// pointing at it, for the boot screen and boot-event tests.
#pragma once

#include <memory>

#include "PlatformFixture.h"
#include "acpi/AcpiTables.h"
#include "boot/events/BootEventState.h"
#include "boot/flow/BootFlowState.h"
#include "boot/flow/ConsoleNotifications.h"
#include "boot/screen/BootScreenState.h"
#include "console/HostConsole.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo::test {

// Globals outlive a test, so SetUp resets them before attaching the display and ACPI store.
// LocateGop comes last because it needs the graphics protocol already installed.
class BootScreenWorld : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ResetEngineState();
    ResetBootFlowState();
    ResetBootScreenState();
    ResetBootEventState();
    RunLibraryConstructors(nullptr, st());
    host::ConsoleOptions options;
    console = &platform().Attach(std::make_unique<host::HostConsole>(options));
    ASSERT_EQ(console->InstallGraphics(st()), EFI_SUCCESS);
    ASSERT_EQ(host::InstallAcpiTableProtocol(platform(), &acpi), EFI_SUCCESS);
    LocateGop();
    ASSERT_NE(gTextScreen.GraphicsOutput, nullptr);
  }

  // Derived state goes first: the globals that refer to the platform's display are cleared before
  // the base fixture tears down.
  void TearDown() override {
    ResetBootScreenState();
    ResetTextScreenState();
    PlatformFixture::TearDown();
  }

  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &Pixel(UINT32 x, UINT32 y) { return console->Display().Screen().At(x, y); }

  // Neither pointer owns its object. The platform holds the console, whose unique_ptr was moved
  // into it, and both pointers are null until SetUp has run.
  host::HostConsole *console = nullptr;
  host::AcpiTableStore *acpi = nullptr;
};

}  // namespace vexo::test
