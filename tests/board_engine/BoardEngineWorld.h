// The demo board booted as the firmware would: its volume and setup driver, then the front end
// started through its image entry, so the engine runs over the board's own setup data, forms,
// variables and default stores. Every boot starts the driver's state fresh.
#pragma once

#include <memory>
#include <vector>

#include "board/BoardWorld.h"
#include "board/data/BoardImageLayout.h"
#include "board/data/BoardVariables.h"
#include "board/data/SetupFields.h"
#include "board/driver/BoardSetupDriver.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/SetupDataLoader.h"
#include "tests/support/hii/FakeHiiDriver.h"
#include "platform/host/fv/HostEntryRegistry.h"

namespace vexo::test {

class BoardEngineWorld : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    DispatchBoard();
  }

  void TearDown() override {
    drivers_.clear();
    ResetDriverState();
    PlatformFixture::TearDown();
  }

  // The board's drivers and the front end on the current platform.
  void DispatchBoard() {
    ResetDriverState();
    host::RegisterHostEntryPoint(board::kFrontEndEntryName, ModuleEntry);
    board::BoardDispatchResult result;
    ASSERT_EQ(board::DispatchBoardImage(platform(), BoardImageBytes(), true, &result), EFI_SUCCESS);
    ASSERT_EQ(result.boardDriverStatus, EFI_SUCCESS);
    ASSERT_EQ(result.frontEndStatus, EFI_SUCCESS);
    frontEnd = result.frontEndImage;
  }

  // A reset: a new Platform over the same variable store, booted again.
  void RebootBoard() {
    drivers_.clear();
    ResetDriverState();
    Reboot();
    DispatchBoard();
  }

  std::vector<UINT8> StoredSetup() {
    EFI_GUID guid = board::kSetupVariableGuid;
    UINTN size = 0;
    if (rt()->GetVariable(const_cast<CHAR16 *>(u"Setup"), &guid, nullptr, &size, nullptr) != EFI_BUFFER_TOO_SMALL) {
      return {};
    }
    std::vector<UINT8> bytes(size);
    EXPECT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"Setup"), &guid, nullptr, &size, bytes.data()), EFI_SUCCESS);
    return bytes;
  }

  // The control of the tables bound to that variable byte, with the form id of its page.
  const SetupControl *ControlAtOffset(const EngineTables &Tables, UINT32 Variable, UINT16 Offset,
                                      UINT16 *FormId = nullptr) const {
    for (UINTN i = 1; i < PageCount(Tables); ++i) {
      const SetupPage *page = PageAt(Tables, i);
      for (UINT32 j = 0; page != nullptr && j < page->ControlCount; ++j) {
        const SetupControl *c = ControlAt(Tables, page, j);
        const UINT8 *op = c ? QuestionOpcodeOf(c) : nullptr;
        if (op == nullptr || c->VariableIndex != Variable || c->ControlType == (UINT16)ControlType::Submenu) continue;
        if (GetQuestionOffset(op, c->HiiHandle) != Offset) continue;
        if (FormId != nullptr) *FormId = page->FormId;
        return c;
      }
    }
    return nullptr;
  }

  EFI_HANDLE frontEnd = nullptr;
  std::vector<std::unique_ptr<fakes::FakeHiiDriver>> drivers_;
};

}  // namespace vexo::test
