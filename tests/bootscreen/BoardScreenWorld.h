// A platform with the demo board image installed (HII, the volume with its logo files, ACPI,
// the board's badge and records), the console's Graphics Output and text consoles, and the
// driver's globals pointing at them: the boot screen as a headless boot draws it.
#pragma once

#include <memory>

#include "PlatformFixture.h"
#include "acpi/AcpiTables.h"
#include "board/driver/BoardImageDispatch.h"
#include "boot/flow/BootFlowState.h"
#include "boot/flow/ConsoleNotifications.h"
#include "boot/screen/BootScreenState.h"
#include "console/HostConsole.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo::test {

class BoardScreenWorld : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    std::vector<UINT8> image;
    ASSERT_TRUE(board::ReadBoardImage(VEXO_BOARD_FD, &image)) << VEXO_BOARD_FD;
    EFI_HANDLE fv = nullptr;
    ASSERT_EQ(board::InstallBoardImage(platform(), std::move(image), &fv), EFI_SUCCESS);
    ASSERT_NE(platform().Find<host::AcpiTableStore>(), nullptr) << "the board publishes ACPI tables";
    ResetEngineState();
    ResetBootFlowState();
    ResetBootScreenState();
    RunLibraryConstructors(nullptr, st());
    console = &platform().Attach(std::make_unique<host::HostConsole>());
    ASSERT_EQ(console->InstallAll(st()), EFI_SUCCESS);
    ASSERT_EQ(host::InstallAcpiTableProtocol(platform(), &acpi), EFI_SUCCESS);
    ASSERT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
    LocateGop();
    ASSERT_NE(gTextScreen.GraphicsOutput, nullptr);
    gPostManager.QuietBoot = 1;
  }

  void TearDown() override {
    ResetBootScreenState();
    ResetTextScreenState();
    PlatformFixture::TearDown();
  }

  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &Pixel(UINT32 x, UINT32 y) { return console->Display().Screen().At(x, y); }
  static bool IsBlack(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &p) { return p.Red == 0 && p.Green == 0 && p.Blue == 0; }

  host::HostConsole *console = nullptr;
  host::AcpiTableStore *acpi = nullptr;
};

}  // namespace vexo::test
