// The boot priority as the dashboard binds it: the demo board with three more boot options
// written by fwbuild, a scroll stack of one row per entry of the working copy of "BootOrder"
// bound to that order as a 202 id list, and a pointer drag of the second option to the top
// reported as event 9 with every option number once, in the new order.
#include <gtest/gtest.h>

#include <uefi/GlobalVariable.h>
#include <uefi/LoadOption.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ReorderWorld.h"
#include "board/BoardWorld.h"
#include "board/driver/BoardImageDispatch.h"
#include "engine/cache/CacheIndexTable.h"
#include "engine/cache/VariableCache.h"
#include "engine/core/DriverEntry.h"
#include "engine/forms/SetupDataLoader.h"
#include "fwbuild/image/DevicePathBuilder.h"
#include "fwbuild/image/LoadOptionWriter.h"
#include "platform/host/fv/HostEntryRegistry.h"
#include "widgets/IdList.h"
#include "widgets/ScrollStackContainer.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

constexpr UINT32 kAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

class BootPriority : public ReorderWorld {
 protected:
  void SetUp() override {
    ReorderWorld::SetUp();
    if (HasFatalFailure()) return;
    AddBootOptions({0x0010, 0x0011, 0x0012});
    if (HasFatalFailure()) return;
    // The board's drivers and the front end, started over the GUI session the harness runs.
    host::RegisterHostEntryPoint(board::kFrontEndEntryName, FrontEndInSession);
    board::BoardDispatchResult result;
    ASSERT_EQ(board::DispatchBoardImage(platform(), BoardImageBytes(), true, &result), EFI_SUCCESS);
    ASSERT_EQ(result.boardDriverStatus, EFI_SUCCESS);
    ASSERT_EQ(result.frontEndStatus, EFI_SUCCESS);
    ASSERT_EQ(StartSetupEngine(), EFI_SUCCESS);
  }
  // The front end's entry without its fresh start of the driver state (which would take the
  // harness's GUI manager away).
  static EFI_STATUS EFIAPI FrontEndInSession(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
    return ModuleEntryWith(kStartupRoutines, ImageHandle, SystemTable);
  }

  std::vector<UINT16> StoredBootOrder() {
    EFI_GUID guid = EFI_GLOBAL_VARIABLE;
    std::vector<UINT16> order(64);
    UINTN size = order.size() * sizeof(UINT16);
    if (rt()->GetVariable(const_cast<CHAR16 *>(u"BootOrder"), &guid, nullptr, &size, order.data()) != EFI_SUCCESS) {
      return {};
    }
    order.resize(size / sizeof(UINT16));
    return order;
  }

  // Boot#### records built by fwbuild, appended to "BootOrder".
  void AddBootOptions(const std::vector<UINT16> &numbers) {
    EFI_GUID guid = EFI_GLOBAL_VARIABLE;
    std::vector<UINT16> order = StoredBootOrder();
    for (UINT16 number : numbers) {
      ASSERT_EQ(std::count(order.begin(), order.end(), number), 0);
      char16_t name[9] = u"Boot0000";
      const char *hex = "0123456789ABCDEF";
      for (int i = 0; i < 4; ++i) name[4 + i] = (char16_t)hex[(number >> (12 - 4 * i)) & 0xF];
      const std::u16string description = u"Disk " + std::u16string(1, (char16_t)(u'A' + (number & 0xF)));
      const fwbuild::Bytes path = fwbuild::DevicePathBuilder().FilePath(u"\\EFI\\BOOT\\BOOTX64.EFI").Build();
      const std::optional<fwbuild::Bytes> option = fwbuild::BuildLoadOption(LOAD_OPTION_ACTIVE, description, path);
      ASSERT_TRUE(option);
      ASSERT_EQ(rt()->SetVariable(reinterpret_cast<CHAR16 *>(name), &guid, kAttributes, option->size(),
                                  const_cast<UINT8 *>(option->data())),
                EFI_SUCCESS);
      order.push_back(number);
    }
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"BootOrder"), &guid, kAttributes, order.size() * sizeof(UINT16),
                                order.data()),
              EFI_SUCCESS);
  }
};

TEST_F(BootPriority, DraggingTheSecondOptionToTheTopReportsEveryOptionOnceInTheNewOrder) {
  // The working copy, as the dashboard reads it.
  const VariableCacheEntry &working = gVariableCache.Working[kBootOrderIndex];
  ASSERT_NE(working.Bytes, nullptr);
  std::vector<UINT16> order(working.Size / sizeof(UINT16));
  std::memcpy(order.data(), working.Bytes, order.size() * sizeof(UINT16));
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(std::vector<UINT16>(order.end() - 3, order.end()), (std::vector<UINT16>{0x0010, 0x0011, 0x0012}));

  RefPtr<CSetupItem> made = MakeWidgetOfKind(2007, ContentView());
  ASSERT_TRUE(made);
  auto *stack = static_cast<CScrollStackContainer *>(made.Get());
  stack->ApplyProperties(Props({P(301, 340), P(302, 130), P(303, 580), P(304, 568), P(340, 0), P(346, 5), P(347, 5)}));
  std::vector<CView *> rows;
  for (size_t i = 0; i < order.size(); ++i) rows.push_back(AddItem(stack->GetContentView(), 580, 40)->GetView());
  UINT32 length = 0;
  IdListHead *list = MakeIdList(order.data(), (UINT16)order.size(), &length);
  ASSERT_NE(list, nullptr);
  stack->SetDisplayFormat(kFormatIdList);
  stack->SetData(list, length);
  stack->SetCallback(RecordEvent);
  stack->SetEngineHandle(&descriptor_);
  Pass();

  Drag(rows[1], 0, -60, 6);
  ASSERT_EQ(EventCodes(), std::vector<UINT32>{9});
  const auto *ids = static_cast<const UINT16 *>(events()[0].detail);
  std::vector<UINT16> expected = order;
  std::swap(expected[0], expected[1]);
  EXPECT_EQ(std::vector<UINT16>(ids, ids + order.size()), expected);
  EXPECT_EQ(rows[1]->GetY(), 5);
}

}  // namespace
