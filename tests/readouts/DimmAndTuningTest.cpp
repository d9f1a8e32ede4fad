// DIMM texts over the demo board's SPD, the raw sensor readouts, and the tuning mode's
// bookkeeping against the overclock store.
#include "ReadoutsWorld.h"
#include "engine/cache/SettingsStore.h"
#include "pages/board/TuningMode.h"

namespace vexo::test {
namespace {

using namespace pages;

constexpr const char16_t *kGrey = u"\x1b[;37;m";
constexpr const char16_t *kWhite = u"\x1b[;45;m";

// The label ends with the colour of the value, even when no value follows it.
std::u16string Label(const char16_t *slot) { return std::u16string(kGrey) + slot + u": " + kWhite; }

class DimmText : public ReadoutsWorld {
 protected:
  std::u16string Dimm(UINTN slot) {
    // The pointer has to start as null: GetDimmText leaves a text that is already there as it is.
    CHAR16 *text = nullptr;
    EXPECT_EQ(GetDimmText(slot, &text), EFI_SUCCESS);
    return Take(text);
  }
};

TEST_F(DimmText, FourSlotsWithTheEmptyOneShowingNA) {
  InstallDemoHardware();
  EXPECT_EQ(Dimm(0), Label(u"DIMM_A1") + u"VEXO VX4U2400C16-8G 8192MB 2400MHz");
  EXPECT_EQ(Dimm(1), Label(u"DIMM_A2") + u"VEXO VX4U2400C16-8G 8192MB 2400MHz");
  EXPECT_EQ(Dimm(2), Label(u"DIMM_B1") + u"N/A");
  EXPECT_EQ(Dimm(3), Label(u"DIMM_B2") + u"VEXO VX4U2400C16-8G 8192MB 2400MHz");
  CHAR16 *text = nullptr;
  // Slots run from 0 to 3, so 4 is the first one refused.
  EXPECT_EQ(GetDimmText(4, &text), EFI_INVALID_PARAMETER);
  EXPECT_EQ(text, nullptr);
}

TEST_F(DimmText, IsBuiltOnceAndStopsAtTheLabelWithoutSpd) {
  CHAR16 *text = nullptr;
  ASSERT_EQ(GetDimmText(0, &text), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(text), Label(u"DIMM_A1")) << "no SPD protocol";
  // The hardware comes only after the first text was made. A rebuild would now add the module's
  // name, so the same pointer and the bare label prove that the second call kept the old text.
  InstallDemoHardware();
  CHAR16 *first = text;
  ASSERT_EQ(GetDimmText(0, &text), EFI_SUCCESS);
  EXPECT_EQ(text, first);
  EXPECT_EQ(std::u16string(text), Label(u"DIMM_A1"));
  FreeAndClear(&text);
}

TEST_F(DimmText, ALongModuleTextIsCutToTheBlock) {
  InstallDemoHardware([](host::BoardHardwareOptions &o) { o.dimms[0] = host::DimmModule{std::u16string(60, u'M'), 1, 2}; });
  const std::u16string text = Dimm(0);
  EXPECT_EQ(text.size(), 80u);
  // The SPD text ends inside its record (51 characters); the sizes are cut at the block's end.
  EXPECT_EQ(text, Label(u"DIMM_A1") + std::u16string(51, u'M') + u" 1MB 2");
}

class BoardSensors : public ReadoutsWorld {};

TEST_F(BoardSensors, ReadoutsSignExtendAndMissingSourcesReadZero) {
  // Starts at a value other than 0, so the check shows that the call really writes the zero.
  UINT64 value = 7;
  ASSERT_EQ(ReadBoardSensor(4, &value), EFI_SUCCESS);
  EXPECT_EQ(value, 0u) << "no monitor";
  InstallBoardStandIns();
  temperatures[HWM_SENSOR_CPU_TEMPERATURE] = -59;
  fanSpeeds[0] = 1234;  // what a monitor says for sensor 0
  ASSERT_EQ(ReadBoardSensor(4, &value), EFI_SUCCESS);
  // -59 tenths become -5 whole degrees, and the sign is carried into all 64 bits, hence the signed
  // compare.
  EXPECT_EQ((INT64)value, -5);
  ASSERT_EQ(ReadBoardSensor(18, &value), EFI_SUCCESS);
  EXPECT_EQ(value, 1234u) << "readouts 18 and 19 ask the monitor for sensor 0";
  // Numbers without a reading give 0 with a success status, even one far out of range such as 500.
  for (UINTN n : {6u, 9u, 21u, 500u}) {
    ASSERT_EQ(ReadBoardSensor(n, &value), EFI_SUCCESS);
    EXPECT_EQ(value, 0u) << n;
  }
  // This one comes from the board information record and not from the monitor.
  ASSERT_EQ(ReadBoardSensor(10, &value), EFI_SUCCESS);
  EXPECT_EQ(value, info.MemorySizeMb);
}

class TuningMode : public ReadoutsWorld {
 protected:
  void SetUp() override {
    ReadoutsWorld::SetUp();
    InstallVariableAccess();
  }
};

TEST_F(TuningMode, SettingAModeWritesTheOverclockBytesAndResetsOnlyOnAChange) {
  UINT8 mode = 0xEE, count = 0;
  ASSERT_EQ(GetTuningMode(&mode, &count), EFI_SUCCESS);
  // ReadoutsWorld::SetUp puts this 1 into byte 440 of the "Setup" copy.
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(count, 4);

  gResetOnExit = 0;
  ASSERT_EQ(SetTuningMode(1), EFI_SUCCESS);
  EXPECT_EQ(gResetOnExit, 0) << "the same mode";
  struct Case {
    UINT8 mode, byte13, byte8;
  };
  // Mode 0 sets byte 13, mode 2 sets byte 8 and mode 1 clears both. The order makes each step a
  // real change from the mode before and shows that the byte of the previous mode is cleared
  // again.
  for (Case c : {Case{0, 1, 0}, Case{2, 0, 1}, Case{1, 0, 0}}) {
    gResetOnExit = 0;
    ASSERT_EQ(SetTuningMode(c.mode), EFI_SUCCESS);
    EXPECT_EQ(setup[440], c.mode);
    EXPECT_EQ(overclock[13], c.byte13) << (int)c.mode;
    EXPECT_EQ(overclock[8], c.byte8) << (int)c.mode;
    EXPECT_EQ(gResetOnExit, 1);
  }
  // 9 is a value that none of the other modes writes, so it survives only if mode 3 leaves the
  // store alone.
  overclock[13] = 9;
  ASSERT_EQ(SetTuningMode(3), EFI_SUCCESS);
  EXPECT_EQ(overclock[13], 9) << "Customized leaves the store as it is";
}

TEST_F(TuningMode, AStoreChangedByHandMakesTheModeCustomized) {
  overclock[13] = 0;
  overclock[8] = 1;
  setup[440] = 2;
  CheckTuningOverride();  // the first run takes the snapshot
  EXPECT_EQ(setup[440], 2);
  // The byte now differs from the snapshot, and that moves the mode to 3.
  overclock[8] = 5;
  CheckTuningOverride();
  EXPECT_EQ(setup[440], 3);

  setup[440] = 1;
  // Byte 8 still holds 5, which is not what mode 1 writes. The mode stays at 1 all the same,
  // because the check compares the store with the snapshot and not with the bytes of the mode.
  SnapshotTuningBytes();
  CheckTuningOverride();
  EXPECT_EQ(setup[440], 1) << "a fresh snapshot agrees with the store";
}

TEST_F(TuningMode, NothingWithoutTheVariableAccess) {
  ResetDriverState();
  RunLibraryConstructors(imageHandle, st());
  // The constructors have run with the protocol still installed, so the calls below are what meet
  // its absence.
  UninstallVariableAccess();
  UINT8 mode = 0xEE, count = 0xEE;
  EXPECT_EQ(GetTuningMode(&mode, &count), EFI_NOT_FOUND);
  EXPECT_EQ(mode, 0xEE);
  gResetOnExit = 0;
  EXPECT_EQ(SetTuningMode(0), EFI_NOT_FOUND);
  overclock[8] = 7;
  CheckTuningOverride();
  ApplyTuningMode();
  // The two calls above give no result to check here, so the unchanged mode, byte 13 and reset
  // flag show that they did nothing.
  EXPECT_EQ(setup[440], 1);
  EXPECT_EQ(overclock[13], 0);
  EXPECT_EQ(gResetOnExit, 0);
}

}  // namespace
}  // namespace vexo::test
