// A static page like the board's Main and Boot forms: the system date and time edited through
// their popups with the keys, the owner writing them into the real-time clock, and "Timeout"
// typed into an edit box, the owner writing the working copy of "Setup".
#include <gtest/gtest.h>

#include <uefi/SimpleText.h>

#include <array>
#include <cstring>

#include "OptionListFixtures.h"
#include "WidgetWorld.h"
#include "engine/core/EngineGlobals.h"
#include "toolkit/loop/GuiClock.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/ValueRecord.h"
#include "widgets/DateTimeBox.h"
#include "widgets/EditBox.h"
#include "widgets/OwnerEvent.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

class EntryPage : public WidgetWorld {
 protected:
  void SetUp() override {
    WidgetWorld::SetUp();
    if (HasFatalFailure()) return;
    TscTicksPerSecond();
    page_ = this;
    EFI_TIME now = {};
    now.Year = 2024, now.Month = 3, now.Day = 7, now.Hour = 9, now.Minute = 5, now.Second = 0;
    now.TimeZone = EFI_UNSPECIFIED_TIMEZONE;
    ASSERT_EQ(rt()->SetTime(&now), EFI_SUCCESS);
    date_ = Bind<CDateBox>(1010, 108, 0, 80);
    time_ = Bind<CTimeBox>(1011, 109, 1, 130);
    timeout_ = Bind<CEditBox>(1006, 102, 2, 180);
  }
  void TearDown() override {
    page_ = nullptr;
    WidgetWorld::TearDown();
  }
  template <class T>
  T *Bind(UINT32 kind, UINT32 valueKind, size_t slot, INT32 y) {
    RefPtr<CSetupItem> made = MakeWidgetOfKind(kind, ContentView());
    auto *item = static_cast<T *>(made.Get());
    item->SetEngineHandle(&descriptors_[slot]);
    item->SetCallback(Owner);
    item->ApplyProperties(Props({P(301, 560), P(302, (UINT32)y), P(303, 260), P(304, 36), P(305, 0xFFFFFFFF),
                                 P(314, 0xFF1CECFE), P(355, 1), P(527, 60), P(528, 30), P(342, 4), P(344, 10)}));
    if (kind == 1006) {
      item->SetDisplayFormat(209);
      item->SetValue(MakeNumericRecord(DisplayFormat::Unsigned16, 0, 0xFFFF, 1, 16));
    }
    item->SetValueKind(valueKind);
    Refresh(slot, item);
    item->SetFocusable(TRUE);
    item->SetState(kItemNormal);
    item->RefreshFocusEntry();
    return item;
  }
  // What the engine binds: the clock for the date and time, the working copy for the timeout.
  void Refresh(size_t slot, CSetupItem *item) {
    if (slot == 2) {
      auto *value = static_cast<UINT16 *>(AllocateZeroPool(2));
      std::memcpy(value, &setup_[kTimeoutOffset], 2);
      item->SetData(value, 2);
      return;
    }
    auto *now = static_cast<EFI_TIME *>(AllocateZeroPool(sizeof(EFI_TIME)));
    rt()->GetTime(now, nullptr);
    item->SetData(now, sizeof(EFI_TIME));
  }
  static VOID Owner(NodeDescriptor *descriptor, UINT32 *record, VOID *detail) {
    EntryPage *page = page_;
    if (page == nullptr || record[0] != kEventActivate || detail == nullptr) return;
    const size_t slot = (size_t)(descriptor - page->descriptors_);
    if (slot == 2) {
      const UINT64 value = *static_cast<const UINT64 *>(detail);
      std::memcpy(&page->setup_[kTimeoutOffset], &value, 2);
    } else {
      EFI_TIME now = {};
      page->rt()->GetTime(&now, nullptr);
      const auto *edited = static_cast<const EFI_TIME *>(detail);
      if (slot == 0) now.Year = edited->Year, now.Month = edited->Month, now.Day = edited->Day;
      else now.Hour = edited->Hour, now.Minute = edited->Minute, now.Second = edited->Second;
      page->rt()->SetTime(&now);
    }
  }
  void Press(UINT16 scan, CHAR16 character = 0) {
    Key(scan, character);
    PassUntilIdle();
  }

  static constexpr size_t kTimeoutOffset = 20;
  static inline EntryPage *page_ = nullptr;
  std::array<UINT8, 443> setup_{};
  NodeDescriptor descriptors_[3] = {};
  CDateBox *date_ = nullptr;
  CTimeBox *time_ = nullptr;
  CEditBox *timeout_ = nullptr;
};

TEST_F(EntryPage, TheDateTheTimeAndATimeoutTypedWithTheKeys) {
  // The date: Enter opens the popup, Up steps the day, Right Right Up the year, Enter sets.
  FocusViewInListeners(Manager(), date_->GetView());
  Press(0, CHAR_CARRIAGE_RETURN);
  ASSERT_TRUE(date_->IsOpen());
  Press(SCAN_UP);
  Press(SCAN_RIGHT);
  Press(SCAN_RIGHT);
  Press(SCAN_UP);
  Press(0, CHAR_CARRIAGE_RETURN);
  EXPECT_FALSE(date_->IsOpen());
  EFI_TIME now = {};
  ASSERT_EQ(rt()->GetTime(&now, nullptr), EFI_SUCCESS);
  EXPECT_EQ(now.Day, 8);
  EXPECT_EQ(now.Month, 3);
  EXPECT_EQ(now.Year, 2025);

  // The time: Enter, Down on the hour, Enter.
  FocusViewInListeners(Manager(), time_->GetView());
  Press(0, CHAR_CARRIAGE_RETURN);
  ASSERT_TRUE(time_->IsOpen());
  Press(SCAN_DOWN);
  Press(0, CHAR_CARRIAGE_RETURN);
  ASSERT_EQ(rt()->GetTime(&now, nullptr), EFI_SUCCESS);
  EXPECT_EQ(now.Hour, 8);
  EXPECT_EQ(now.Year, 2025);

  // "Timeout": the first digit replaces the old value; Enter commits 300.
  FocusViewInListeners(Manager(), timeout_->GetView());
  for (CHAR16 c : {u'3', u'0', u'0'}) Press(0, c);
  Press(0, CHAR_CARRIAGE_RETURN);
  UINT16 timeout = 0;
  std::memcpy(&timeout, &setup_[kTimeoutOffset], 2);
  EXPECT_EQ(timeout, 300);
  EXPECT_EQ(Utf16ToUtf8(timeout_->GetShownText()), "300");
}

}  // namespace
