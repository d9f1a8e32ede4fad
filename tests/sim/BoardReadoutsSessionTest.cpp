// The demo board's live facts as setup reads them: a board driver of the test samples the
// board information table every two seconds of the session once the graphical setup has
// prepared its readouts.
#include "BoardSessionFixture.h"

#include <map>
#include <set>

#include "engine/core/Memory.h"
#include "lib/Utf16.h"
#include "pages/board/BoardInfoState.h"
#include "pages/board/BoardInfoTable.h"

namespace vexo::sim {
namespace {

using pages::gBoardInfoTable;

// One reading of the board table. Texts are copied into its own strings, so a sample stays valid
// after the firmware's buffers are freed and the session has ended.
struct Sample {
  UINT64 cpuTemperature = 0;
  std::map<UINTN, std::u16string> items;
  std::vector<std::u16string> dimms, ports;
  std::u16string timingA, timingB, dramVoltage;
  BOOLEAN timingShown = FALSE;
  UINT8 timingKind = 0;
};
// Global because the timer callback is registered without a context; the test empties it before
// its session.
std::vector<Sample> gSamples;

// Copies the text and frees it. The pointer is passed by value, so the caller's own is stale
// afterwards and has to be set to null before it is used again. A missing text becomes "(none)",
// which then fails the comparisons.
std::u16string Take(CHAR16 *text) {
  std::u16string s = text ? text : u"(none)";
  if (text != nullptr) FreeAndClear(&text);
  return s;
}

VOID EFIAPI TakeSample(EFI_EVENT, VOID *) {
  // Early ticks thus leave nothing in gSamples, and its first entry is a reading taken with the
  // port list in place.
  if (pages::gBoardInfo.StoragePortList == nullptr) return;  // setup has not started yet
  Sample s;
  gBoardInfoTable.ReadBoardSensor(4, &s.cpuTemperature);
  for (UINTN item : {1u, 2u, 3u, 4u, 6u, 8u, 16u, 17u, 19u, 22u}) {
    CHAR16 *text = nullptr;
    UINT64 raw = 0;
    gBoardInfoTable.GetBoardItemText(item, &text, &raw);
    s.items[item] = Take(text);
  }
  for (UINTN slot = 0; slot < gBoardInfoTable.DimmSlotCount; ++slot) {
    CHAR16 *text = nullptr;
    gBoardInfoTable.GetDimmText(slot, &text);
    s.dimms.push_back(Take(text));
  }
  for (UINTN port = 0; port < gBoardInfoTable.StoragePortCount; ++port) {
    CHAR16 *text = nullptr;
    gBoardInfoTable.GetStoragePortText(port, &text);
    s.ports.push_back(text ? text : u"(none)");  // the list keeps its texts
  }
  s.timingShown = gBoardInfoTable.IsBoardQuestionHidden(1981, &s.timingKind);  // DRAM CAS# latency
  CHAR16 *text = nullptr;
  gBoardInfoTable.FormatBoardQuestionValue(1981, 0, &text);
  s.timingA = Take(text);
  text = nullptr;
  gBoardInfoTable.FormatBoardQuestionValue(1981, 1, &text);
  s.timingB = Take(text);
  text = nullptr;
  gBoardInfoTable.FormatBoardQuestionValue(1913, 0xFF, &text);  // DRAM voltage on the Tweaker form
  s.dramVoltage = Take(text);
  gSamples.push_back(std::move(s));
}

// Runs as a driver of the simulated board. The event is not closed here, so sampling goes on
// through the session; 2 * 10'000'000 units of 100 ns make the two seconds.
EFI_STATUS InstallSampler(EFI_HANDLE, EFI_SYSTEM_TABLE *st) {
  EFI_EVENT event = nullptr;
  EFI_STATUS status = st->BootServices->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, TakeSample,
                                                    nullptr, &event);
  if (EFI_ERROR(status)) return status;
  return st->BootServices->SetTimer(event, TimerPeriodic, 2 * 10'000'000);
}

// The slot and port texts carry colour codes inline, one before the label and one before the
// value, so the expected strings need both in that order.
constexpr const char16_t *kGrey = u"\x1b[;37;m";
constexpr const char16_t *kWhite = u"\x1b[;45;m";

TEST_F(BoardSession, SetupReadsTheBoardsLiveFactsThroughItsInformationTable) {
  gSamples.clear();
  options.hostDrivers.push_back(InstallSampler);
  options.secureDrives.reset();  // the demo board's drives, the data disk locked with "DATA"
  // The typed password gets past the locked data disk's prompt before F2 enters setup. Thirty
  // seconds at one sample every two seconds give about 15, well over the five required below.
  SessionResult r = Run("+1s type \"DATA\"\n+100ms key Enter\n+300ms key F2\n+3s expect-text \"System Language\"\n"
                        "+30s quit\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << (r.failures.empty() ? "" : r.failures[0]);
  ASSERT_GE(gSamples.size(), 5u) << "setup prepared its readouts and stayed up";

  // One sample is enough for the fixed facts, and these agree with each other: 36 times 100.0 MHz
  // is 3600 MHz, and three modules of 8192 MB are 24576 MB.
  const Sample &s = gSamples.front();
  EXPECT_EQ(s.items.at(1), u"Vexo 8-Core Processor");
  EXPECT_EQ(s.items.at(2), u"3600 MHz");
  EXPECT_EQ(s.items.at(3), u"100.0 MHz");
  EXPECT_EQ(s.items.at(4), u"36x");
  EXPECT_EQ(s.items.at(8), u"24576 MB (DDR4 2400MHz)");
  // Sensor readings move, so only the unit is checked, and the actual text is printed on failure.
  EXPECT_NE(s.items.at(6).find(u"\u00B0C"), std::u16string::npos) << Utf16ToUtf8(s.items.at(6));
  EXPECT_NE(s.items.at(16).find(u" RPM"), std::u16string::npos) << Utf16ToUtf8(s.items.at(16));
  EXPECT_NE(s.items.at(17).find(u" RPM"), std::u16string::npos);
  EXPECT_EQ(s.items.at(19), std::u16string(kGrey) + u"N/A") << "chassis fan 3's header is empty";
  EXPECT_NE(s.items.at(22).find(u" RPM"), std::u16string::npos) << "the pump";

  const std::u16string module = u"VEXO VX4U2400C16-8G 8192MB 2400MHz";
  const std::vector<std::u16string> dimms = {
      std::u16string(kGrey) + u"DIMM_A1: " + kWhite + module, std::u16string(kGrey) + u"DIMM_A2: " + kWhite + module,
      std::u16string(kGrey) + u"DIMM_B1: " + kWhite + u"N/A", std::u16string(kGrey) + u"DIMM_B2: " + kWhite + module};
  EXPECT_EQ(s.dimms, dimms);
  // The system disk on the SoC's SATA channel 0 is SATA6G_5, the data disk on channel 1 SATA6G_6.
  ASSERT_EQ(s.ports.size(), 7u);
  EXPECT_EQ(s.ports[4], std::u16string(kGrey) + u"SATA6G_5: " + kWhite + u"VEXO SATA SSD (0.2GB)");
  EXPECT_EQ(s.ports[5], std::u16string(kGrey) + u"SATA6G_6: " + kWhite + u"VEXO SATA HDD 2TB (2000.3GB)");
  EXPECT_EQ(s.ports[6], std::u16string(kGrey) + u"M.2: " + kWhite + u"N/A");

  EXPECT_TRUE(s.timingShown);
  EXPECT_EQ(s.timingKind, 1);
  // The value is padded on the left to five characters: three spaces and "16".
  EXPECT_EQ(s.timingA, u"   16");
  EXPECT_EQ(s.timingB, u"   16");
  EXPECT_EQ(s.dramVoltage, u"1.200V");

  // The CPU temperature moves as the session's time goes on.
  std::set<UINT64> temperatures;
  // A set keeps distinct values only, so two or more show that the reading really changes between
  // samples; the bounds of 25 and 50 then apply to each of them.
  for (const Sample &later : gSamples) temperatures.insert(later.cpuTemperature);
  EXPECT_GE(temperatures.size(), 2u);
  for (UINT64 t : temperatures) {
    EXPECT_GE(t, 25u);
    EXPECT_LE(t, 50u);
  }
}

}  // namespace
}  // namespace vexo::sim
