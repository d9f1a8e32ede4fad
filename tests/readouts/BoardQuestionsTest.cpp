// The readouts beside the board's timing and voltage questions, over the demo board's PCI
// model (variant 1: DCT registers; variants 2 and 3: UMC registers through the SMN).
#include "ReadoutsWorld.h"
#include "BoardModel.h"
#include "pages/board/BoardQuestions.h"
#include "pages/board/BoardVariant.h"

namespace vexo::test {
namespace {

using namespace pages;

class BoardQuestions : public ReadoutsWorld {
 protected:
  // The demo board as variant Variant, with Extra run on its PCI model afterwards.
  void Board(UINT8 variant, std::function<void(host::PciConfigSpace &)> extra = {}) {
    InstallDemoHardware([&](host::BoardHardwareOptions &o) {
      o.registers[BOARD_REGISTER_VARIANT] = variant;
      auto fill = o.pci;
      o.pci = [fill, extra](host::PciConfigSpace &pci) {
        fill(pci);
        if (extra) extra(pci);
      };
    });
  }
  void CheckUmcVariant(UINT8 variant);
  UINT8 Kind(UINT16 id, BOOLEAN *shown) {
    UINT8 kind = 0xEE;
    *shown = IsBoardQuestionHidden(id, &kind);
    return kind;
  }
};

TEST_F(BoardQuestions, Variant1ShowsBothDctChannelsAndTheSpecialShifts) {
  Board(1, [](host::PciConfigSpace &pci) {
    pci.SetDctRegister(1, 0x2A0, 0x123 | 0x456u << 16);
    pci.SetDctRegister(1, 0x228, 0x3412);
  });
  BOOLEAN shown = FALSE;
  EXPECT_EQ(Kind(1981, &shown), kReadoutTiming);
  EXPECT_TRUE(shown);
  struct Case {
    UINT16 id;
    UINT8 channel;
    const char16_t *text;
  };
  const Case cases[] = {
      {1981, 0, u"   16"}, {1983, 1, u"   18"}, {1987, 0, u"   38"},
      {1993, 0, u"  350"}, {1993, 1, u" 1110"},  // channel B's field is the upper half
      {2151, 0, u"   20"}, {2151, 1, u"   52"},  // and the second byte
      {2027, 0, u"    2"},                       // the register holds the setting minus one
      {2029, 0, u"   60"}, {2030, 1, u"   40"}, {2031, 0, u"  120"}, {2032, 0, u"   30"},
      {2033, 0, u"  480"}, {2034, 1, u"  240"}, {2035, 0, u"  160"},
  };
  for (const Case &c : cases) EXPECT_EQ(QuestionText(c.id, c.channel), c.text) << c.id << "/" << (int)c.channel;
  EXPECT_EQ(QuestionText(2104, 0), u"") << "a UMC-only question has no DCT field";
  EXPECT_EQ(QuestionText(1981, 4), u"  0");
  EXPECT_EQ(QuestionText(1981, 2), u"");
}

TEST_F(BoardQuestions, AnAbsentChannelShowsNothingAndUnknownCodesShowZero) {
  Board(1, [](host::PciConfigSpace &pci) {
    pci.SetDctRegister(1, 0x40, 0);
    pci.SetDctRegister(1, 0x48, 0);
    pci.SetDctExtra(0, 0x10041, 2);  // not a code of the table
  });
  BOOLEAN shown = FALSE;
  Kind(1981, &shown);  // refreshes the channel flags
  EXPECT_EQ(QuestionText(1981, 1), u"");
  EXPECT_EQ(QuestionText(2027, 1), u"");
  EXPECT_EQ(QuestionText(2033, 1), u"");
  EXPECT_EQ(QuestionText(1981, 0), u"   16");
  EXPECT_EQ(QuestionText(2033, 0), u"    0");
}

TEST_F(BoardQuestions, AnExtraRegisterThatNeverComesReadyReadsZeroWithinTheLimit) {
  Board(1);
  BOOLEAN shown = FALSE;
  Kind(2033, &shown);
  hardware->pci.HoldExtraReady(true);
  const UINT64 before = platform().GetClock().NowMicros();
  EXPECT_EQ(QuestionText(2033, 0), u"    0");
  const UINT64 waited = platform().GetClock().NowMicros() - before;
  EXPECT_GE(waited, kExtraReadyWaitMicros);
  EXPECT_LT(waited, 10 * kExtraReadyWaitMicros);
  hardware->pci.HoldExtraReady(false);
  EXPECT_EQ(QuestionText(2033, 0), u"  480");
}

// Variant 2: channel A is the UMC at 0x150000 and B the one at 0x50000; variant 3 the reverse.
void BoardQuestions::CheckUmcVariant(UINT8 variant) {
  Board(variant, [](host::PciConfigSpace &pci) {
    pci.SetSmn(0x150204, 22);  // 1981 of the UMC at 0x150000
    pci.SetSmn(0x50204, 19);   // and of the one at 0x50000
    pci.SetSmn(0x50200, 0);    // the UMC at 0x50000 has no memory
  });
  BOOLEAN shown = FALSE;
  EXPECT_EQ(Kind(2104, &shown), kReadoutTiming);
  EXPECT_TRUE(shown);
  EXPECT_EQ(Kind(2029, &shown), 0xEE) << "a DCT-only question";
  EXPECT_FALSE(shown);
  EXPECT_EQ(QuestionText(1981, 0), variant == 2 ? u"   22" : u"");
  EXPECT_EQ(QuestionText(1981, 1), variant == 2 ? u"" : u"   22");
  EXPECT_EQ(QuestionText(2203, variant == 2 ? 0 : 1), u"    0");
}

TEST_F(BoardQuestions, Variant2ReadsTheUmcChannels) { CheckUmcVariant(2); }
TEST_F(BoardQuestions, Variant3ReadsTheUmcChannelsTheOtherWayRound) { CheckUmcVariant(3); }

TEST_F(BoardQuestions, VoltageQuestionsReadTheirRegulator) {
  InstallBoardStandIns();  // the DRAM rail's regulator
  BOOLEAN shown = FALSE;
  EXPECT_EQ(Kind(1913, &shown), kReadoutVoltage);
  EXPECT_TRUE(shown);
  EXPECT_EQ(Kind(1, &shown), 0xEE);
  EXPECT_FALSE(shown);
  for (auto [mv, text] : {std::pair<UINT64, const char16_t *>{1005, u"1.005V"}, {1050, u"1.050V"}, {1250, u"1.250V"},
                          {0, u"0.000V"}, {12345, u"12.345V"}}) {
    dramMillivolts = mv;
    EXPECT_EQ(QuestionText(1913, 0xFF), text) << mv;
  }
  EXPECT_EQ(QuestionText(1814, 0xFF), u"0.000V") << "its regulator is missing";
  EXPECT_EQ(QuestionText(1, 0xFF), u"0.000V") << "no record";
  EXPECT_EQ(QuestionText(1981, 0), u"") << "no board variant";
}

TEST_F(BoardQuestions, VariantFamilyAndAnimationSwitch) {
  UINT8 variant = 0xEE, flag = 0xEE;
  EXPECT_EQ(ReadBoardVariant(&variant, &flag), EFI_NOT_FOUND);
  EXPECT_EQ(variant, 0);
  EXPECT_EQ(flag, 0);
  Board(0x83);
  ASSERT_EQ(ReadBoardVariant(&variant, &flag), EFI_SUCCESS);
  EXPECT_EQ(variant, 3);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(ReadBoardVariant(nullptr, nullptr), EFI_SUCCESS);

  EXPECT_FALSE(IsCpuFamilyMatch()) << "the demo board's family 15h part";
  platform().Board().SetCpuid(0x80000001, 0, 0x00800F82, 0, 0, 0);
  EXPECT_TRUE(IsCpuFamilyMatch());

  EXPECT_FALSE(IsPageAnimationOn()) << "no working copy";
  InstallVariableAccess();
  EXPECT_TRUE(IsPageAnimationOn());
  setup[441] = 1;
  EXPECT_FALSE(IsPageAnimationOn());
}

}  // namespace
}  // namespace vexo::test
