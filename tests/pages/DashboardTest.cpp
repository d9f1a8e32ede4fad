// The dashboard in a session on the demo board, reached with F7 from the frame and driven with
// real keys, clicks and the virtual clock: the readout cycle and the temperature chart, the
// fan icons by speed, the tuning buttons and when the mode is applied, the memory profiles by
// state, the boot priority with hidden and placeholder entries, "Switch all" and the SATA rows,
// the language popup under the dashboard's button and the logo row left out by the board.
#include <uefi/GlobalVariable.h>
#include <uefi/HardwareMonitor.h>
#include <uefi/LoadOption.h>
#include <uefi/SimpleText.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DialogSession.h"
#include "engine/cache/VariableCache.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "engine/merge/OptionLists.h"
#include "boot/options/BootOptionLists.h"
#include "fwbuild/image/DevicePathBuilder.h"
#include "fwbuild/image/LoadOptionWriter.h"
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/dashboard/Dashboard.h"
#include "pages/language/DropPopups.h"
#include "platform/host/Platform.h"
#include "platform/host/board/BoardHardware.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"
#include "widgets/AnimatedImage.h"
#include "widgets/FanProfileChart.h"

using namespace vexo;
using namespace vexo::pages;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

constexpr UINT32 kAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// The board's monitor as the test wants it: fixed fan speeds and CPU temperature.
INT32 gFanRpm[5] = {};
INT32 gCpuTenths = 0;
HWM_READ_SENSOR gRealTemperature = nullptr;
INT32 EFIAPI FakeFanSpeed(UINT16 sensor) {
  switch (sensor) {
    case HWM_SENSOR_CPU_FAN: return gFanRpm[0];
    case HWM_SENSOR_CHASSIS_FAN1: return gFanRpm[1];
    case HWM_SENSOR_CHASSIS_FAN2: return gFanRpm[2];
    case HWM_SENSOR_CHASSIS_FAN3: return gFanRpm[3];
    case HWM_SENSOR_PUMP: return gFanRpm[4];
    default: return 0;
  }
}
INT32 EFIAPI FakeTemperature(UINT16 sensor) {
  return sensor == HWM_SENSOR_CPU_TEMPERATURE ? gCpuTenths : gRealTemperature(sensor);
}

class Dashboard : public DialogSession {
 protected:
  static std::string Hii(EFI_STRING_ID id) {
    CHAR16 *text = GetHiiString(kOwnPackageList, id, nullptr);
    std::string out;
    for (const CHAR16 *c = text; c != nullptr && *c != 0; ++c) out += *c < 0x80 && *c >= 0x20 ? (char)*c : '?';
    FreeAndClear(&text);
    return out;
  }
  static bool OnDashboard() {
    return DashboardRoot() != nullptr && gToolkit.Pages.ShownRoot == DashboardRoot();
  }
  template <class T>
  static T *WidgetOf(LayoutNode *node) {
    return node != nullptr && node->Widget != nullptr ? static_cast<T *>(node->Widget->AsSetupItem()) : nullptr;
  }
  static CView *ViewOf(UINT32 style) {
    LayoutNode *node = DashboardNodeById(style);
    return node != nullptr && node->Widget != nullptr ? node->Widget->GetView() : nullptr;
  }
  // Clicks the middle of the dashboard node's view.
  void ClickNode(UINT32 style) {
    CView *view = ViewOf(style);
    ASSERT_NE(view, nullptr) << style;
    Click(view->GetAbsoluteX() + view->GetWidth() / 2, view->GetAbsoluteY() + view->GetHeight() / 2);
    PassUntilIdle();
  }
  // Seconds of the page timer, a pass each.
  static Steps Seconds(int n) {
    return Steps((size_t)n, [] {});
  }
  void Tick() {
    Advance(1000);
    Pass();
  }
  void F7() {
    Key(SCAN_F7);
    PassUntilIdle();
  }
  static void UseFakeMonitor() {
    host::BoardHardware *board = host::BoardHardware::Current();
    ASSERT_NE(board, nullptr);
    gRealTemperature = board->monitor.GetTemperature;
    board->monitor.GetTemperature = FakeTemperature;
    board->monitor.GetFanSpeed = FakeFanSpeed;
  }
  std::vector<UINT16> StoredBootOrder() {
    EFI_GUID guid = EFI_GLOBAL_VARIABLE;
    std::vector<UINT16> order(64);
    UINTN size = order.size() * sizeof(UINT16);
    if (rt()->GetVariable(const_cast<CHAR16 *>(u"BootOrder"), &guid, nullptr, &size, order.data()) != EFI_SUCCESS) return {};
    order.resize(size / sizeof(UINT16));
    return order;
  }
  void AddBootOption(UINT16 number, UINT32 attributes) {
    EFI_GUID guid = EFI_GLOBAL_VARIABLE;
    char16_t name[9] = u"Boot0000";
    const char *hex = "0123456789ABCDEF";
    for (int i = 0; i < 4; ++i) name[4 + i] = (char16_t)hex[(number >> (12 - 4 * i)) & 0xF];
    const std::u16string description = u"Disk " + std::u16string(1, (char16_t)(u'A' + (number & 0xF)));
    const fwbuild::Bytes path = fwbuild::DevicePathBuilder().FilePath(u"\\EFI\\BOOT\\BOOTX64.EFI").Build();
    const std::optional<fwbuild::Bytes> option = fwbuild::BuildLoadOption(attributes, description, path);
    ASSERT_TRUE(option);
    ASSERT_EQ(rt()->SetVariable(reinterpret_cast<CHAR16 *>(name), &guid, kAttributes, option->size(),
                                const_cast<UINT8 *>(option->data())),
              EFI_SUCCESS);
  }
  void SetBootOrder(const std::vector<UINT16> &order) {
    EFI_GUID guid = EFI_GLOBAL_VARIABLE;
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"BootOrder"), &guid, kAttributes, order.size() * sizeof(UINT16),
                                const_cast<UINT16 *>(order.data())),
              EFI_SUCCESS);
  }
  static std::vector<UINT16> CachedBootOrder() {
    const VariableCacheEntry &working = gVariableCache.Working[kBootOrderVariableIndex];
    std::vector<UINT16> order(working.Size / sizeof(UINT16));
    if (working.Bytes != nullptr) std::memcpy(order.data(), working.Bytes, order.size() * sizeof(UINT16));
    return order;
  }
  // A session whose end may reset the board (a new tuning mode asks for one).
  void EnterAllowingReset(const Steps &steps) {
    try {
      EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
    } catch (const host::PlatformReset &) {
    }
    AfterEachPass({});
  }
  static std::vector<UINT16> RowNumbers() {
    std::vector<UINT16> numbers;
    for (LayoutNode *row : gPages.Dashboard.BootRows) numbers.push_back(StaticDataOf(row->Descriptor)->StringId);
    return numbers;
  }
};

// The cycle goes on where a visit left it; after the seventh readout the chart has moved one
// sample, the new one (clamped to the chart's 100) last, and the temperature text follows.
TEST_F(Dashboard, TickCycleContinuesAcrossVisitsAndMovesTheChartAfterTheSeventhReadout) {
  UseFakeMonitor();
  gCpuTenths = 610;
  UINT8 leftAt = 0xEE, afterFrame = 0xEE, resumedAt = 0xEE;
  std::vector<INT16> before, after, clamped;
  std::string textBefore, textAfter;
  auto samples = [] {
    auto *chart = WidgetOf<widgets::CFanProfileChart>(DashboardNodeById(kStyleTemperatureChart));
    return chart != nullptr && chart->Samples() != nullptr
               ? std::vector<INT16>(chart->Samples(), chart->Samples() + chart->SampleCount())
               : std::vector<INT16>{};
  };
  auto runToWrap = [&] {
    for (int i = 0; i < 20 && gPages.Dashboard.TickIndex != kDashboardReadoutCount; ++i) Tick();
  };
  const Steps steps = {[&] {
    PassUntilIdle();
    F7();
    ASSERT_TRUE(OnDashboard());
    for (int i = 0; i < 3; ++i) Tick();
    leftAt = gPages.Dashboard.TickIndex;
    F7();
    for (int i = 0; i < 5; ++i) Tick();
    afterFrame = gPages.Dashboard.TickIndex;
    F7();
    Tick();
    resumedAt = gPages.Dashboard.TickIndex;
    runToWrap();
    Tick();  // a new cycle begins
    before = samples();
    textBefore = Hii(286);
    gCpuTenths = 730;
    runToWrap();
    after = samples();
    textAfter = Hii(286);
    gCpuTenths = 1500;
    Tick();
    runToWrap();
    clamped = samples();
  }};
  ASSERT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_GT(leftAt, 0);
  EXPECT_EQ(afterFrame, leftAt);
  EXPECT_EQ(resumedAt, leftAt + 1);
  ASSERT_EQ(before.size(), 200u);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(std::equal(before.begin() + 1, before.end(), after.begin()));
  EXPECT_EQ(after.back(), 73);
  EXPECT_EQ(clamped.back(), 100);
  EXPECT_NE(textBefore, textAfter);
  EXPECT_NE(textAfter.find("73"), std::string::npos) << textAfter;
}

// 0 RPM: the still image and no frames; 999 the slow (ten-frame) sequence, 1000 the fast one;
// the pump always its own picture.
TEST_F(Dashboard, FanIconsFollowEachFansSpeed) {
  UseFakeMonitor();
  gCpuTenths = 400;
  const INT32 speeds[5] = {0, 999, 1000, 3000, 0};
  std::copy(std::begin(speeds), std::end(speeds), gFanRpm);
  struct Seen {
    UINT16 still;
    BOOLEAN running;
    UINT32 sequence;
  };
  std::vector<Seen> seen;
  const Steps steps = {[&] {
    PassUntilIdle();
    F7();
    for (int i = 0; i < 20 && gPages.Dashboard.TickIndex != kDashboardReadoutCount; ++i) Tick();
    for (LayoutNode *row : gPages.Dashboard.FanRows) {
      auto *icon = WidgetOf<widgets::CAnimatedImage>(FindNodeById(row, kStyleFanIcon));
      if (icon != nullptr) seen.push_back({icon->StillImageId, icon->IsRunning(), icon->GetSequence()});
    }
  }};
  ASSERT_EQ(EnterSetup(steps), EFI_SUCCESS);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].still, kStillFanImage);
  EXPECT_FALSE(seen[0].running);
  EXPECT_EQ(seen[1].still, 0);
  EXPECT_TRUE(seen[1].running);
  EXPECT_EQ(seen[1].sequence, 1u);
  EXPECT_TRUE(seen[2].running);
  EXPECT_EQ(seen[2].sequence, 0u);
  EXPECT_EQ(seen[4].still, kPumpImage);
}

// The tuning buttons by board: variant 3 skips "Power Saving"; a stored "Customized" shows its
// title and steps on to the first pre-set mode; the mode reaches "Setup" only when F7 leaves.
TEST_F(Dashboard, TuningButtonsStepThroughThePresetModesAndApplyOnlyOnLeaving) {
  struct Case {
    UINT8 variant;
    UINT8 stored;
    const char *clicks;  // n: Next, p: Prev
    std::vector<UINT8> modes;
  };
  const Case cases[] = {
      {3, 1, "nnp", {2, 1, 2}},
      {0, 1, "nnpp", {2, 0, 2, 1}},
      {0, 3, "n", {0}},
      {3, 3, "n", {1}},
      {0, 3, "p", {2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.clicks) + " from " + std::to_string(c.stored) + " on variant " + std::to_string(c.variant));
    TearDown();
    SetUp();
    host::BoardHardware::Current()->options.registers[0x83B0] = c.variant;
    std::vector<UINT8> modes;
    UINT8 storedWhileShown = 0xEE, storedAfterLeaving = 0xEE;
    std::string title;
    const Steps steps = {[&] {
      PassUntilIdle();
      SetWorking(board::setup::TuningMode, c.stored);
      F7();
      title = Hii(StaticDataOf(DashboardNodeById(kStyleTuningTitle)->Descriptor)->StringId);
      for (const char *k = c.clicks; *k != 0; ++k) {
        ClickNode(*k == 'n' ? 0xB06F : 0xB06E);
        modes.push_back(gPages.DashboardTuningMode);
      }
      storedWhileShown = Working(board::setup::TuningMode);
      F7();
      storedAfterLeaving = Working(board::setup::TuningMode);
    }};
    EnterAllowingReset(steps);
    EXPECT_EQ(modes, c.modes);
    if (c.stored == 3) EXPECT_EQ(title, "Customized");
    EXPECT_EQ(storedWhileShown, c.stored);
    EXPECT_EQ(storedAfterLeaving, c.modes.back());
  }
}

// The options by the modules' profile state, "Disabled" last and chosen when none is; without
// the protocol only "Disabled". A choice goes to the protocol at once and names the profile.
TEST_F(Dashboard, MemoryProfileOptionsByStateAndAChoiceAppliedAtOnce) {
  struct Case {
    int state;  // -1: no protocol
    std::vector<EFI_STRING_ID> options;
  };
  const Case cases[] = {{0, {411}}, {1, {408, 411}}, {2, {409, 411}}, {3, {408, 409, 411}}, {-1, {411}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.state);
    TearDown();
    SetUp();
    host::BoardHardware *board = host::BoardHardware::Current();
    board->options.profileNames = {u"DDR4-3200 XMP", u"DDR4-3600 XMP"};
    if (c.state >= 0) {
      board->options.profileState = (UINT8)c.state;
    } else {
      EFI_HANDLE handle = nullptr;
      UINTN size = sizeof(handle);
      EFI_GUID guid = MEMORY_PROFILE_PROTOCOL_GUID;
      ASSERT_EQ(bs()->LocateHandle(ByProtocol, &guid, nullptr, &size, &handle), EFI_SUCCESS);
      ASSERT_EQ(bs()->UninstallProtocolInterface(handle, &guid, &board->profile), EFI_SUCCESS);
    }
    std::vector<EFI_STRING_ID> options;
    UINT16 selected = 0xEE;
    UINT8 applied = 0xEE;
    std::string shown;
    const Steps steps = {[&] {
      PassUntilIdle();
      F7();
      const DashboardState &d = gPages.Dashboard;
      options.assign(d.ProfileOptions, d.ProfileOptions + d.ProfileOptionCount);
      selected = d.ProfileSelected;
      if (c.state == 3) {
        // The second profile chosen in the list: the routine the drop-down's choice runs.
        INT32 position = 1;
        OnMemoryProfileChosen(DashboardNodeById(kStyleProfileDropDown)->Descriptor, &position);
        applied = board->profileSelection;
        shown = Hii(335);
      }
    }};
    ASSERT_EQ(EnterSetup(steps), EFI_SUCCESS);
    EXPECT_EQ(options, c.options);
    EXPECT_EQ(selected, c.options.size() - 1);
    if (c.state == 3) {
      EXPECT_EQ(applied, 1);
      EXPECT_EQ(shown, "DDR4-3600 XMP");
    }
  }
}

// A placeholder and a hidden option get no row; a drag of the last row to the top and leaving
// give a cached order of the same entries with the two in their places.
TEST_F(Dashboard, BootPriorityKeepsHiddenAndPlaceholderEntriesInPlace) {
  std::vector<UINT16> order = StoredBootOrder();
  AddBootOption(0x0010, LOAD_OPTION_ACTIVE);
  AddBootOption(0x0011, LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
  AddBootOption(0x0012, LOAD_OPTION_ACTIVE);
  for (UINT16 n : {UINT16{0x0010}, UINT16{0xFFFF}, UINT16{0x0011}, UINT16{0x0012}}) order.push_back(n);
  SetBootOrder(order);
  std::vector<UINT16> rows, cached, before;
  const Steps steps = {[&] {
    PassUntilIdle();
    // The boot manager's lists, as a boot that enumerated the options has them, and a cached
    // "BootOrder" with the placeholder and the hidden entry in their places.
    ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
    VariableCacheEntry &working = gVariableCache.Working[kBootOrderVariableIndex];
    FreePoolBlock(working.Bytes);
    working.Bytes = static_cast<UINT8 *>(AllocateZeroPool(order.size() * sizeof(UINT16)));
    ASSERT_NE(working.Bytes, nullptr);
    std::memcpy(working.Bytes, order.data(), order.size() * sizeof(UINT16));
    working.Size = order.size() * sizeof(UINT16);
    F7();
    before = CachedBootOrder();
    rows = RowNumbers();
    ASSERT_GE(rows.size(), 2u);
    CView *last = gPages.Dashboard.BootRows.back()->Widget->GetView();
    CView *first = gPages.Dashboard.BootRows.front()->Widget->GetView();
    const INT32 x = last->GetAbsoluteX() + last->GetWidth() / 2, y = last->GetAbsoluteY() + last->GetHeight() / 2;
    const INT32 dy = first->GetAbsoluteY() - last->GetAbsoluteY() - 10;
    Press(x, y);
    PassUntilIdle();
    for (int i = 1; i <= 8; ++i) {
      Advance(10);
      Move(x, y + dy * i / 8);
      PassUntilIdle();
    }
    Release(x, y + dy);
    PassUntilIdle();
    Pass();
    F7();
    cached = CachedBootOrder();
  }};
  ASSERT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 0xFFFF), 0);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 0x0011), 0);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 0x0012), 1);
  ASSERT_EQ(cached.size(), before.size());
  ASSERT_EQ(before.size(), order.size()) << ::testing::PrintToString(before);
  EXPECT_NE(cached, before);
  EXPECT_TRUE(std::is_permutation(cached.begin(), cached.end(), before.begin()));
  EXPECT_EQ(cached.front(), 0x0012);
  for (UINT16 kept : {UINT16{0xFFFF}, UINT16{0x0011}}) {
    const auto at = std::find(before.begin(), before.end(), kept) - before.begin();
    EXPECT_EQ(cached[(size_t)at], kept);
  }
}

// "Switch all" gives the list the column and back, the scroll position at the top each time;
// "Setup" byte 246 = 1 leaves the SATA list without rows.
TEST_F(Dashboard, SwitchAllTwiceRestoresTheCompactGeometryAndSataRowsFollowByte246) {
  INT32 fullStack = 0, compactStack = 0, compactY = -1, fullY = -1, againY = -1;
  BOOLEAN tuningHidden = FALSE, tuningBack = FALSE;
  LayoutNode *sataFirst = reinterpret_cast<LayoutNode *>(1);
  const Steps steps = {[&] {
    PassUntilIdle();
    F7();
    compactY = ViewOf(kStyleBootSection)->GetY();
    ClickNode(0xB073);
    fullStack = ViewOf(kStyleBootStack)->GetHeight();
    fullY = ViewOf(kStyleBootSection)->GetY();
    tuningHidden = !ViewOf(kStyleTuningSection)->IsVisible();
    ClickNode(0xB073);
    compactStack = ViewOf(kStyleBootStack)->GetHeight();
    againY = ViewOf(kStyleBootSection)->GetY();
    tuningBack = ViewOf(kStyleTuningSection)->IsVisible();
  }};
  ASSERT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_EQ(fullStack, 473);
  EXPECT_EQ(fullY, 0);
  EXPECT_TRUE(tuningHidden);
  EXPECT_EQ(compactStack, 245);
  EXPECT_EQ(againY, compactY);
  EXPECT_EQ(againY, 230);
  EXPECT_TRUE(tuningBack);

  TearDown();
  SetUp();
  std::vector<UINT8> setup(1024);
  UINTN size = setup.size();
  UINT32 attributes = 0;
  EFI_GUID guid = board::kSetupVariableGuid;
  ASSERT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"Setup"), &guid, &attributes, &size, setup.data()), EFI_SUCCESS);
  setup[board::setup::SataController.offset] = 1;
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"Setup"), &guid, attributes, size, setup.data()), EFI_SUCCESS);
  std::vector<std::string> texts;
  const Steps hidden = {[&] {
    PassUntilIdle();
    F7();
    sataFirst = FindNodeById(DashboardRoot(), kSataListKey)->FirstChild;
    texts = Texts();
  }};
  ASSERT_EQ(EnterSetup(hidden), EFI_SUCCESS);
  EXPECT_EQ(sataFirst, nullptr);
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string &t) { return t.find("SATA6G") != std::string::npos; }),
            0);
}

// The tool bar's language button opens the frame's popup under the dashboard's button.
TEST_F(Dashboard, LanguageButtonOpensThePopupUnderItself) {
  INT32 buttonX = -1, buttonBottom = -1, popupX = -2, popupY = -2;
  const Steps steps = {[&] {
    PassUntilIdle();
    F7();
    CView *button = ViewOf(0xB012);
    ASSERT_NE(button, nullptr);
    buttonX = button->GetAbsoluteX();
    buttonBottom = button->GetAbsoluteY() + button->GetHeight();
    ClickNode(0xB012);
    LayoutNode *popup = LanguagePopupRoot();
    CView *view = popup != nullptr && popup->Widget != nullptr ? popup->Widget->GetView() : nullptr;
    ASSERT_NE(view, nullptr);
    popupX = view->GetAbsoluteX();
    popupY = view->GetAbsoluteY();
  }};
  ASSERT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_EQ(popupX, buttonX);
  EXPECT_EQ(popupY, buttonBottom + 3);
}

// The board-item flag ("SIBoardItemControl" byte 1) takes the logo row out of the table.
TEST_F(Dashboard, TheBoardItemFlagTakesTheLogoOut) {
  const EFI_GUID &guid = board::kBoardItemControlGuid;
  UINT8 bytes[29] = {};
  UINTN size = sizeof(bytes);
  UINT32 attributes = 0;
  ASSERT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"SIBoardItemControl"), const_cast<EFI_GUID *>(&guid), &attributes,
                              &size, bytes),
            EFI_SUCCESS);
  bytes[1] = 1;
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"SIBoardItemControl"), const_cast<EFI_GUID *>(&guid), attributes, size,
                              bytes),
            EFI_SUCCESS);
  UINT32 rows = 0;
  bool logo = true;
  const Steps steps = {[&] {
    PassUntilIdle();
    rows = gPages.Dashboard.Page.Count;
    logo = DashboardNodeById(kDashboardLogoKey) != nullptr;
  }};
  ASSERT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_EQ(rows, kDashboardRowCount - 1);
  EXPECT_FALSE(logo);
}

}  // namespace
