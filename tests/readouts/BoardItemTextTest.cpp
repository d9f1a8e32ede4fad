// The board items' texts: formats, warning limits, the ratio, the CPU-name wrap and the fans.
#include "ReadoutsWorld.h"

namespace vexo::test {
namespace {

using pages::GetBoardItemText;

// The colour sequence is part of the text itself, so the comparisons cover colour and wording
// together. Readings past a limit start with this one, "N/A" with the grey one.
constexpr const char16_t *kWarn = u"\x1b[;42;m";
constexpr const char16_t *kGrey = u"\x1b[;37;m";

class BoardItemText : public ReadoutsWorld {
 protected:
  void SetUp() override {
    ReadoutsWorld::SetUp();
    InstallVariableAccess();
    InstallBoardStandIns();
  }
};

std::u16string Warn(const std::u16string &text) { return kWarn + text; }

TEST_F(BoardItemText, ValuesAtTheirWarningBoundaries) {
  struct Case {
    UINTN item;
    std::map<UINT16, INT32> *source;
    UINT16 sensor;
    INT32 value;
    std::u16string text;
  };
  // Voltages are in millivolts and temperatures in tenths of a degree, with the fraction dropped
  // toward zero: 849 shows 84 and -59 shows -5. The cases sit on both sides of each limit. The CPU
  // voltage warns above 1630, the temperatures from 850 and 600 on, and the three supply rails
  // outside 10 percent either way, such as 10800 to 13200 for 12 V. The last case widens -1 to
  // 2^64 - 1, which is far above the upper limit.
  const std::vector<Case> cases = {
      {5, &voltages, HWM_SENSOR_CPU_CORE_VOLTAGE, 1630, u"1.630 V"},
      {5, &voltages, HWM_SENSOR_CPU_CORE_VOLTAGE, 1631, Warn(u"1.631 V")},
      {6, &temperatures, HWM_SENSOR_CPU_TEMPERATURE, 849, u"84\u00B0C"},
      {6, &temperatures, HWM_SENSOR_CPU_TEMPERATURE, 850, Warn(u"85\u00B0C")},
      {6, &temperatures, HWM_SENSOR_CPU_TEMPERATURE, -59, u"-5\u00B0C"},
      {7, &temperatures, HWM_SENSOR_BOARD_TEMPERATURE, 599, u"59\u00B0C"},
      {7, &temperatures, HWM_SENSOR_BOARD_TEMPERATURE, 600, Warn(u"60\u00B0C")},
      {13, &voltages, HWM_SENSOR_3V3, 2969, Warn(u"2.969 V")},
      {13, &voltages, HWM_SENSOR_3V3, 2970, u"2.970 V"},
      {13, &voltages, HWM_SENSOR_3V3, 3630, u"3.630 V"},
      {13, &voltages, HWM_SENSOR_3V3, 3631, Warn(u"3.631 V")},
      {14, &voltages, HWM_SENSOR_5V, 4499, Warn(u"4.499 V")},
      {14, &voltages, HWM_SENSOR_5V, 4500, u"4.500 V"},
      {14, &voltages, HWM_SENSOR_5V, 5500, u"5.500 V"},
      {14, &voltages, HWM_SENSOR_5V, 5501, Warn(u"5.501 V")},
      {15, &voltages, HWM_SENSOR_12V, 10799, Warn(u"10.799 V")},
      {15, &voltages, HWM_SENSOR_12V, 10800, u"10.800 V"},
      {15, &voltages, HWM_SENSOR_12V, 13200, u"13.200 V"},
      {15, &voltages, HWM_SENSOR_12V, 13201, Warn(u"13.201 V")},
      {15, &voltages, HWM_SENSOR_12V, -1, Warn(u"18446744073709551.615 V")},  // unsigned compare
  };
  for (const Case &c : cases) {
    (*c.source)[c.sensor] = c.value;
    EXPECT_EQ(ItemText(c.item), c.text) << "item " << c.item << " value " << c.value;
  }
  // Item 10 gets its value from the DRAM voltage protocol and not from the monitor, so it can't go
  // through the table above.
  for (auto [mv, text] : {std::pair<UINT64, std::u16string>{2000, u"2.000 V"}, {2001, Warn(u"2.001 V")}}) {
    dramMillivolts = mv;
    EXPECT_EQ(ItemText(10), text) << mv;
  }
}

TEST_F(BoardItemText, ClocksRatioAndMemory) {
  EXPECT_EQ(ItemText(0), u"KYX Q770-NOVA MARINE    BIOS Ver. 0409");
  EXPECT_EQ(ItemText(2), u"3600 MHz");
  EXPECT_EQ(ItemText(3), u"100.0 MHz");
  EXPECT_EQ(ItemText(8), u"16384 MB (DDR4 2400MHz)");
  EXPECT_EQ(ItemText(9), u"2400 MHz");
  EXPECT_EQ(ItemText(11), u"0.000 V");
  EXPECT_EQ(ItemText(12), u"16384 MB");
  // The ratio is in thousandths. Trailing zeros of the fraction are dropped but leading ones stay:
  // 36500 gives 36.5x, 36050 gives 36.05x, and 36000 has no point at all.
  for (auto [ratio, text] : {std::pair<UINT32, const char16_t *>{36000, u"36x"}, {36500, u"36.5x"},
                             {36250, u"36.25x"}, {36050, u"36.05x"}, {36125, u"36.125x"}, {36005, u"36.005x"}}) {
    info.CpuRatio = ratio;
    EXPECT_EQ(ItemText(4), text) << ratio;
  }
}

TEST_F(BoardItemText, FanTextsWarnAtOrBelowTheirTavoFanLimit) {
  struct Case {
    UINTN item;
    UINT16 sensor;
    UINTN limitByte;  // 90: none
    UINT8 limit;
    INT32 rpm;
    std::u16string text;
  };
  // The limits follow (byte + 1) * 100 RPM: byte 1 warns up to 200, byte 4 up to 500 and byte 9 up
  // to 1000. A speed of 0 shows "N/A" in grey and not a warning, even with a limit set.
  const Case cases[] = {
      {16, HWM_SENSOR_CPU_FAN, 4, 1, 0, std::u16string(kGrey) + u"N/A"},
      {16, HWM_SENSOR_CPU_FAN, 4, 0, 90, u"90 RPM"},  // byte 0: no warning at all
      {16, HWM_SENSOR_CPU_FAN, 4, 1, 200, Warn(u"200 RPM")},
      {16, HWM_SENSOR_CPU_FAN, 4, 1, 201, u"201 RPM"},
      {17, HWM_SENSOR_CHASSIS_FAN1, 22, 4, 500, Warn(u"500 RPM")},
      {18, HWM_SENSOR_CHASSIS_FAN2, 40, 4, 501, u"501 RPM"},
      {19, HWM_SENSOR_CHASSIS_FAN3, 58, 9, 1000, Warn(u"1000 RPM")},
      {22, HWM_SENSOR_PUMP, 90, 0, 50, u"50 RPM"},  // the pump never warns
  };
  for (const Case &c : cases) {
    fans.assign(90, 0);
    // An offset of 90 lies just past the copy, so such a case sets no limit.
    if (c.limitByte < fans.size()) fans[c.limitByte] = c.limit;
    fanSpeeds[c.sensor] = c.rpm;
    // A value that no case expects, so an item that leaves raw unwritten fails the check.
    UINT64 raw = 0xEE;
    EXPECT_EQ(ItemText(c.item, &raw), c.text) << "item " << c.item << " rpm " << c.rpm;
    EXPECT_EQ(raw, (UINT64)c.rpm);
  }
  // A "TavoFan" too short for the limit byte counts it as 0.
  fans.assign(3, 0xFF);
  fanSpeeds[HWM_SENSOR_CPU_FAN] = 150;
  EXPECT_EQ(ItemText(16), u"150 RPM");
  // Items 18 and 19 have no sensor behind them.
  EXPECT_EQ(ItemText(21), std::u16string(kGrey) + u"N/A");
}

TEST_F(BoardItemText, CpuNameWrapsOnceWhenLong) {
  EXPECT_EQ(ItemText(1), u" ") << "no CPU name protocol";
  const std::string name37 = "Vexo Ryzen 7 2700X Eight-Core Process";
  ASSERT_EQ(name37.size(), 37u);
  InstallCpuName(name37);
  // 37 characters stay on one line.
  EXPECT_EQ(ItemText(1), Utf8ToUtf16(name37));
}

TEST_F(BoardItemText, CpuNameOf45CharactersBreaksAtTheLastBlankOfTheFirst38) {
  const std::string name45 = "Vexo Ryzen 7 2700X Eight-Core Processor w/ VE";
  ASSERT_EQ(name45.size(), 45u);
  InstallCpuName(name45);
  // The first 38 characters end inside "Processor", so the last blank among them is the 30th
  // character. The line break replaces that blank, and the length stays 45.
  EXPECT_EQ(ItemText(1), u"Vexo Ryzen 7 2700X Eight-Core\nProcessor w/ VE");
}

TEST_F(BoardItemText, NoTextWithoutTheWorkingCopiesAndNoneForItemsWithoutAReadout) {
  CHAR16 *text = nullptr;
  ASSERT_EQ(GetBoardItemText(2, &text, nullptr), EFI_SUCCESS);
  CHAR16 *first = text;
  fans.clear();  // "TavoFan" missing: the old text stays
  ASSERT_EQ(GetBoardItemText(3, &text, nullptr), EFI_SUCCESS);
  EXPECT_EQ(text, first);
  EXPECT_EQ(std::u16string(text), u"3600 MHz");
  fans.assign(90, 0);
  for (UINTN item : {20u, 23u, 1000u}) {
    ASSERT_EQ(GetBoardItemText(item, &text, nullptr), EFI_SUCCESS);
    // An item without a readout clears the pointer, unlike the missing copy above, which leaves it
    // alone.
    EXPECT_EQ(text, nullptr) << item;
  }
}

TEST_F(BoardItemText, AnOverlongCpuNameIsCutToTheTextBlock) {
  const std::string name(120, 'X');
  InstallCpuName(name);
  // The name has no blank, so there is no place for a line break and only the cut to 80 characters
  // applies.
  EXPECT_EQ(ItemText(1), std::u16string(80, u'X'));
}

}  // namespace
}  // namespace vexo::test
