// The Monitor tab's fan settings on the demo board, through the engine: the questions over each
// header's "TavoFan" block, and a choice saved there that the fan settings and the fan chip
// follow after a reboot.
#include <uefi/FanHardware.h>

#include <algorithm>

#include "BoardEngineWorld.h"
#include "board/data/FormIds.h"
#include "engine/cache/SettingsStore.h"
#include "engine/callbacks/ConfigAccessCallbacks.h"
#include "engine/cache/VariableCache.h"
#include "engine/forms/ControlConditions.h"
#include "engine/hooks/HookDispatch.h"
#include "pages/board/BoardInfoNeeds.h"
#include "pages/fans/FanProgramming.h"
#include "pages/fans/FanRecords.h"

namespace vexo::test {
namespace {

using namespace board;

class BoardFanForm : public BoardEngineWorld {
 protected:
  void SetUp() override {
    BoardEngineWorld::SetUp();
    EnterSetup();
  }

  // Setup entry as the graphical setup makes it: the engine, then the setup-entry hooks that
  // publish the variable access the fan settings read the working copy through.
  void EnterSetup() {
    ASSERT_EQ(StartSetupEngine(), EFI_SUCCESS);
    RunHook(HookId::HOOK_SETUP_ENTERED, nullptr);
  }

  const SetupControl *Question(UINT16 fan, UINT8 byte, UINT16 *formId = nullptr) {
    return ControlAtOffset(gForms.Tables, kTavoFanIndex, FanField(fan, byte).offset, formId);
  }
  UINT8 Working(UINT16 fan, UINT8 byte) {
    UINT8 value = 0xEE;
    EXPECT_EQ(ReadCachedValue(kTavoFanIndex, FanField(fan, byte).offset, 1, &value, FALSE), EFI_SUCCESS);
    return value;
  }
  void Change(UINT16 fan, UINT8 byte, UINT8 value) {
    ASSERT_EQ(WriteCachedValue(kTavoFanIndex, FanField(fan, byte).offset, 1, &value), EFI_SUCCESS);
  }
  std::vector<UINT8> StoredFans() {
    EFI_GUID guid = kSetupVariableGuid;
    std::vector<UINT8> bytes(kFanBlocks * kFanBlockBytes);
    UINTN size = bytes.size();
    EXPECT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"TavoFan"), &guid, nullptr, &size, bytes.data()), EFI_SUCCESS);
    return bytes;
  }
  // A register of the demo board's fan chip.
  UINT8 Chip(UINT8 bank, UINT8 reg) {
    EFI_GUID guid = FAN_HARDWARE_PROTOCOL_GUID;
    VOID *iface = nullptr;
    EXPECT_EQ(bs()->LocateProtocol(&guid, nullptr, &iface), EFI_SUCCESS);
    UINT8 value = 0;
    if (iface != nullptr) static_cast<FAN_HARDWARE_PROTOCOL *>(iface)->ReadRegister(bank, reg, &value);
    return value;
  }
};

TEST_F(BoardFanForm, TheMonitorTabListsEachHeadersSettingsAndShowsThePointsOfItsType) {
  for (UINT16 fan = 0; fan < 4; ++fan) {
    for (UINT8 byte = 0; byte < 16; ++byte) {
      if (byte == 2 || byte == 3 || (byte == kFanStopByte && fan == 0)) {
        EXPECT_EQ(Question(fan, byte), nullptr) << fan << " " << (int)byte;
        continue;
      }
      UINT16 formId = 0;
      const SetupControl *c = Question(fan, byte, &formId);
      ASSERT_NE(c, nullptr) << fan << " " << (int)byte;
      EXPECT_EQ(formId, kFormMonitor);
      EXPECT_EQ(c->QuestionId, FanQuestionId(fan, byte));
      EXPECT_EQ(Working(fan, byte), FanBlockDefault(fan, byte));
    }
  }
  EXPECT_EQ(Question(4, kFanProfileByte), nullptr) << "the pump has no header";

  // The manual points and fan stop show in Manual only, the DC or PWM pair by the type the fan
  // runs as: Auto follows the header (chassis fan 1 is 4-pin, the CPU fan 3-pin).
  struct Case {
    UINT16 fan;
    UINT8 control, profile;
    std::vector<UINT8> shown;
  };
  const Case cases[] = {
      {1, 1, 0, {}},
      {1, 1, 3, {5, 6, 8, 10, 12, 14, 15}},
      {1, 3, 3, {5, 6, 7, 9, 11, 13}},
      {1, 0, 3, {}},
      {0, 1, 3, {5, 6, 7, 9, 11, 13}},
      {0, 2, 3, {5, 6, 8, 10, 12, 14}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "fan " << k.fan << " control " << (int)k.control << " profile "
                                    << (int)k.profile);
    Change(k.fan, kFanControlByte, k.control);
    Change(k.fan, kFanProfileByte, k.profile);
    EXPECT_EQ(EvaluateControlState(Question(k.fan, kFanProfileByte)) == ControlState::Hidden, k.control == 0);
    EXPECT_EQ(EvaluateControlState(Question(k.fan, kFanLimitByte)), ControlState::Normal);
    for (UINT8 byte = kFanPoint3TempByte; byte <= kFanStopByte; ++byte) {
      const SetupControl *c = Question(k.fan, byte);
      if (c == nullptr) continue;
      const bool shown = std::find(k.shown.begin(), k.shown.end(), byte) != k.shown.end();
      EXPECT_EQ(EvaluateControlState(c) != ControlState::Hidden, shown) << "byte " << (int)byte;
    }
  }
}

TEST_F(BoardFanForm, AProfileSavedOnTheFormIsWhatTheFansFollowAfterAReboot) {
  Change(1, kFanProfileByte, 1);  // chassis fan 1: Silent
  ASSERT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
  EXPECT_EQ(StoredFans()[FanField(1, kFanProfileByte).offset], 1);

  // At boot the board programs header 2 from the stored choice: the PWM preset 5 and 8 degrees
  // later (40 % -> full at 83 C).
  RebootBoard();
  EXPECT_EQ(Chip(FAN_BANK_CURVE, FAN_REG_START_TEMP + 8), 40);
  EXPECT_EQ(Chip(FAN_BANK_CURVE, FAN_REG_FULL_TEMP + 8), 83);
  EnterSetup();
  pages::LoadFanSettings();
  ASSERT_NE(pages::LiveFanRecord(15), nullptr);
  EXPECT_EQ(pages::LiveFanRecord(15)->Mode, 1u);
  EXPECT_EQ(pages::LiveFanRecord(15)->ControlType, pages::kFanControlPwm);

  // A manual curve from the fan page: on the chip at once, on the form, then saved with the rest.
  const UINT32 points[10] = {0, 20, 30, 40, 75, 153, 230, 240, 250, 255};
  pages::ApplyFanProfile(15, 3, points, 1, 0);
  EXPECT_EQ(Chip(FAN_BANK_CURVE, FAN_REG_START_TEMP + 8), 20);
  EXPECT_EQ(Working(1, kFanProfileByte), 3);
  EXPECT_EQ(Working(1, kFanPoint1TempByte + 1), 20) << "the PWM point 1";
  ASSERT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);

  RebootBoard();
  EXPECT_EQ(Chip(FAN_BANK_CURVE, FAN_REG_START_TEMP + 8), 20);
  EXPECT_EQ(Chip(FAN_BANK_CURVE, FAN_REG_FULL_TEMP + 8), 40);
  EXPECT_EQ(Chip(FAN_BANK_CURVE, FAN_REG_START_DUTY + 8), 230);
  EXPECT_EQ(Chip(FAN_BANK_SLOPE, FAN_REG_BREAK_TEMP + 16), 30);
  EnterSetup();
  pages::LoadFanSettings();
  EXPECT_EQ(pages::LiveFanRecord(15)->Mode, 3u);
  EXPECT_EQ(pages::LiveFanRecord(15)->Curves[4].X[1], 20u);
}

// A fan setting chosen on the tab reaches the board's driver as a change, which programs the
// header at once from the working copy; nothing is stored before the save.
TEST_F(BoardFanForm, AFanSettingChangedOnTheTabProgramsItsHeaderAtOnce) {
  auto choose = [&](UINT16 fan, UINT8 byte, UINT8 value) {
    SetupControl *c = const_cast<SetupControl *>(Question(fan, byte));
    ASSERT_NE(c, nullptr);
    KeepOldValue(c);
    Change(fan, byte, value);
    // As the form pages commit a value: only an interactive question asks its driver.
    if ((c->ControlFlags & kControlInteractive) != 0) {
      ASSERT_EQ(CallControlCallback(c, c->QuestionId, 0, kEngineActionChange), EFI_SUCCESS);
    }
  };
  const UINT8 start = FAN_BANK_CURVE, header2 = 8;
  ASSERT_EQ(Chip(start, FAN_REG_START_TEMP + header2), 35) << "the Standard PWM preset from the boot";
  choose(1, kFanProfileByte, 1);  // Silent
  EXPECT_EQ(Chip(start, FAN_REG_START_TEMP + header2), 40);
  choose(1, kFanProfileByte, 3);  // Manual, then its PWM point 1
  EXPECT_EQ(Chip(start, FAN_REG_START_TEMP + header2), FanBlockDefault(1, kFanPoint1TempByte + 1));
  choose(1, kFanPoint1TempByte + 1, 30);
  EXPECT_EQ(Chip(start, FAN_REG_START_TEMP + header2), 30);
  choose(1, kFanControlByte, 0);  // Full Speed
  EXPECT_EQ(Chip(start, FAN_REG_START_DUTY + header2), 0xFF);
  EXPECT_EQ(Chip(start, FAN_REG_START_TEMP), 30) << "the CPU header is left alone";
  EXPECT_EQ(StoredFans(), DefaultVariableBytes(kTavoFanIndex, false));

  // Points typed out of order are programmed in the order the fan records keep them.
  choose(1, kFanControlByte, 2);
  choose(1, kFanPoint1TempByte + 1, 70);
  choose(1, kFanPoint2TempByte + 1, 30);
  const UINT8 regs[][2] = {{start, FAN_REG_START_TEMP + header2}, {start, FAN_REG_FULL_TEMP + header2},
                           {start, FAN_REG_START_DUTY + header2}, {FAN_BANK_SLOPE, FAN_REG_BREAK_TEMP + 16}};
  std::vector<UINT8> board;
  for (const auto &r : regs) board.push_back(Chip(r[0], r[1]));
  EXPECT_EQ(board[0], 25);
  pages::LoadFanSettings();
  pages::ProgramFanHeader(*pages::LiveFanRecord(15), 3, 0);
  for (size_t i = 0; i < std::size(regs); ++i) EXPECT_EQ(Chip(regs[i][0], regs[i][1]), board[i]) << i;
}

// Load Optimized Defaults resets the fan settings with the others, from the board's defaults.
TEST_F(BoardFanForm, LoadingTheDefaultsResetsTheFanQuestions) {
  Change(1, kFanControlByte, 3);
  Change(1, kFanProfileByte, 3);
  Change(0, kFanLimitByte, 5);
  LoadValueSet(gVariableCache.Standard, u"");
  EXPECT_EQ(Working(1, kFanControlByte), FanBlockDefault(1, kFanControlByte));
  EXPECT_EQ(Working(1, kFanProfileByte), FanBlockDefault(1, kFanProfileByte));
  EXPECT_EQ(Working(0, kFanLimitByte), FanBlockDefault(0, kFanLimitByte));
}

// Fan stop of a chassis fan on PWM in Manual: the next boot programs the stop register of its
// header with point 1, as the setup does; without the choice the fan never stops.
TEST_F(BoardFanForm, AFanStopSavedOnTheFormStopsTheFanBelowPoint1AfterAReboot) {
  Change(1, kFanProfileByte, 3);
  ASSERT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
  RebootBoard();
  EXPECT_EQ(Chip(FAN_BANK_CURVE, FAN_REG_STOP + 8), FAN_STOP_OFF);

  EnterSetup();
  Change(1, kFanStopByte, 1);
  ASSERT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
  RebootBoard();
  EXPECT_EQ(Chip(FAN_BANK_CURVE, FAN_REG_STOP + 8), FanBlockDefault(1, kFanPoint1TempByte + 1));
  EXPECT_EQ(Chip(FAN_BANK_CURVE, FAN_REG_STOP), FAN_STOP_OFF) << "the CPU fan keeps running";
}

}  // namespace
}  // namespace vexo::test
